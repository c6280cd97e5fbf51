/*
 * Draws a knob as one of a set of images loaded up front and lets a few keys set its value. The
 * constructor fills sourceImages in frame order, and paint() works the frame out from the slider's
 * current value each time, so no frame number is stored that could fall behind.
 */
#include "MainKnob.h"

#include "KnobFrames.h"

namespace hv
{
    MainKnob::MainKnob (const juce::String& framePrefix, int lastFrameIndexToUse)
        : lastFrameIndex (lastFrameIndexToUse)
    {
        // The bound is inclusive: a lastFrameIndex of 100 loads 101 images. A frame without a
        // resource still adds a null image, so later frames keep their positions.
        for (int i = 0; i <= lastFrameIndex; ++i)
            sourceImages.add (new juce::Image (loadKnobFrame (i, framePrefix)));
    }

    int MainKnob::getFrameIndex()
    {
        return knobFrameIndex (valueToProportionOfLength (getValue()), lastFrameIndex);
    }

    void MainKnob::paint (juce::Graphics& g)
    {
        paintImageAt (g, getFrameIndex(), floatLocalBounds);
    }

    bool MainKnob::keyPressed (const juce::KeyPress& key)
    {
        // The framework steps the value on the arrow keys; what it answers is not passed on.
        juce::Slider::keyPressed (key);

        const auto mods = key.getModifiers();
        if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return false;

        const auto code = key.getKeyCode();
        double newValue = 0.0;
        // With an interval of 0 the page keys have no step to take and end in the last branch,
        // unhandled.
        if (code == juce::KeyPress::deleteKey)
            newValue = getDoubleClickReturnValue();
        else if (code == juce::KeyPress::homeKey)
            newValue = getMinimum();
        else if (code == juce::KeyPress::endKey)
            newValue = getMaximum();
        else if ((code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey) && getInterval() != 0.0)
            newValue = getValue() + (code == juce::KeyPress::pageUpKey ? getInterval() : -getInterval());
        else
            return false;

        // The slider limits the value to its range, so a page step past an end stops there.
        setValue (newValue, juce::sendNotificationSync);
        return true;
    }

    void MainKnob::positionValueLabel()
    {
        if (valueLabel == nullptr)
            return;
        const auto w = floatLocalBounds.getWidth();
        const auto h = floatLocalBounds.getHeight();
        // A knob at x 20 and 100 wide with a label 40 wide gives a left edge of 20 + 44 - 20 = 44.
        valueLabel->setFloatBounds ({ (float)getX() + labelAnchorX * w - valueLabel->labelWidth / 2.0f,
                                      (float)getY() - labelAnchorY * h - valueLabel->gapAbove - valueLabel->labelHeight,
                                      valueLabel->labelWidth,
                                      valueLabel->labelHeight });
    }
} // namespace hv
