#pragma once

#include "theme/ComponentText.h"
#include "theme/SharedInstance.h"

namespace hv
{
    /** Names, descriptions and help texts of the tuner's controls and of the button that opens it.
        Read-only once built; share the process-wide copy through getInstance(). */
    class TunerComponentNames
    {
    public:
        static std::shared_ptr<TunerComponentNames> getInstance()
        {
            return SharedInstance<TunerComponentNames>::getInstance();
        }

        ComponentText mute { "Mute", "Mutes audio", "Mutes the audio while tuning the instrument" };
        // The help text's spelling is the product's own.
        ComponentText tunerPitch { "Tuner Pitch", "Tuner Pitch value", "Set referefence pitch for the tuner." };
        ComponentText tuner { "Tuner", "Open tuner window", "Opens a floating tuner window." };
    };
} // namespace hv
