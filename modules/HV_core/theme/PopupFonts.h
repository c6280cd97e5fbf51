#pragma once

#include "SharedInstance.h"

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** The fonts of popup windows and popup buttons. Each keeps the default height; draw with a copy
        from withHeight(). Read-only once built; share the process-wide copy through getInstance().
    */
    class PopupFonts
    {
    public:
        static std::shared_ptr<PopupFonts> getInstance() { return SharedInstance<PopupFonts>::getInstance(); }

        PopupFonts();

        juce::Font light;
        juce::Font medium;
    };
} // namespace hv
