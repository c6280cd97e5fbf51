/*
 * Fills its whole rectangle with translucent black, square or rounded, and passes a press on to
 * the owner's callback.
 */
#include "NimbraBackgroundVeil.h"

namespace hv
{
    NimbraBackgroundVeil::NimbraBackgroundVeil (bool isRounded, float cornerProportionOfShorterSide)
        : rounded (isRounded)
        , cornerProportion (cornerProportionOfShorterSide)
    {
    }

    void NimbraBackgroundVeil::mouseDown (const juce::MouseEvent&)
    {
        // The owner may have cleared the callback, and calling an empty std::function throws.
        if (callbackOnMouseDown)
            callbackOnMouseDown();
    }

    void NimbraBackgroundVeil::paint (juce::Graphics& g)
    {
        const auto r = floatLocalBounds;
        g.setColour (juce::Colours::black.withAlpha (alpha));

        if (!rounded)
        {
            g.fillRect (r);
            return;
        }

        // Follows the current size: 200 by 100 at a proportion of 0.05 gives 5.
        if (!useFixedCorner)
            cornerSize = juce::jmin (r.getWidth(), r.getHeight()) * cornerProportion;
        g.fillRoundedRectangle (r, cornerSize);
    }
} // namespace hv
