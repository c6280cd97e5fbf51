#pragma once

#include "NimbraLabel.h"

namespace hv
{
    /** The caption of the editor's gain and pan controls. */
    class MonoturnLabel : public NimbraLabel
    {
    public:
        MonoturnLabel (const juce::String& name, const juce::String& text, juce::Justification justificationType)
            : NimbraLabel (name, text, justificationType)
        {
        }
    };
} // namespace hv
