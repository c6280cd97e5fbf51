/*
 * Cuts the button's two pictures out of one vertical strip at construction, so painting only
 * chooses between them.
 */
#include "TunerMuteButton.h"

#include "TunerAssets.h"

namespace hv
{
    namespace
    {
        constexpr int frameWidth = 198, frameHeight = 77;

        juce::Image frame (const juce::Image& strip, int index)
        {
            // Frame 1 covers rows 77 to 153, so the strip must be at least 198 x 154 pixels; a
            // smaller one yields a null image.
            const juce::Rectangle<int> area { 0, index * frameHeight, frameWidth, frameHeight };
            if (!strip.isValid() || !strip.getBounds().contains (area))
                return {};
            return strip.getClippedImage (area);
        }
    } // namespace

    TunerMuteButton::TunerMuteButton()
    {
        const auto strip = getTunerImage ("TunerMuteButton");
        offImage = frame (strip, 0);
        onImage = frame (strip, 1);
    }

    void TunerMuteButton::paintButton (juce::Graphics& g, bool, bool)
    {
        g.drawImage (getToggleState() ? onImage : offImage, floatLocalBounds, juce::RectanglePlacement::stretchToFit);
    }
} // namespace hv
