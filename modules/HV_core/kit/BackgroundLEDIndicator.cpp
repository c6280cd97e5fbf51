/*
 * Paints a single asset image, switching from the original to its rescaled copy once that is
 * ready.
 */
#include "BackgroundLEDIndicator.h"

#include "TonedialAssets.h"

namespace hv
{
    BackgroundLEDIndicator::BackgroundLEDIndicator (const char* assetKey)
    {
        sourceImages.add (new juce::Image (getTonedialAsset (assetKey)));
    }

    void BackgroundLEDIndicator::paint (juce::Graphics& g)
    {
        // Once the copies are ready this branch always returns, so an invalid copy draws nothing
        // rather than the original.
        if (!useSourceImages && resampledImagesReady.load())
        {
            if (auto* image = resampledImages[0]; image != nullptr && image->isValid())
                simpleDrawResampled (g, *image);
            return;
        }

        if (auto* image = sourceImages[0]; image != nullptr && image->isValid())
            g.drawImage (*image,
                         floatLocalBounds,
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }
} // namespace hv
