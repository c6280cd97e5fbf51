#include "PanKnob.h"

namespace hv
{
    PanKnob::PanKnob (juce::LookAndFeel* lookAndFeelToUse)
        : PopupLabelSlider ("Pan")
    {
        setSliderStyle (RotaryVerticalDrag);
        setTextBoxStyle (NoTextBox, false, 0, 0);
        setLookAndFeel (lookAndFeelToUse);
    }

    PanKnob::~PanKnob()
    {
        setLookAndFeel (nullptr);
    }

    void PanKnob::positionValueLabel()
    {
        if (valueLabel == nullptr)
            return;
        const auto w = floatLocalBounds.getWidth();
        const auto h = floatLocalBounds.getHeight();
        valueLabel->setFloatBounds ({ (float)getX() + labelAnchorX * w - valueLabel->labelWidth / 2.0f,
                                      (float)getY() + labelAnchorY * h - valueLabel->gapAbove - valueLabel->labelHeight,
                                      valueLabel->labelWidth,
                                      valueLabel->labelHeight });
    }
} // namespace hv
