#pragma once

#include "FloatPrecisionComponent.h"
#include "theme/HVColors.h"
#include "theme/HVFonts.h"

#include <functional>
#include <memory>

namespace hv
{
    /** The rounded bubble that shows a control's value next to it.

        The control that owns the label positions it in their shared parent and shows or hides it; the
        label formats the value, draws itself and, when asked to, hides itself on its own timer.
    */
    class HVSliderValueLabel : public FloatPrecisionComponent, public juce::Timer
    {
    public:
        /** How long a scheduled hide waits. */
        static constexpr int timedHideMs = 400;

        HVSliderValueLabel (juce::Colour textColour,
                            juce::Colour backgroundColour,
                            juce::Colour outlineColour,
                            float fontScale);
        ~HVSliderValueLabel() override;

        /** Formats the value (through valueToText when set) and repaints. */
        virtual void setValue (float value);

        /** The scheduled hide: stops, clears hideScheduled and hides the label. */
        void timerCallback() override;

        void paint (juce::Graphics& g) override;

        /** Hides the label after timedHideMs; meanwhile leaving the control does not hide it. */
        void scheduleHide();
        /** Cancels a scheduled hide; the label stays as it is. */
        void cancelScheduledHide();

        /** Replaces the built-in formatting; gets the value and `decimals`. */
        std::function<juce::String (float value, int decimals)> valueToText;
        juce::String valueText;
        /** Drawn after valueText, e.g. " ms". */
        juce::String suffix;
        bool hideScheduled = false;
        float labelWidth = 1.0f;
        float labelHeight = 1.0f;
        /** Gap between the label's bottom and the point the control anchors it to. */
        float gapAbove = 1.0f;
        /** Applied to the value before built-in formatting. */
        float multiplier = 1.0f;
        /** Drop one trailing "0" after the decimal point of the built-in text. */
        bool trimTrailingZero = true;
        int decimals = 2;
        /** Text height as a fraction of the label's height. */
        float fontScale;
        std::shared_ptr<HVFonts> fonts;
        std::shared_ptr<HVColors> colours;
        juce::Colour textColour;
        juce::Colour backgroundColour;
        juce::Colour outlineColour;

    private:
        juce::String formatBuiltIn (float value) const;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVSliderValueLabel)
    };
} // namespace hv
