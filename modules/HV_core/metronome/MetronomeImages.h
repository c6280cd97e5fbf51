#pragma once

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** The metronome's bitmap pictures by name: "metronome", "metronome_hover",
        "metronome_active_right", "metronome_active_left" (the hover picture again), "FaderHandle"
        and "FaderHoverHandle". Decoded once and then served from the framework's image cache; a
        name outside that list gives a null image, which is not cached. Message thread only.
    */
    juce::Image getMetronomeImage (const juce::String& name);
} // namespace hv
