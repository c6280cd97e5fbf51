#pragma once

#include "FloatPrecisionPositioner.h"

namespace hv
{
    /** A text button placed on a fractional rectangle; it takes keyboard focus. */
    class FloatPrecisionTextButton : public juce::TextButton, public FloatPrecisionPositioner
    {
    public:
        FloatPrecisionTextButton()
            : FloatPrecisionPositioner (this)
        {
            setWantsKeyboardFocus (true);
        }
        explicit FloatPrecisionTextButton (const juce::String& buttonName)
            : juce::TextButton (buttonName)
            , FloatPrecisionPositioner (this)
        {
            setWantsKeyboardFocus (true);
        }
    };
} // namespace hv
