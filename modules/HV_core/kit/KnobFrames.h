#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hv
{
    /** The embedded resource of one filmstrip frame: the prefix, the index in four digits when the prefix
        carries the leading zero ("DialWithRef0" with 7 gives "DialWithRef0007_png"), then "_png". */
    juce::String knobFrameResourceName (int index, const juce::String& prefix);

    /** One decoded filmstrip frame, shared through the image cache; null (and nothing cached) when the
        frame has no resource. */
    juce::Image loadKnobFrame (int index, const juce::String& prefix);

    /** The frame of a strip of lastFrameIndex + 1 frames that shows a value at this proportion of the
        range: lastFrameIndex × proportion, truncated; 0 for a proportion that is not a number. */
    int knobFrameIndex (double proportion, int lastFrameIndex) noexcept;
} // namespace hv
