#pragma once

#include "MetronomeFonts.h"
#include "MetronomeTrainerTickToggleButton.h"
#include "MetronomeVerticalTextSlider.h"
#include "kit/HVPopupWindow.h"
#include "kit/NimbraCentredLabel.h"
#include "theme/MetronomeColors.h"

#include <functional>
#include <memory>

namespace hv
{
    /** The speed trainer's window, read as one sentence: a tick box, "INCREASE SPEED BY" n
        "BPM EVERY" m "BAR(S)". It reports every change through its three function members and keeps
        no trainer state beyond what its controls show; while the trainer is off the two values are
        greyed out and cannot be changed. It has no close button of its own.
    */
    class MetronomeTrainerPopupWindow : public HVPopupWindow
    {
    public:
        MetronomeTrainerPopupWindow();

        void paint (juce::Graphics& g) override;
        void addComponents() override;
        void resizeContent() override;

        /** Enables the values and picks the text colours from the tick box's state, then repaints. */
        void updateControlsEnabled();

        std::function<void (int)> jumpValueChanged = [] (int) {};
        std::function<void (int)> intervalValueChanged = [] (int) {};
        std::function<void (bool)> isOnValueChanged = [] (bool) {};

        std::shared_ptr<MetronomeFonts> fonts = MetronomeFonts::getInstance();
        std::shared_ptr<MetronomeColors> colours = MetronomeColors::getInstance();

        MetronomeVerticalTextSlider jumpSlider { 1, 99, 10, 2 };
        MetronomeVerticalTextSlider intervalSlider { 1, 50, 1, 2 };
        NimbraLabel increaseLabel { "firstLabel", "INCREASE SPEED BY", juce::Justification::left };
        NimbraLabel bpmEveryLabel { "secondLabel", "BPM EVERY", juce::Justification::left };
        NimbraLabel barsLabel { "thirdLabel", "BAR(S)", juce::Justification::left };
        NimbraCentredLabel jumpValueLabel { "jumpValueLabel", "-" };
        NimbraCentredLabel intervalValueLabel { "intervalValueLabel", "-" };
        MetronomeTrainerTickToggleButton onOffButton;

    private:
        void setLambdas();
    };
} // namespace hv
