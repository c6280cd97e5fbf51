/*
 * Paints the picture that matches isOn and turns a press into onClick. Pictures are fetched once,
 * in the constructor, so painting only chooses between them.
 */
#include "PedalLampIndicator.h"

#include "TonedialAssets.h"

namespace hv
{
    PedalLampIndicator::PedalLampIndicator (bool shouldShowOffImage,
                                            bool isClickable,
                                            juce::String onKey,
                                            juce::String offKey)
        : onImage (getTonedialAsset (onKey.toRawUTF8()))
        , showOffImage (shouldShowOffImage)
        , clickable (isClickable)
    {
        // offKey is held by value, so its raw UTF-8 pointer stays valid throughout this call.
        if (showOffImage)
            offImage = getTonedialAsset (offKey.toRawUTF8());
    }

    void PedalLampIndicator::paint (juce::Graphics& g)
    {
        const auto& image = isOn ? onImage : offImage;
        // The validity test also covers a key that yielded no picture: nothing is drawn then.
        if ((isOn || showOffImage) && image.isValid())
            g.drawImage (image,
                         floatLocalBounds,
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }

    void PedalLampIndicator::mouseDown (const juce::MouseEvent&)
    {
        if (clickable && onClick)
            onClick();
    }
} // namespace hv
