/*
 * Shows a picture and forwards pointer entry and exit to two replaceable callbacks, each run
 * before the base class's handling.
 */
#include "HVOggInfoIconComponent.h"

#include "kit/TonedialAssets.h"

namespace hv
{
    HVOggInfoIconComponent::HVOggInfoIconComponent()
        : icon (getHVCoreAsset ("info"))
    {
    }

    HVOggInfoIconComponent::~HVOggInfoIconComponent() = default;

    void HVOggInfoIconComponent::mouseEnter (const juce::MouseEvent& e)
    {
        // An owner may have cleared the callback, and calling an empty std::function throws.
        if (onMouseEnter)
            onMouseEnter();
        FloatPrecisionComponent::mouseEnter (e);
    }

    void HVOggInfoIconComponent::mouseExit (const juce::MouseEvent& e)
    {
        if (onMouseExit)
            onMouseExit();
        FloatPrecisionComponent::mouseExit (e);
    }

    void HVOggInfoIconComponent::paint (juce::Graphics& g)
    {
        // Without a valid picture the component stays blank.
        if (icon.isValid())
            g.drawImage (icon, floatLocalBounds);
    }
} // namespace hv
