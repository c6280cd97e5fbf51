#pragma once

#include "theme/EmbeddedFonts.h"
#include "theme/SharedInstance.h"

namespace hv
{
    /** The tuner's digital read-out face, at the default height; draw with a copy from withHeight().
        Read-only once built; share the process-wide copy through getInstance(). */
    class TunerFonts
    {
    public:
        static std::shared_ptr<TunerFonts> getInstance() { return SharedInstance<TunerFonts>::getInstance(); }

        juce::Font digital = EmbeddedFonts::tunerDigital();
    };
} // namespace hv
