/*
 * Draws the metronome icon and routes its mouse events. Right-button events bypass the base button
 * and end in onRightClick, while other buttons keep the normal toggle handling. Painting reads
 * isPlaying and beatPhase, which are set from outside, so a change shows only at the next repaint.
 */
#include "MetronomeAnimatedIconButton.h"

#include "resources/BinaryData.h"

namespace hv
{
    MetronomeAnimatedIconButton::MetronomeAnimatedIconButton()
        : SVGToggleButton ("Metronome", "metronome_button_off_svg", "metronome_button_on_svg")
        , activeImage (juce::Drawable::createFromImageData (BinaryData::metronome_active_right_svg,
                                                            (size_t)BinaryData::metronome_active_right_svgSize))
    {
    }

    void MetronomeAnimatedIconButton::mouseDown (const juce::MouseEvent& e)
    {
        // The base ignores the press itself under the mouse filter's chord.
        if (!e.mods.isRightButtonDown())
            SVGToggleButton::mouseDown (e);
        // Runs for both buttons, after the base has handled a press that is not a right click.
        additionalOnMouseDown();
    }

    void MetronomeAnimatedIconButton::mouseUp (const juce::MouseEvent& e)
    {
        if (e.mods.isRightButtonDown())
        {
            onRightClick();
            // The base never saw this press, so it must not see the release either.
            return;
        }
        SVGToggleButton::mouseUp (e);
    }

    void MetronomeAnimatedIconButton::paintButton (juce::Graphics& g, bool over, bool down)
    {
        const auto r = floatBounds;
        auto shift = 0.0f;
        juce::Drawable* picture = nullptr;

        if (isPlaying)
        {
            // The beat picture swings right by 0.09 of the width, into the room the 0.91 box leaves.
            if (beatPhase)
            {
                picture = activeImage.get();
                // At width 100 the box is 91 wide and moves from 0 to 9, so its right edge lands
                // exactly on 100.
                shift = 0.09f * r.getWidth();
            }
            else
            {
                picture = hoverImage.get();
            }
        }
        else
        {
            picture = (over || down) ? hoverImage.get() : normalImage.get();
        }

        // A drawing that could not be parsed is null, and then nothing is painted.
        if (picture != nullptr)
            picture->drawWithin (g,
                                 { r.getX() + shift, r.getY(), 0.91f * r.getWidth(), r.getHeight() },
                                 juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                                 1.0f);
    }
} // namespace hv
