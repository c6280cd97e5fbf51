/*
 * Builds a justified label and places it by its centre instead of its corner.
 */
#include "NimbraLabel.h"

namespace hv
{
    NimbraLabel::NimbraLabel (const juce::String& name, const juce::String& text, juce::Justification justificationType)
        : FloatPrecisionLabel (name, text)
    {
        setJustificationType (justificationType);
    }

    // The text "Gain" gives the name "gain_label".
    NimbraLabel::NimbraLabel (const juce::String& text, juce::Justification justificationType)
        : NimbraLabel (text.toLowerCase() + "_label", text, justificationType)
    {
    }

    void
    NimbraLabel::placeCentred (const juce::Font& fontToUse, float centreX, float centreY, float width, float height)
    {
        // Centre (50, 20) at 40 by 10 puts the top-left corner at (30, 15).
        setFloatBounds ({ centreX - width / 2.0f, centreY - height / 2.0f, width, height });
        setFont (fontToUse.withHeight (height));
    }
} // namespace hv
