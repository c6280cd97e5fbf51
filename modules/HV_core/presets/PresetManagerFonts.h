#pragma once

#include "theme/SharedInstance.h"

#include <juce_graphics/juce_graphics.h>

namespace HV_Core::PresetManager
{
    /** The fonts of the preset bar, each on its own embedded typeface at the default height; draw
        with a copy from withHeight(). Read-only once built; share the process-wide copy through
        getInstance().
    */
    class Fonts
    {
    public:
        static std::shared_ptr<Fonts> getInstance() { return hv::SharedInstance<Fonts>::getInstance(); }

        Fonts();

        juce::Font medium;
        juce::Font regular;
    };
} // namespace HV_Core::PresetManager
