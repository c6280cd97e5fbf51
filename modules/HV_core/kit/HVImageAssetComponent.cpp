/*
 * Chooses at each paint between native-size and rescaled bitmaps, by index.
 */
#include "HVImageAssetComponent.h"

namespace hv
{
    HVImageAssetComponent::~HVImageAssetComponent()
    {
        resampledImages.clear();
        sourceImages.clear();
    }

    void HVImageAssetComponent::paintImageAt (juce::Graphics& g, int index, juce::Rectangle<float> area)
    {
        // useSourceImages starts true, so ready copies stay unused until it is cleared.
        if (useSourceImages || !resampledImagesReady.load())
        {
            if (auto* image = sourceImages[index]; image != nullptr && image->isValid())
                drawWithRect (g, *image, area);
            return;
        }

        // area plays no part here: the copy must already have its on-screen size.
        if (auto* image = resampledImages[index]; image != nullptr && image->isValid())
            simpleDrawResampled (g, *image);
    }
} // namespace hv
