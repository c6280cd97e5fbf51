/*
 * Draws a slider as one picture from a preloaded strip: the value becomes a proportion of the
 * range, that becomes a frame index, and the index picks the source image to paint.
 */
#include "PanKnob.h"

#include "KnobFrames.h"

namespace hv
{
    PanKnob::PanKnob (juce::LookAndFeel* lookAndFeelToUse)
        : PopupLabelSlider ("Pan")
    {
        setSliderStyle (RotaryVerticalDrag);
        setTextBoxStyle (NoTextBox, false, 0, 0);
        setLookAndFeel (lookAndFeelToUse);
        // Loaded in order and including the last index, so source image i is frame i.
        for (int i = 0; i <= lastFrameIndex; ++i)
            sourceImages.add (new juce::Image (loadKnobFrame (i, framePrefix)));
    }

    PanKnob::~PanKnob()
    {
        // The knob does not own the look-and-feel, so it lets go of it before being destroyed.
        setLookAndFeel (nullptr);
    }

    int PanKnob::getFrameIndex()
    {
        // Half way along the range gives 0.5 * 126 = frame 63.
        return knobFrameIndex (valueToProportionOfLength (getValue()), lastFrameIndex);
    }

    void PanKnob::paint (juce::Graphics& g)
    {
        paintImageAt (g, getFrameIndex(), floatLocalBounds);
    }

    void PanKnob::positionValueLabel()
    {
        if (valueLabel == nullptr)
            return;
        const auto w = floatLocalBounds.getWidth();
        const auto h = floatLocalBounds.getHeight();
        // getX and getY make these parent coordinates, so the bubble has to share the knob's
        // parent.
        valueLabel->setFloatBounds ({ (float)getX() + labelAnchorX * w - valueLabel->labelWidth / 2.0f,
                                      (float)getY() + labelAnchorY * h - valueLabel->gapAbove - valueLabel->labelHeight,
                                      valueLabel->labelWidth,
                                      valueLabel->labelHeight });
    }
} // namespace hv
