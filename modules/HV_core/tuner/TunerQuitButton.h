#pragma once

#include "kit/FloatPrecisionTextButton.h"

namespace hv
{
    /** The close button of the tuner and metronome windows: the tuner's delete picture, the same in
        every state, with a margin of a tenth of its height on every side. */
    class TunerQuitButton : public FloatPrecisionTextButton
    {
    public:
        TunerQuitButton();

    protected:
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        juce::Image image;
    };
} // namespace hv
