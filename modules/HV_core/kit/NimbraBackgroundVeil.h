#pragma once

#include "FloatPrecisionComponent.h"

#include <functional>

namespace hv
{
    /** A black veil at partial opacity that dims what lies beneath it: the editor's full-size veil
        behind its popups, or a rounded veil over one popup's panel.

        Rounded veils take their corner from cornerSize when useFixedCorner is set; otherwise every paint
        derives it from the shorter side times cornerProportion and stores it in cornerSize. A press on
        the veil runs callbackOnMouseDown.
    */
    class NimbraBackgroundVeil : public FloatPrecisionComponent
    {
    public:
        NimbraBackgroundVeil (bool isRounded, float cornerProportionOfShorterSide);

        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        std::function<void()> callbackOnMouseDown = [] {};
        bool rounded;
        float cornerProportion;
        bool useFixedCorner = false;
        float cornerSize = 1.0f;
        float alpha = 0.8f;
    };
} // namespace hv
