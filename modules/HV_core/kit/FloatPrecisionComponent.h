#pragma once

#include "FloatPrecisionPositioner.h"

namespace hv
{
    /** A plain component placed on a fractional rectangle. */
    class FloatPrecisionComponent : public juce::Component, public FloatPrecisionPositioner
    {
    public:
        FloatPrecisionComponent()
            : FloatPrecisionPositioner (this)
        {
        }
        explicit FloatPrecisionComponent (const juce::String& componentNameToUse)
            : juce::Component (componentNameToUse)
            , FloatPrecisionPositioner (this)
        {
        }
    };
} // namespace hv
