/*
 * Draws the folder row's button, a rounded face with a centred caption, sized entirely from the
 * button's height.
 */
#include "HVRecordingDirectoryPickerButton.h"

namespace hv
{
    HVRecordingDirectoryPickerButton::HVRecordingDirectoryPickerButton() = default;

    HVRecordingDirectoryPickerButton::~HVRecordingDirectoryPickerButton() = default;

    void HVRecordingDirectoryPickerButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        const auto area = floatLocalBounds;
        const auto h = area.getHeight();

        // Pressed is tested before highlighted, since a button held under the pointer is both and
        // should show the pressed shade.
        g.setColour (down ? colours->grey64 : highlighted ? colours->grey50 : colours->grey41);
        g.fillRoundedRectangle (area, 0.15f * h);

        g.setColour (colours->greyCC);
        g.setFont (fonts->medium.withHeight (0.55f * h));
        g.drawText ("Browse...", area, juce::Justification::centred, true);
    }
} // namespace hv
