#pragma once

#include "GlacineToggleButton.h"

#include <functional>

namespace hv
{
    /** The custom impulse-response row's toggle: shows the current file's name and, once on, cannot
        be clicked off (the owner switches it off by choosing another cabinet). A press always runs
        onPress, also one the mouse filter (ignoresMouse) keeps from the button. */
    template <typename Colors>
    class GlacineCustomIRToggleButton : public GlacineToggleButton<Colors>
    {
    public:
        explicit GlacineCustomIRToggleButton (const juce::String& buttonName)
            : GlacineToggleButton<Colors> (buttonName)
        {
            this->setButtonText ("Custom IR");
        }

        /** Whether the custom impulse response is the chosen cabinet: its name is drawn brighter. */
        std::function<bool()> isActive = [] { return false; };

        /** Longer names keep their first and last characters around "...". */
        static constexpr int maxNameLength = 60;
        static constexpr int keptEachSide = 9;

        /** The text as drawn, before the drawing's own elision to the available width. */
        static juce::String displayedText (const juce::String& text)
        {
            if (text.length() <= maxNameLength)
                return text;
            return text.substring (0, keptEachSide) + "..." + text.substring (text.length() - keptEachSide);
        }

        void mouseDown (const juce::MouseEvent& e) override
        {
            if (!this->getToggleState() && !this->ignoresMouse (e))
                juce::Button::mouseDown (e);
            this->onPress();
        }

        void mouseUp (const juce::MouseEvent& e) override
        {
            if (!this->getToggleState() && !this->ignoresMouse (e))
                juce::Button::mouseUp (e);
        }

        void paintButton (juce::Graphics& g, bool highlighted, bool) override
        {
            const auto w = (float)this->getWidth();
            const auto h = (float)this->getHeight();

            if (highlighted)
            {
                g.setColour (this->colors->grey32.withAlpha (0.8f));
                g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.05f * this->floatBounds.getHeight());
            }

            g.setColour (isActive() ? juce::Colours::white : this->colors->greyE6.withAlpha (0.5f));
            g.setFont (this->fonts->regular.withHeight (0.58f * h));
            const auto margin = 0.068f * w;
            g.drawText (displayedText (this->getButtonText()),
                        juce::Rectangle<float> (margin, 0.0f, w - 2.0f * margin, h),
                        juce::Justification::centred,
                        true);
        }
    };
} // namespace hv
