#pragma once

#include "theme/SharedInstance.h"

#include <juce_graphics/juce_graphics.h>

namespace HV_Core::PresetManager
{
    /** The colours of the preset bar's popups and text field. Read-only once built; share the
        process-wide copy through getInstance().
    */
    class Colors
    {
    public:
        static std::shared_ptr<Colors> getInstance() { return hv::SharedInstance<Colors>::getInstance(); }

        juce::Colour popupBackground { 0xFF28282C };
        juce::Colour buttonDown { 0xFF464646 };
        juce::Colour buttonOver { 0xFF373737 };
        juce::Colour editorBackground { 0xFF373737 };
        juce::Colour editorHighlight { 0xFF464646 };
        juce::Colour activeText { 0xFFC8C8C8 };
        juce::Colour idleText { 0xFF969696 };
    };
} // namespace HV_Core::PresetManager
