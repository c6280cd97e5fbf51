#pragma once

#include "TunerComponent.h"
#include "kit/PopupWrapper.h"

namespace hv
{
    /** The tuner's popup: the tuner panel along its full width with the close button straddling the
        top-right corner. No panel is painted around the content. */
    class TunerPopupWindow : public PopupWrapper
    {
    public:
        explicit TunerPopupWindow (juce::AudioProcessorValueTreeState& parameters);

        TunerComponent* tunerComponent = nullptr;
    };
} // namespace hv
