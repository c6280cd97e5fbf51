#pragma once

#include "FloatPrecisionComponent.h"

#include <functional>

namespace hv
{
    /** A pedal's lamp: the on picture while on; while off the off picture, or nothing when built
        without one (then the off picture is never loaded). Drawn centred into the bounds, only ever
        reduced; it keeps no rescaled copies. A press calls onClick only when built clickable. */
    class PedalLampIndicator : public FloatPrecisionComponent
    {
    public:
        PedalLampIndicator (bool showOffImage, bool clickable, juce::String onKey, juce::String offKey);

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;

        juce::Image onImage;
        juce::Image offImage;
        /** Set by the owner, which repaints. */
        bool isOn = false;
        const bool showOffImage;
        const bool clickable;
        std::function<void()> onClick = [] {};
    };
} // namespace hv
