#pragma once

#include <juce_core/juce_core.h>

/** The texts the product editor's read-outs show for the pan knob and the delay's note knob. Both
    take the signature of HVSliderValueLabel::valueToText and ignore the decimals they are given. */
namespace ToneDialValueTexts
{
    /** "C" at the centre; a positive value reads "<" then the amount ("<30"), a negative one the
        amount then ">" ("30>"). */
    juce::String panText (float value, int decimals = 0);

    /** The note name of a "Delay-Note" choice index (the value truncated toward zero); "-" for any
        value outside the thirteen choices. */
    juce::String delayNoteText (float value, int decimals = 0);
} // namespace ToneDialValueTexts
