#pragma once

#include "kit/SVGToggleButton.h"

#include <functional>
#include <memory>

namespace hv
{
    /** The editor's metronome icon. At rest it is an SVG button (its hover picture under the mouse);
        while the metronome plays it swings between the hover picture and the beat picture on every
        beat. A right click reports through onRightClick and never clicks; every press also reports
        through additionalOnMouseDown. */
    class MetronomeAnimatedIconButton : public SVGToggleButton
    {
    public:
        MetronomeAnimatedIconButton();

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        std::function<void()> additionalOnMouseDown = [] {};
        std::function<void()> onRightClick = [] {};
        std::unique_ptr<juce::Drawable> activeImage;
        /** Flipped on every beat while playing: the beat picture shows while it is set. */
        bool beatPhase = false;
        bool isPlaying = false;
    };
} // namespace hv
