#include "KnobFrames.h"

#include "TonedialAssets.h"

namespace hv
{
    juce::String knobFrameResourceName (int index, const juce::String& prefix)
    {
        juce::String name (prefix);
        if (index < 100)
            name << "0";
        if (index < 10)
            name << "0";
        return name << index << "_png";
    }

    juce::Image loadKnobFrame (int index, const juce::String& prefix)
    {
        const auto resourceName = knobFrameResourceName (index, prefix);
        return getCachedResourceImage (resourceName, "KnobAsset_" + resourceName + "@tonedial_assets");
    }
} // namespace hv
