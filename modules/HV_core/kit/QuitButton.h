#pragma once

#include "FloatPrecisionTextButton.h"

namespace hv
{
    /** A close button drawn from a bitmap, the same in every state, with a margin of a tenth of its
        height on every side. The bitmap is decoded once per button straight from the embedded data,
        bypassing the image cache. */
    class QuitButton : public FloatPrecisionTextButton
    {
    public:
        QuitButton();

    protected:
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        juce::Image image;
    };
} // namespace hv
