#include "GateHorizontalSlider.h"

namespace hv
{
    namespace
    {
        // The marker's width as a share of the slider's height; its height is 2 * 0.425 of its width.
        constexpr float markerShare = 0.55f;
        constexpr float markerHalfHeight = 0.425f;
        // The bubble travels between these shares of the slider's height from either end.
        constexpr float bubbleInset = 0.15f;
        constexpr float bubbleDrop = 0.2f;
    } // namespace

    GateHorizontalSlider::GateHorizontalSlider()
    {
        thumbPath.preallocateSpace (12);
    }

    GateHorizontalSlider::~GateHorizontalSlider() = default;

    float GateHorizontalSlider::getProportion()
    {
        return (float)valueToProportionOfLength (getValue());
    }

    void GateHorizontalSlider::paint (juce::Graphics& g)
    {
        const auto r = floatLocalBounds;
        const auto a = markerShare * r.getHeight();
        const auto cx = r.getX() + (r.getWidth() - a) * getProportion() + a / 2.0f;
        const auto cy = r.getCentreY();
        const auto dy = markerHalfHeight * a;

        thumbPath.clear();
        thumbPath.startNewSubPath (cx - a / 2.0f, cy - dy);
        thumbPath.lineTo (cx + a / 2.0f, cy - dy);
        thumbPath.lineTo (cx, cy + dy);
        thumbPath.closeSubPath();

        g.setColour (isEnabled() ? colours->redE43131 : colours->darkRed7F0000);
        g.fillPath (thumbPath);
    }

    void GateHorizontalSlider::positionValueLabel()
    {
        if (valueLabel == nullptr)
            return;

        const auto r = floatLocalBounds;
        const auto h = r.getHeight();
        const auto x = (float)getX() + r.getX();
        const auto y = (float)getY() + r.getY();
        const auto centreX = x + bubbleInset * h + getProportion() * (r.getWidth() - 2.0f * bubbleInset * h);
        const auto bottom = y + bubbleDrop * h - valueLabel->gapAbove;

        valueLabel->setFloatBounds ({ centreX - valueLabel->labelWidth / 2.0f,
                                      bottom - valueLabel->labelHeight,
                                      valueLabel->labelWidth,
                                      valueLabel->labelHeight });
    }
} // namespace hv
