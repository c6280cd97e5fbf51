/*
 * Draws a two-state key whose text follows its toggle state.
 */
#include "HVMuteToggleButton.h"

namespace hv
{
    HVMuteToggleButton::HVMuteToggleButton()
    {
        // JUCE buttons don't toggle on a click by default; without this a click would leave the
        // text unchanged.
        setClickingTogglesState (true);
    }

    HVMuteToggleButton::~HVMuteToggleButton() = default;

    void HVMuteToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        const auto r = floatLocalBounds;
        const auto h = r.getHeight();

        // Pressed is tested before hovered, since both can be true together.
        g.setColour (down ? colours->grey64 : highlighted ? colours->grey50 : colours->grey41);
        g.fillRoundedRectangle (r, 0.15f * h);

        g.setColour (colours->greyCC);
        g.setFont (fonts->medium.withHeight (0.55f * h));
        g.drawText (getToggleState() ? onText : offText, r, juce::Justification::centred, true);
    }
} // namespace hv
