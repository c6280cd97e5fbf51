#pragma once

#include "kit/SVGToggleButton.h"

#include <functional>

namespace hv
{
    /** The editor's button that opens the tuner: the tuning-fork drawing, brighter while the pointer
        is over it or it is pressed. Every press first calls additionalOnMouseDown, also under the mouse
        filter's chord, when the button itself ignores the press. */
    class TunerButton : public SVGToggleButton
    {
    public:
        TunerButton();

        void mouseDown (const juce::MouseEvent& e) override;

        std::function<void()> additionalOnMouseDown = [] {};
    };
} // namespace hv
