#include "StandaloneDeviceTypes.h"

#include "DummyAudioIODeviceType.h"

#include <cstdlib>

namespace hv
{
    bool dummyAudioRequested()
    {
        const auto* value = std::getenv (dummyAudioVariable);
        return value != nullptr && juce::String (value).trim() == "1";
    }

    std::unique_ptr<juce::AudioIODeviceType> createRequestedDummyDeviceType()
    {
        if (!dummyAudioRequested())
            return nullptr;

        return std::make_unique<DummyAudioIODeviceType>();
    }
} // namespace hv
