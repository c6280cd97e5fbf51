#pragma once

#include "FloatPrecisionComponent.h"

#include <functional>

namespace hv
{
    /** The cabinet selector's icon: shows the current choice, brighter while hovered. It takes no
        clicks itself: the owner lays the cabinet list box over it, mirrors the box's hover into
        isHovered and writes mode (0 cabinet 1, 1 no cabinet, 2 custom response, 3 cabinet 2), then
        repaints. */
    class CabMenuButton : public FloatPrecisionComponent
    {
    public:
        CabMenuButton();

        /** Run when the pointer enters or leaves while the custom response is chosen. */
        std::function<void()> additionalOnMouseEnter = [] {};
        std::function<void()> additionalOnMouseExit = [] {};
        int mode = 0;
        bool isHovered = false;

        /** Slot of the drawing for a mode, hovered or not; unknown modes show cabinet 1. */
        static int imageIndexFor (int mode, bool hovered) noexcept;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;

    protected:
        /** One slot per drawing, empty where the resource is missing. */
        juce::OwnedArray<juce::Drawable> images;
    };
} // namespace hv
