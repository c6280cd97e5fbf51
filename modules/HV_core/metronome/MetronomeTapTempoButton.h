#pragma once

#include "MetronomeFonts.h"
#include "kit/FloatPrecisionTextButton.h"
#include "theme/MetronomeColors.h"

#include <memory>

namespace hv
{
    /** The metronome window's "TAP TEMPO" button: a rounded grey body that lightens under the mouse
        and when pressed. */
    class MetronomeTapTempoButton : public FloatPrecisionTextButton
    {
    public:
        MetronomeTapTempoButton()
            : FloatPrecisionTextButton ("tap tempo button")
        {
        }

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        std::shared_ptr<MetronomeColors> colours = MetronomeColors::getInstance();
        std::shared_ptr<MetronomeFonts> fonts = MetronomeFonts::getInstance();
    };
} // namespace hv
