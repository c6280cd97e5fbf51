#pragma once

#include "kit/FloatPrecisionSlider.h"
#include "theme/MetronomeColors.h"

#include <memory>

namespace hv
{
    /** The metronome window's bpm fader: a dark groove with a lighter lower edge and a picture thumb,
        brighter while the mouse is over it or drags it. Its window sets the range and value. */
    class MetronomeBpmHorizontalSlider : public FloatPrecisionHorizontalSlider
    {
    public:
        MetronomeBpmHorizontalSlider();

        void paint (juce::Graphics& g) override;

        std::shared_ptr<MetronomeColors> colours = MetronomeColors::getInstance();
        juce::Image handleImage;
        juce::Image handleHoverImage;
    };
} // namespace hv
