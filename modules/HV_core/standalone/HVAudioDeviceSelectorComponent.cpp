/*
 * Defines just the destructor; the behaviour is inherited from HVDeviceSelector.
 */
#include "HVAudioDeviceSelectorComponent.h"

namespace hv
{
    HVAudioDeviceSelectorComponent::~HVAudioDeviceSelectorComponent() = default;
} // namespace hv
