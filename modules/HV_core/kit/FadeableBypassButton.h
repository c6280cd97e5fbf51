#pragma once

#include "BypassButton.h"
#include "resources/BinaryData.h"

namespace hv
{
    /** The power switch with a cross-fade: each state draws the picture it leaves from under the
        picture it shows, the upper layer at fadeAlpha. Source images 2 and 3 are the two transition
        pictures (off to on, on to off).

        With fadeAlpha 1 the on state shows the on picture and the off state the off-to-on picture over
        the off picture; the owner moves fadeAlpha between the ends and repaints.
    */
    template <typename Colors>
    class FadeableBypassButton : public BypassButton<Colors>
    {
    public:
        FadeableBypassButton()
        {
            this->sourceImages.add (new juce::Image (juce::ImageCache::getFromMemory (
                BinaryData::PowerSwitchOffOn_png, BinaryData::PowerSwitchOffOn_pngSize)));
            this->sourceImages.add (new juce::Image (juce::ImageCache::getFromMemory (
                BinaryData::PowerSwitchOnOff_png, BinaryData::PowerSwitchOnOff_pngSize)));
        }

        /** Opacity of the upper layer. */
        float fadeAlpha = 1.0f;

        void drawOnStateSource (juce::Graphics& g, juce::Rectangle<float> bounds) override
        {
            if (auto* image = this->validImage (this->sourceImages, onToOff))
                this->drawWithRect (g, *image, bounds);
            g.setOpacity (fadeAlpha);
            if (auto* image = this->validImage (this->sourceImages, on))
                this->drawButtonImage (g, *image, bounds);
        }

        void drawOffStateSource (juce::Graphics& g, juce::Rectangle<float> bounds) override
        {
            if (auto* image = this->validImage (this->sourceImages, off))
                this->drawButtonImage (g, *image, bounds);
            g.setOpacity (fadeAlpha);
            if (auto* image = this->validImage (this->sourceImages, offToOn))
                this->drawWithRect (g, *image, bounds);
        }

        void drawOnStateResampled (juce::Graphics& g) override
        {
            this->drawResampled (g, onToOff);
            g.setOpacity (fadeAlpha);
            this->drawResampled (g, on);
        }

        void drawOffStateResampled (juce::Graphics& g) override
        {
            this->drawResampled (g, off);
            g.setOpacity (fadeAlpha);
            this->drawResampled (g, offToOn);
        }

    private:
        enum Index
        {
            on = 0,
            off = 1,
            offToOn = 2,
            onToOff = 3
        };
    };
} // namespace hv
