/*
 * Draws a step button from three pictures chosen once by direction, and runs a press hook before
 * the base class handles the press.
 */
#include "FineTuneUpDownButton.h"

#include "TunerAssets.h"

namespace hv
{
    FineTuneUpDownButton::FineTuneUpDownButton (bool up)
        : normalImage (getTunerImage (up ? "up_normal" : "down_normal"))
        , hoverImage (getTunerImage (up ? "up_hover" : "down_hover"))
        , downImage (getTunerImage (up ? "up_down" : "down_down"))
    {
    }

    void FineTuneUpDownButton::mouseDown (const juce::MouseEvent& e)
    {
        if (additionalOnMouseDown)
            additionalOnMouseDown();
        FloatPrecisionTextButton::mouseDown (e);
    }

    void FineTuneUpDownButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        // Pressed is tested first, since a pressed button usually has the pointer over it as well.
        const auto& image = down ? downImage : highlighted ? hoverImage : normalImage;
        const auto area = floatLocalBounds.reduced (0.175f * floatLocalBounds.getHeight());
        g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
    }
} // namespace hv
