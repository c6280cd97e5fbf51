#pragma once

#include "HVImageAssetComponent.h"
#include "MonoturnToggleButton.h"
#include "TonedialAssets.h"

#include <functional>

namespace hv
{
    /** The power switch: source image 0 on ("BypassButtonOn"), 1 off ("BypassButtonOff"), with the
        mouse rules of the picture switches. Each state is drawn by one of four operations (source or
        rescaled copy, on or off) that a derived switch may replace. */
    template <typename Colors>
    class BypassButton : public MonoturnToggleButton<Colors>, public HVImageAssetComponent
    {
    public:
        BypassButton()
        {
            sourceImages.add (new juce::Image (getTonedialAsset ("BypassButtonOn")));
            sourceImages.add (new juce::Image (getTonedialAsset ("BypassButtonOff")));
        }

        /** Called first on every press, also one the switch drops. */
        std::function<void()> additionalOnMouseDown = [] {};

        /** Draws a source image into the rectangle: aspect kept, centred horizontally, at the top. */
        std::function<void (juce::Graphics&, juce::Image&, juce::Rectangle<float>)> drawButtonImage =
            [] (juce::Graphics& g, juce::Image& image, juce::Rectangle<float> area)
        { g.drawImage (image, area, juce::RectanglePlacement::yTop); };

        void mouseDown (const juce::MouseEvent& e) override { this->switchMouseDown (e, additionalOnMouseDown); }
        void mouseDrag (const juce::MouseEvent& e) override { this->switchMouseDrag (e); }
        void mouseUp (const juce::MouseEvent& e) override { this->switchMouseUp (e); }

        void paintButton (juce::Graphics& g, bool, bool) override
        {
            juce::Graphics::ScopedSaveState saved (g); // the states may change the opacity
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            const auto on = this->getToggleState();

            if (!useSourceImages && resampledImagesReady.load())
            {
                if (on)
                    drawOnStateResampled (g);
                else
                    drawOffStateResampled (g);
            }
            else if (on)
                drawOnStateSource (g, this->floatLocalBounds);
            else
                drawOffStateSource (g, this->floatLocalBounds);
        }

        virtual void drawOnStateSource (juce::Graphics& g, juce::Rectangle<float> bounds)
        {
            if (auto* image = validImage (sourceImages, 0))
                drawButtonImage (g, *image, bounds);
        }

        virtual void drawOffStateSource (juce::Graphics& g, juce::Rectangle<float> bounds)
        {
            if (auto* image = validImage (sourceImages, 1))
                drawButtonImage (g, *image, bounds);
        }

        virtual void drawOnStateResampled (juce::Graphics& g) { drawResampled (g, 0); }
        virtual void drawOffStateResampled (juce::Graphics& g) { drawResampled (g, 1); }

    protected:
        /** The image at index, or null when the index is out of range or the image invalid. */
        static juce::Image* validImage (juce::OwnedArray<juce::Image>& images, int index)
        {
            auto* image = images[index];
            return image != nullptr && image->isValid() ? image : nullptr;
        }

        /** The rescaled copy at index drawn 1:1, once the copies are ready. */
        void drawResampled (juce::Graphics& g, int index)
        {
            if (!resampledImagesReady.load())
                return;
            if (auto* image = validImage (resampledImages, index))
                simpleDrawResampled (g, *image);
        }
    };
} // namespace hv
