/*
 * Draws a square handle at the slider's current value and places the value bubble above it. Both
 * positions are derived afresh from the value's proportion of the length, so no handle position is
 * stored.
 */
#include "HorizontalFader.h"

#include "TonedialAssets.h"

namespace hv
{
    HorizontalFader::HorizontalFader()
        : handleImage (getTonedialAsset ("FaderHandle"))
        , hoverHandleImage (getTonedialAsset ("FaderHoverHandle"))
    {
    }

    const juce::Image& HorizontalFader::currentHandleImage() const
    {
        return isMouseOverOrDragging (false) ? hoverHandleImage : handleImage;
    }

    void HorizontalFader::paint (juce::Graphics& g)
    {
        const auto r = floatLocalBounds;
        const auto side = r.getHeight();
        const auto p = valueToProportionOfLength (getValue());
        // The handle travels the width less its own side: at 200 by 20, its left edge goes from 0
        // to 180, and is 90 at the midpoint.
        const auto left = (double)r.getX() + ((double)r.getWidth() - (double)side) * p;
        if (const auto& image = currentHandleImage(); image.isValid())
            g.drawImage (image, { (float)left, r.getY(), side, side }, juce::RectanglePlacement::stretchToFit);
    }

    void HorizontalFader::positionValueLabel()
    {
        if (valueLabel == nullptr)
            return;
        const auto r = floatLocalBounds;
        const auto w = r.getWidth();
        const auto h = r.getHeight();
        const auto p = (float)valueToProportionOfLength (getValue());
        // At 200 by 20 the centre runs from 7.5 to 192.5, passing 100 at the midpoint.
        const auto gripCentre = r.getX() + (w - 0.75f * h) * p + 0.375f * h;
        // The bubble is a sibling of the fader, so the fader's own position is added to get parent
        // coordinates.
        valueLabel->setFloatBounds ({ (float)getX() + gripCentre - valueLabel->labelWidth / 2.0f,
                                      (float)getY() - valueLabel->gapAbove - valueLabel->labelHeight,
                                      valueLabel->labelWidth,
                                      valueLabel->labelHeight });
    }
} // namespace hv
