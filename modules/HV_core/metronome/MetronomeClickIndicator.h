#pragma once

#include "MetronomeFonts.h"
#include "kit/FloatPrecisionTextButton.h"
#include "theme/MetronomeColors.h"

#include <memory>

namespace hv
{
    /** One beat dot of the metronome window: a small ring; an accented dot adds an accent sign above
        and an outer ring; the sounding beat fills its middle. Its owner sets isLit and isAccented and
        repaints it; the dot never changes them itself. */
    class MetronomeClickIndicator : public FloatPrecisionTextButton
    {
    public:
        explicit MetronomeClickIndicator (bool startsAccented)
            : isAccented (startsAccented)
        {
        }

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        std::shared_ptr<MetronomeColors> colours = MetronomeColors::getInstance();
        std::shared_ptr<MetronomeFonts> fonts = MetronomeFonts::getInstance();
        bool isLit = false;
        bool isAccented;
    };
} // namespace hv
