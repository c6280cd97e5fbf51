#pragma once

#include "FloatPrecisionLabel.h"

namespace hv
{
    /** The kit's text label: named, justified as asked, and placeable around a centre point. */
    class NimbraLabel : public FloatPrecisionLabel
    {
    public:
        NimbraLabel (const juce::String& name, const juce::String& text, juce::Justification justificationType);

        /** Named after its text: the text in lower case followed by "_label". */
        NimbraLabel (const juce::String& text, juce::Justification justificationType);

        /** Centres the label on (centreX, centreY) at the given size and sets its font to a copy of font
            at the label's height. */
        void placeCentred (const juce::Font& fontToUse, float centreX, float centreY, float width, float height);
    };
} // namespace hv
