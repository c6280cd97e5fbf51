/*
 * Paints a tab as a flat rectangle whose colour follows the toggle state, then leaves the text to
 * the virtual drawTabLabel. An override can call drawLabelLine once for each line, with a
 * different centreFraction each time, to stack several lines.
 */
#include "HVSettingsTabButton.h"

namespace hv
{
    HVSettingsTabButton::HVSettingsTabButton()
    {
        // The background is chosen by the toggle state, so a click has to change that state.
        setClickingTogglesState (true);
    }

    HVSettingsTabButton::~HVSettingsTabButton() = default;

    void HVSettingsTabButton::paintButton (juce::Graphics& g, bool /*highlighted*/, bool /*down*/)
    {
        g.setColour (getToggleState() ? colours->grey34 : colours->windowBackground);
        g.fillRect (floatLocalBounds);
        drawTabLabel (g);
    }

    void HVSettingsTabButton::drawTabLabel (juce::Graphics&) {}

    void HVSettingsTabButton::drawLabelLine (juce::Graphics& g, const juce::String& labelText, float centreFraction)
    {
        const auto r = floatLocalBounds;
        // On a tab 100 high, a centreFraction of 0.5 gives text 28 high in a box that starts at 50
        // - 14 = 36.
        const auto f = 0.28f * r.getHeight();

        g.setFont (fonts->regular.withHeight (f));
        g.setColour (colours->text);
        // Whole-pixel boxes, the fractions cut off, as the text drawing takes them.
        g.drawFittedText (labelText,
                          (int)r.getX(),
                          (int)(centreFraction * r.getHeight() - f / 2.0f),
                          (int)r.getWidth(),
                          (int)f,
                          juce::Justification::centred,
                          1);
    }
} // namespace hv
