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
} // namespace hv
