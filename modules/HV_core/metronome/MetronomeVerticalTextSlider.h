#pragma once

#include "MetronomeFonts.h"
#include "kit/FloatPrecisionSlider.h"
#include "kit/NimbraLabel.h"
#include "theme/MetronomeColors.h"

#include <functional>
#include <memory>

namespace hv
{
    /** An invisible drag area laid over the label that shows its value: dragging up raises the
        value, a double click opens the label's editor for a typed entry of at most maxDigits digits,
        clamped into the range when committed. The label shows whole numbers only.

        Bind the label once with attachValueLabel(); from then on listen on onValueChangeExtra, which
        fires after the label was rewritten, never on onValueChange.
    */
    class MetronomeVerticalTextSlider : public FloatPrecisionMinimalSlider
    {
    public:
        MetronomeVerticalTextSlider (int minValue, int maxValue, int defaultValue, int maxDigits);

        /** Takes over this slider's hooks, its onValueChange and the label's onTextChange, and shows
            the current value in the label. */
        void attachValueLabel (NimbraLabel* label);

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void paint (juce::Graphics&) override {}

        std::function<void()> onDoubleClick = [] {};
        std::function<void()> onMouseEnter = [] {};
        std::function<void()> onMouseExit = [] {};
        std::function<void()> onMouseDown = [] {};
        std::function<void()> onMouseUp = [] {};
        std::function<void()> onValueChangeExtra = [] {};

        std::shared_ptr<MetronomeFonts> fonts = MetronomeFonts::getInstance();
        std::shared_ptr<MetronomeColors> colours = MetronomeColors::getInstance();

        int minValue;
        int maxValue;
        int defaultValue;
        int maxDigits;
    };
} // namespace hv
