#pragma once

#include "FloatPrecisionPositioner.h"

namespace hv
{
    /** A text field placed on a fractional rectangle: no name, no password character. */
    class FloatPrecisionTextEditor : public juce::TextEditor, public FloatPrecisionPositioner
    {
    public:
        // The positioner moves the Component part, which is not TextEditor's first base.
        FloatPrecisionTextEditor()
            : juce::TextEditor (juce::String(), 0)
            , FloatPrecisionPositioner (this)
        {
        }
    };
} // namespace hv
