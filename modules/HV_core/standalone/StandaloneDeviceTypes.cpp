/*
 * Helpers for the standalone application's audio start-up. An environment check decides whether a
 * dummy device type is created, and a separate routine silences JACK through functions looked up
 * at run time, so this code doesn't link against JACK.
 */
#include "StandaloneDeviceTypes.h"

#include "DummyAudioIODeviceType.h"

#include <cstdlib>
#include <dlfcn.h>

namespace hv
{
    bool dummyAudioRequested()
    {
        const auto* value = std::getenv (dummyAudioVariable);
        // White space is trimmed first, so " 1 " counts, while "true", "01" or an empty value does
        // not.
        return value != nullptr && juce::String (value).trim() == "1";
    }

    std::unique_ptr<juce::AudioIODeviceType> createRequestedDummyDeviceType()
    {
        if (!dummyAudioRequested())
            return nullptr;

        return std::make_unique<DummyAudioIODeviceType>();
    }

    void quietenJackLibrary()
    {
        // The handle stays open: the framework's JACK support loads the same library, and the quiet
        // handlers belong to it.
        static void* const library = dlopen ("libjack.so.0", RTLD_LAZY);
        if (library == nullptr)
            return;

        using MessageFunction = void (*) (const char*);
        using SetMessageFunction = void (*) (MessageFunction);
        const MessageFunction quiet = [] (const char*) {};

        // A setter the library does not export comes back null and is skipped.
        for (const auto* setter : { "jack_set_error_function", "jack_set_info_function" })
            if (auto* set = reinterpret_cast<SetMessageFunction> (dlsym (library, setter)))
                set (quiet);
    }
} // namespace hv
