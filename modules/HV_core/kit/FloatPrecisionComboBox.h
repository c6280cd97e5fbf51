#pragma once

#include "FloatPrecisionPositioner.h"

namespace hv
{
    /** A combo box placed on a fractional rectangle. */
    class FloatPrecisionComboBox : public juce::ComboBox, public FloatPrecisionPositioner
    {
    public:
        explicit FloatPrecisionComboBox (const juce::String& componentNameToUse)
            : juce::ComboBox (componentNameToUse)
            , FloatPrecisionPositioner (this)
        {
        }
    };
} // namespace hv
