/*
 * Turns a value's place in its range into a frame number, and a frame number into the name and
 * cached image of an embedded resource.
 */
#include "KnobFrames.h"

#include "TonedialAssets.h"

#include <cmath>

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

    int knobFrameIndex (double proportion, int lastFrameIndex) noexcept
    {
        // Converting NaN to int is undefined and jlimit would let it through; infinities give
        // frame 0 here too.
        if (!std::isfinite (proportion))
            return 0;
        return (int)((double)lastFrameIndex * juce::jlimit (0.0, 1.0, proportion));
    }
} // namespace hv
