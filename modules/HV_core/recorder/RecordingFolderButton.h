#pragma once

#include "kit/SVGToggleButton.h"

namespace hv
{
    /** The button that opens the recordings folder. After a save its owner sets flashOn and starts the
        timer at 4 Hz: the icon is lit at 0, 0.5, 1.0 and 1.5 s for a quarter second each and ends dark
        at 1.75 s, when the timer stops itself. */
    class RecordingFolderButton : public SVGToggleButton, public juce::Timer
    {
    public:
        RecordingFolderButton();

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
        void timerCallback() override;

        /** Lights the icon and starts the flashes. */
        void startFlashing();

        bool flashOn = false;
        int flashCount = 0;
        int flashLimit = 6;
    };
} // namespace hv
