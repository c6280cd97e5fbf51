/*
 * Loads the picture once at construction and stretches it over the inset button area, ignoring the
 * hover and pressed flags.
 */
#include "TunerQuitButton.h"

#include "TunerAssets.h"

namespace hv
{
    TunerQuitButton::TunerQuitButton()
        : image (getTunerImage ("TunerDelete"))
    {
    }

    void TunerQuitButton::paintButton (juce::Graphics& g, bool, bool)
    {
        const auto margin = 0.1f * floatLocalBounds.getHeight();
        g.drawImage (image, floatLocalBounds.reduced (margin), juce::RectanglePlacement::stretchToFit);
    }
} // namespace hv
