#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace hv
{
    /** The common base of bitmap widgets: decoded source images at native size, and copies rescaled
        to the size on screen once the layout owner has made them.

        A derived widget fills sourceImages in a fixed order that its paint code indexes by state; the
        rescaling pass fills resampledImages in the same order. Paint through paintImageAt().
    */
    class HVImageAssetComponent
    {
    public:
        HVImageAssetComponent() = default;
        virtual ~HVImageAssetComponent();

        virtual void onImageHook1() {}
        virtual void setUseSourceImages (bool shouldUseSourceImages) { useSourceImages = shouldUseSourceImages; }
        virtual void setScale (double newScale) { scale.store (newScale); }
        virtual void onImageHook2() {}
        virtual void setResampledImagesReady (bool ready) { resampledImagesReady.store (ready); }
        virtual juce::OwnedArray<juce::Image>& getResampledImages() { return resampledImages; }
        virtual juce::OwnedArray<juce::Image>& getSourceImages() { return sourceImages; }

        /** The paint rule: the source image at index drawn into area while source images are wanted or
            the copies are not ready, else the copy drawn 1:1; an index out of range or an invalid
            image draws nothing. */
        void paintImageAt (juce::Graphics& g, int index, juce::Rectangle<float> area);

        /** Draws a copy at the component's origin at its own pixel size. */
        std::function<void (juce::Graphics&, juce::Image&)> simpleDrawResampled =
            [] (juce::Graphics& g, juce::Image& image) { g.drawImageAt (image, 0, 0); };

        /** Draws a source image into the rectangle: aspect kept, centred horizontally, at the top. */
        std::function<void (juce::Graphics&, juce::Image&, juce::Rectangle<float>)> drawWithRect =
            [] (juce::Graphics& g, juce::Image& image, juce::Rectangle<float> area)
        { g.drawImage (image, area, juce::RectanglePlacement::yTop); };

        bool useSourceImages = true;
        std::atomic<double> scale { 1.0 };
        std::atomic<bool> resampledImagesReady { false };
        juce::OwnedArray<juce::Image> sourceImages;
        juce::OwnedArray<juce::Image> resampledImages;

    private:
        JUCE_DECLARE_NON_COPYABLE (HVImageAssetComponent)
    };
} // namespace hv
