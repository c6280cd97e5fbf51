#pragma once

#include "MonoturnImageToggleButton.h"
#include "theme/TonedialColors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace hv
{
    class DravinDelayProcessor;

    /** The delay's tempo lamp: dark while "Delay-On" is off, otherwise flashing once per delay period
        (lit for one half, glowing dimly for the other) and glowing brighter at very short times.

        It follows the delay module's change messages and the "Delay-On" parameter. Built without the
        module or the parameter it stays dark and listens to nothing. The lamp never outlives either:
        the processor owns both. */
    class DelayLed : public MonoturnImageToggleButton<TonedialColors>,
                     public juce::Timer,
                     public juce::AudioProcessorParameter::Listener,
                     public juce::ChangeListener,
                     private juce::AsyncUpdater
    {
    public:
        DelayLed (DravinDelayProcessor* delay, juce::RangedAudioParameter* delayOnParameter);
        ~DelayLed() override;

        /** Stops the lamp dark while the delay is off, else (re)starts the blink at the half period. */
        void updateTimer();

        /** Half a delay period in ms: the time, or in sync the note value at the module's tempo. */
        double getHalfPeriodMilliseconds() const noexcept;

        /** The opacity of the lit image between flashes for a half period. */
        float getGlowAlpha (double halfPeriodMs) const noexcept;

        /** The half period for the given settings; a tempo that is no tempo counts as 120 BPM and a
            note index outside the table as a zero period. */
        static double halfPeriodMilliseconds (bool sync, int noteIndex, double bpm, double timeMs) noexcept;

        /** The blink never runs faster than this; at such rates the glow is already full. */
        static constexpr int shortestIntervalMs = 16;

        void timerCallback() override;
        void changeListenerCallback (juce::ChangeBroadcaster* source) override;
        /** May come on any thread (host automation): off the message thread the update is posted. */
        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int, bool) override {}
        void paintButton (juce::Graphics& g, bool, bool) override;

        DravinDelayProcessor* const delayProcessor;
        juce::RangedAudioParameter* const delayOnParameter;
        std::atomic<bool> lit { false };
        float fastBlinkThresholdMs = 80.0f;
        float maxAlpha = 1.0f;
        float glowAlpha = 0.4f;

        /** Draws a copy of the image, its alpha multiplied by alpha, into the rectangle (top, centred). */
        std::function<void (juce::Graphics&, juce::Image&, juce::Rectangle<float>, float)> drawNormalWithAlpha;
        /** Draws a copy of the image, its alpha multiplied by alpha, at the origin without scaling. */
        std::function<void (juce::Graphics&, juce::Image&, float)> simpleDrawResampledWithAlpha;

    private:
        /** Both pointers and every delay parameter the lamp reads are there. */
        bool isConnected() const noexcept;
        bool isDelayOn() const noexcept;
        void handleAsyncUpdate() override { updateTimer(); }

        const bool connected;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayLed)
    };
} // namespace hv
