#pragma once

#include "DravinDelayDSP.h"
#include "FirstOrderFilter.h"
#include "dsp/SmoothedBufferValue.h"
#include "dsp/bbd/BBDDelayLine.h"

#include <array>
#include <atomic>
#include <utility>
#include <vector>

namespace hv
{
    /** The state and processing behind DravinDelayDSP.

        Settings arrive as atomics from any thread; the audio thread copies them once per block into
        a Settings snapshot, so a block never mixes old and new values.
    */
    class DravinDelayDSP::Impl
    {
    public:
        using Line = BBDDelayLine<65536>;
        using LinearValue = SmoothedBufferValue<float, juce::ValueSmoothingTypes::Linear>;
        using MultiplicativeValue = SmoothedBufferValue<float, juce::ValueSmoothingTypes::Multiplicative>;

        static constexpr int maxChannels = 2;
        static constexpr float inputFilterHz = 9000.0f;
        static constexpr float outputFilterHz = 9500.0f;

        Impl();

        void prepareToPlay (double sampleRate, int maximumBlockSize);
        void reset() noexcept;
        void processStereo (float* left, float* right, int numSamples) noexcept;
        void processMono (float* samples, int numSamples) noexcept;

        //==============================================================================
        // Written by the setters from any thread.
        std::atomic<float> delayTimeMs { 100.0f };
        std::atomic<float> cutoff { 5000.0f };
        std::atomic<float> staticCutoff { 3000.0f };
        std::atomic<float> highPassHz { 100.0f };
        std::atomic<float> width { 0.3f };
        std::atomic<float> feedback { 0.0f };
        std::atomic<float> mix { 0.0f };
        std::atomic<bool> pingPong { false };
        std::atomic<float> dryLevel { 1.0f };
        std::atomic<float> wetLevel { 1.0f };
        std::atomic<float> pingPongOffset { 1.0f };
        std::atomic<float> pingPongRightOffset { 1.0f };
        std::atomic<float> transitionTime { 0.05f };
        std::atomic<bool> monoOnly { false };
        std::atomic<bool> panEnabled { false };
        std::atomic<float> panGain { 1.0f };

        std::atomic<bool> fadeOutRequested { false };
        std::atomic<bool> transitionDone { true };

    private:
        struct Settings
        {
            float delayTimeMs, cutoff, staticCutoff, highPassHz, width, feedback, mix;
            float dryLevel, wetLevel, pingPongOffset, pingPongRightOffset, panGain;
            bool pingPong, panEnabled;
        };

        Settings readSettings() const noexcept;

        void processStereoBlock (float* left, float* right, int numSamples, const Settings&) noexcept;
        void processMonoBlock (float* samples, int numSamples, const Settings&) noexcept;

        void processStereoRoad (float* left, float* right, int numSamples) noexcept;
        void processPingPongRoad (float* left, float* right, int numSamples, const Settings&) noexcept;

        void startOnTheRequestedRoad (const Settings&) noexcept;
        void setBucketBrigadeFilterFrequencies() noexcept;
        void designLoopFilters (const Settings&, bool withStaticLowPass) noexcept;
        void updateMovingLowPass (int sample) noexcept;
        void clearLinesAndFilters() noexcept;
        void applyGains (float* const* channels, int numChannelsToMix, int numSamples, const Settings&) noexcept;

        /** A line's output through tanh (0.75 x). */
        float readLine (int channel) noexcept;
        /** Both lines' outputs, line 0 first. */
        std::pair<float, float> readLines() noexcept;

        //==============================================================================
        std::array<Line, maxChannels> lines;
        int numChannels = 0;
        int maxBlockSize = 0;
        float sampleRate = 48000.0f;

        MultiplicativeValue delayTimeSmoother, cutoffSmoother;
        LinearValue feedbackSmoother, widthSmoother, transitionSmoother, panSmoother;
        LinearValue dryGain, wetGain;

        FirstOrderFilter movingLowPass, highPass, staticLowPass;

        std::vector<float> dryBuffer;

        bool activePingPong = false;
        float transitionTarget = 1.0f;
        bool firstBlock = true;
    };
} // namespace hv
