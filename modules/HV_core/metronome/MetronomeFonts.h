#pragma once

#include "theme/SharedInstance.h"

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** The metronome's two fonts: musical symbols for the accent marks of the beat dots, and the
        regular text face for "TAP TEMPO" and the labels of the metronome and speed-trainer windows.
        Both keep the framework's default height; draw with a copy from withHeight(). Read-only once
        built; share the process-wide copy through getInstance().
    */
    class MetronomeFonts
    {
    public:
        static std::shared_ptr<MetronomeFonts> getInstance() { return SharedInstance<MetronomeFonts>::getInstance(); }

        MetronomeFonts();

        juce::Font musicFont;
        juce::Font textFont;
    };
} // namespace hv
