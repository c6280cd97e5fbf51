#pragma once

#include "kit/FloatPrecisionTextButton.h"

#include <memory>

namespace hv
{
    /** A square picture button of the metronome window: its picture, with a light hover frame over
        it while the mouse is over it or presses it. Subclasses choose the picture in updateImage()
        from their own state; call it after changing that state (or isActive), then repaint. */
    class MetronomePopupCircleTextButton : public FloatPrecisionTextButton
    {
    public:
        MetronomePopupCircleTextButton();

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        /** Parses the picture the button's state selects into iconImage; nothing here. */
        virtual void updateImage() {}

        std::unique_ptr<juce::Drawable> hoverImage;
        std::unique_ptr<juce::Drawable> iconImage;
        /** The panel or slider this button opens is showing. */
        bool isActive = false;

    protected:
        /** Replaces iconImage with the drawing parsed from an embedded SVG. */
        void loadIcon (const char* data, int size);
    };
} // namespace hv
