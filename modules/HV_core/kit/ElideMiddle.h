#pragma once

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** Shortens text that is wider than maxWidth in the font by putting "..." in place of its middle.

        Characters go from both sides of the middle, one on each side per step, until the result fits.
        When even "..." does not fit, the text ends as "..." once nothing is left to remove. A text that
        fits is left as it is.
    */
    void elideMiddle (juce::String& text, const juce::Font& font, float maxWidth);
} // namespace hv
