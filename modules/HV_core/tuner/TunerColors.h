#pragma once

#include "theme/SharedInstance.h"

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** The tuner's reference read-out and its entry field: one warm beige throughout. The selection
        highlight is drawn at a tenth of its opacity. Read-only once built; share the process-wide copy
        through getInstance(). */
    class TunerColors
    {
    public:
        static std::shared_ptr<TunerColors> getInstance() { return SharedInstance<TunerColors>::getInstance(); }

        juce::Colour valueLabelText { 0xFFB2A691 };
        juce::Colour entryText { 0xFFB2A691 };
        juce::Colour selectedEntryText { 0xFFB2A691 };
        juce::Colour selectionHighlight { 0xFFB2A691 };
    };
} // namespace hv
