#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hv
{
    /** A rotary look in thin lines: a ring, a dot on the inside of the ring at the knob's angle, and an
        arc outside the ring from the centre position to the knob's angle (none at the centre). The pan
        knob carries it but draws its own filmstrip. */
    class TonedialLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        TonedialLookAndFeel();

        /** The ring's radius less 1.5 for a knob of that size: the smaller integer half, less 5. */
        static int knobRadius (int width, int height) noexcept { return juce::jmin (width / 2, height / 2) - 5; }

        void drawRotarySlider (juce::Graphics&,
                               int x,
                               int y,
                               int width,
                               int height,
                               float sliderPos,
                               float startAngle,
                               float endAngle,
                               juce::Slider&) override;
    };
} // namespace hv
