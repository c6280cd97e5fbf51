#include "SimpleDeviceManagerInputLevelMeter.h"

#include <cmath>

namespace hv
{
    SimpleDeviceManagerInputLevelMeter::SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& managerToUse)
        : manager (managerToUse)
        , inputLevelGetter (manager.getInputLevelGetter())
    {
        startTimerHz (20);
    }

    SimpleDeviceManagerInputLevelMeter::~SimpleDeviceManagerInputLevelMeter() = default;

    void SimpleDeviceManagerInputLevelMeter::timerCallback()
    {
        if (!isShowing())
        {
            level = 0.0f;
            return;
        }

        // The manager's level keeps the last block's when blocks stop coming: a device that is not
        // playing shows no signal.
        auto* device = manager.getCurrentAudioDevice();
        const auto running = device != nullptr && device->isPlaying();
        const auto newLevel = running ? (float)inputLevelGetter->getCurrentLevel() : 0.0f;
        if (std::abs (level - newLevel) > 0.005f)
        {
            level = newLevel;
            repaint();
        }
    }

    void SimpleDeviceManagerInputLevelMeter::paint (juce::Graphics& g)
    {
        // The cube root lifts quiet playing into view.
        getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), std::exp (std::log (level) / 3.0f));
    }
} // namespace hv
