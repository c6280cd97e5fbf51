#pragma once

#include "NimbraLabel.h"

namespace hv
{
    /** A centred label: the titles of popup windows. */
    class NimbraCentredLabel : public NimbraLabel
    {
    public:
        NimbraCentredLabel (const juce::String& name, const juce::String& text)
            : NimbraLabel (name, text, juce::Justification::centred)
        {
        }

        /** Named after its text, like NimbraLabel's two-argument form. */
        explicit NimbraCentredLabel (const juce::String& text)
            : NimbraLabel (text, juce::Justification::centred)
        {
        }
    };
} // namespace hv
