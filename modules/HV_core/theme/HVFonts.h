#pragma once

#include "SharedInstance.h"

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** The fonts of the maker-wide windows. Each keeps the default height; draw with a copy
        from withHeight(). Read-only once built; share the process-wide copy through getInstance().
    */
    class HVFonts
    {
    public:
        static std::shared_ptr<HVFonts> getInstance() { return SharedInstance<HVFonts>::getInstance(); }

        HVFonts();

        juce::Font bold;
        juce::Font medium;
        juce::Font regular;
        juce::Font light;
        juce::Font lightUnderlined;
        juce::Font lightAlt;
    };
} // namespace hv
