#include "DravinDelayDSP.h"
#include "DravinDelayDSPImpl.h"

#include <algorithm>
#include <cmath>

namespace hv
{
    namespace
    {
        constexpr auto relaxed = std::memory_order_relaxed;

        bool isUsableFrequency (float hz) noexcept
        {
            return hz > 0.0f && std::isfinite (hz);
        }

        /** Stores 10^(dB/20), or 0 at -100 dB and below; NaN and gains beyond float are ignored. */
        void storeDecibels (std::atomic<float>& destination, float decibels) noexcept
        {
            if (std::isnan (decibels))
                return;

            const auto gain = decibels > -100.0f ? std::pow (10.0f, decibels / 20.0f) : 0.0f;
            if (std::isfinite (gain))
                destination.store (gain, relaxed);
        }

        void storeClamped (std::atomic<float>& destination, float value, float low, float high) noexcept
        {
            if (!std::isnan (value))
                destination.store (std::clamp (value, low, high), relaxed);
        }
    } // namespace

    DravinDelayDSP::DravinDelayDSP()
        : impl (std::make_unique<Impl>())
    {
    }

    DravinDelayDSP::~DravinDelayDSP() = default;

    void DravinDelayDSP::prepareToPlay (double sampleRate, int maximumBlockSize)
    {
        impl->prepareToPlay (sampleRate, maximumBlockSize);
    }

    void DravinDelayDSP::reset() noexcept
    {
        impl->reset();
    }

    void DravinDelayDSP::processStereo (float* left, float* right, int numSamples) noexcept
    {
        impl->processStereo (left, right, numSamples);
    }

    void DravinDelayDSP::processMono (float* samples, int numSamples) noexcept
    {
        impl->processMono (samples, numSamples);
    }

    //==============================================================================
    void DravinDelayDSP::setDelayTime (float milliseconds) noexcept
    {
        // 0, negative and infinite times are clamped by the delay mapping; NaN has no place to go.
        if (!std::isnan (milliseconds))
            impl->delayTimeMs.store (milliseconds, relaxed);
    }

    void DravinDelayDSP::setCutoff (float hz) noexcept
    {
        if (isUsableFrequency (hz))
            impl->cutoff.store (hz, relaxed);
    }

    void DravinDelayDSP::setStaticCutoff (float hz) noexcept
    {
        if (isUsableFrequency (hz))
            impl->staticCutoff.store (hz, relaxed);
    }

    void DravinDelayDSP::setHighPass (float hz) noexcept
    {
        if (isUsableFrequency (hz))
            impl->highPassHz.store (hz, relaxed);
    }

    void DravinDelayDSP::setWidth (float width) noexcept
    {
        storeClamped (impl->width, width, 0.0f, 1.0f);
    }

    void DravinDelayDSP::setFeedback (float feedback) noexcept
    {
        storeClamped (impl->feedback, feedback, -1.0f, 1.0f);
    }

    void DravinDelayDSP::setMix (float mix) noexcept
    {
        storeClamped (impl->mix, mix, 0.0f, 1.0f);
    }

    void DravinDelayDSP::setPingPong (bool shouldUsePingPong) noexcept
    {
        impl->pingPong.store (shouldUsePingPong, relaxed);
    }

    void DravinDelayDSP::setDryLevelDecibels (float decibels) noexcept
    {
        storeDecibels (impl->dryLevel, decibels);
    }

    void DravinDelayDSP::setWetLevelDecibels (float decibels) noexcept
    {
        storeDecibels (impl->wetLevel, decibels);
    }

    void DravinDelayDSP::setPingPongOffsetDecibels (float decibels) noexcept
    {
        storeDecibels (impl->pingPongOffset, decibels);
    }

    void DravinDelayDSP::setPingPongRightOffsetDecibels (float decibels) noexcept
    {
        storeDecibels (impl->pingPongRightOffset, decibels);
    }

    void DravinDelayDSP::setPan (float position) noexcept
    {
        if (std::isnan (position))
            return;

        const auto p = std::clamp (position, 0.0f, 1.0f);
        impl->panGain.store (1.0f / (std::sqrt (p) + std::sqrt (1.0f - p)), relaxed);
    }

    void DravinDelayDSP::setPanEnabled (bool shouldPan) noexcept
    {
        impl->panEnabled.store (shouldPan, relaxed);
    }

    void DravinDelayDSP::setTransitionTime (float seconds) noexcept
    {
        storeClamped (impl->transitionTime, seconds, 0.0f, 10.0f);
    }

    void DravinDelayDSP::setMonoOnly (bool shouldBeMonoOnly) noexcept
    {
        impl->monoOnly.store (shouldBeMonoOnly, relaxed);
    }

    void DravinDelayDSP::fadeOutAndClear() noexcept
    {
        impl->transitionDone.store (false, relaxed);
        impl->fadeOutRequested.store (true, relaxed);
    }

    bool DravinDelayDSP::isTransitionDone() const noexcept
    {
        return impl->transitionDone.load (relaxed);
    }
} // namespace hv
