#pragma once

#include "FloatPrecisionPositioner.h"

namespace hv
{
    /** A label placed on a fractional rectangle; left-justified until a subclass says otherwise. */
    class FloatPrecisionLabel : public juce::Label, public FloatPrecisionPositioner
    {
    public:
        FloatPrecisionLabel (const juce::String& componentNameToUse, const juce::String& labelText)
            : juce::Label (componentNameToUse, labelText)
            , FloatPrecisionPositioner (this)
        {
            setJustificationType (juce::Justification::left);
        }
    };
} // namespace hv
