#include "DravinDelayDSPImpl.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>

namespace hv
{
    namespace
    {
        constexpr auto relaxed = std::memory_order_relaxed;
        constexpr float halfPi = 1.5707964f;
    } // namespace

    DravinDelayDSP::Impl::Impl()
    {
        // Milliseconds to samples, held to what the line can do; NaN stays NaN so the smoother
        // refuses it.
        delayTimeSmoother.mappingFunction = [this] (float ms)
        {
            if (std::isnan (ms))
                return ms;

            const auto& line = lines[0];
            return (float)std::clamp (
                (double)ms * 0.001 * (double)sampleRate, line.getMinimumDelay(), line.getMaximumDelay());
        };
    }

    void DravinDelayDSP::Impl::prepareToPlay (double newSampleRate, int maximumBlockSize)
    {
        jassert (newSampleRate > 0.0 && std::isfinite (newSampleRate));
        if (!(newSampleRate > 0.0) || !std::isfinite (newSampleRate))
            newSampleRate = 48000.0;

        numChannels = monoOnly.load (relaxed) ? 1 : 2;
        sampleRate = (float)newSampleRate;
        maxBlockSize = std::max (1, maximumBlockSize);

        for (int c = 0; c < numChannels; ++c)
            lines[(size_t)c].prepare (newSampleRate);

        // The lines keep their cut-offs through prepare and reset.
        setBucketBrigadeFilterFrequencies();

        for (auto* filter : { &movingLowPass, &highPass, &staticLowPass })
            filter->reset();

        const std::pair<LinearValue*, double> linearRamps[] = {
            { &feedbackSmoother, 0.02 },
            { &widthSmoother, 0.02 },
            { &transitionSmoother, (double)transitionTime.load (relaxed) },
            { &panSmoother, 0.02 },
        };

        for (auto* smoother : { &delayTimeSmoother, &cutoffSmoother })
            smoother->prepare (newSampleRate, maxBlockSize);

        delayTimeSmoother.setRampLength (0.08);
        cutoffSmoother.setRampLength (0.02);

        for (auto& [smoother, seconds] : linearRamps)
        {
            smoother->prepare (newSampleRate, maxBlockSize);
            smoother->setRampLength (seconds);
        }

        dryBuffer.assign ((size_t)(numChannels * maxBlockSize), 0.0f);

        for (auto* gain : { &dryGain, &wetGain })
        {
            gain->prepare (newSampleRate, maxBlockSize);
            gain->setRampLength (0.05);
            gain->reset (gain->getTargetValue());
        }

        // No road fade carries over: the requested road plays from the first block.
        activePingPong = pingPong.load (relaxed);
        transitionTarget = 1.0f;
        transitionDone.store (true, relaxed);
        fadeOutRequested.store (false, relaxed);
        firstBlock = true;
    }

    void DravinDelayDSP::Impl::reset() noexcept
    {
        clearLinesAndFilters();

        delayTimeSmoother.reset();
        cutoffSmoother.reset();
        feedbackSmoother.reset();
        widthSmoother.reset();
        transitionSmoother.reset();
        panSmoother.reset();

        dryGain.reset (dryGain.getTargetValue());
        wetGain.reset (wetGain.getTargetValue());
    }

    //==============================================================================
    DravinDelayDSP::Impl::Settings DravinDelayDSP::Impl::readSettings() const noexcept
    {
        return { delayTimeMs.load (relaxed),
                 cutoff.load (relaxed),
                 staticCutoff.load (relaxed),
                 highPassHz.load (relaxed),
                 width.load (relaxed),
                 feedback.load (relaxed),
                 mix.load (relaxed),
                 dryLevel.load (relaxed),
                 wetLevel.load (relaxed),
                 pingPongOffset.load (relaxed),
                 pingPongRightOffset.load (relaxed),
                 panGain.load (relaxed),
                 pingPong.load (relaxed),
                 panEnabled.load (relaxed) };
    }

    void DravinDelayDSP::Impl::processStereo (float* left, float* right, int numSamples) noexcept
    {
        juce::ScopedNoDenormals noDenormals;

        if (numChannels == 0 || left == nullptr || right == nullptr)
            return;

        if (numChannels < 2)
        {
            jassertfalse; // prepared for one channel
            processMono (left, numSamples);
            std::copy (left, left + std::max (0, numSamples), right);
            return;
        }

        for (int start = 0; start < numSamples; start += maxBlockSize)
            processStereoBlock (
                left + start, right + start, std::min (maxBlockSize, numSamples - start), readSettings());
    }

    void DravinDelayDSP::Impl::processMono (float* samples, int numSamples) noexcept
    {
        juce::ScopedNoDenormals noDenormals;

        if (numChannels == 0 || samples == nullptr)
            return;

        for (int start = 0; start < numSamples; start += maxBlockSize)
            processMonoBlock (samples + start, std::min (maxBlockSize, numSamples - start), readSettings());
    }

    //==============================================================================
    void
    DravinDelayDSP::Impl::processStereoBlock (float* left, float* right, int numSamples, const Settings& s) noexcept
    {
        std::copy (left, left + numSamples, dryBuffer.data());
        std::copy (right, right + numSamples, dryBuffer.data() + maxBlockSize);

        if (firstBlock)
            startOnTheRequestedRoad (s);

        if (fadeOutRequested.exchange (false, relaxed))
        {
            transitionTarget = 0.0f;
            transitionDone.store (false, relaxed);
        }

        if (s.pingPong != activePingPong && transitionTarget == 1.0f)
        {
            transitionTarget = 0.0f;
            transitionDone.store (false, relaxed);
        }

        if (firstBlock)
        {
            delayTimeSmoother.reset (s.delayTimeMs);
            cutoffSmoother.reset (s.cutoff);
            feedbackSmoother.reset (s.feedback);
            widthSmoother.reset (s.width);
            transitionSmoother.reset (transitionTarget);
            panSmoother.reset (s.panGain);
            movingLowPass.setLowPass (cutoffSmoother.getCurrentValue(), sampleRate);
            movingLowPass.reset();
        }

        delayTimeSmoother.process (s.delayTimeMs, numSamples);
        cutoffSmoother.process (s.cutoff, numSamples);
        feedbackSmoother.process (s.feedback, numSamples);
        widthSmoother.process (s.width, numSamples);
        transitionSmoother.process (transitionTarget, numSamples);
        panSmoother.process (s.panGain, numSamples);

        if (!transitionDone.load (relaxed))
        {
            const auto* ramp = transitionSmoother.getSmoothedBuffer();
            for (int i = 0; i < numSamples; ++i)
            {
                left[i] *= ramp[i];
                right[i] *= ramp[i];
            }
        }

        if (!cutoffSmoother.isSmoothing())
            designLoopFilters (s, true);

        if (activePingPong)
            processPingPongRoad (left, right, numSamples, s);
        else
            processStereoRoad (left, right, numSamples);

        // The fade-out has reached silence: empty everything and let the requested road fade in.
        if (transitionSmoother.getCurrentValue() == 0.0f)
        {
            clearLinesAndFilters();
            activePingPong = s.pingPong;
            transitionTarget = 1.0f;
        }

        if (!transitionDone.load (relaxed) && transitionSmoother.getCurrentValue() == 1.0f)
            transitionDone.store (true, relaxed);

        float* const channels[] = { left, right };
        applyGains (channels, 2, numSamples, s);
        firstBlock = false;
    }

    void DravinDelayDSP::Impl::processMonoBlock (float* samples, int numSamples, const Settings& s) noexcept
    {
        std::copy (samples, samples + numSamples, dryBuffer.data());

        if (firstBlock)
        {
            startOnTheRequestedRoad (s);
            delayTimeSmoother.reset (s.delayTimeMs);
            cutoffSmoother.reset (s.cutoff);
            feedbackSmoother.reset (s.feedback);
            transitionSmoother.reset (transitionTarget);
            movingLowPass.setLowPass (cutoffSmoother.getCurrentValue(), sampleRate);
            movingLowPass.reset();
        }

        // The transition runs but is not applied: one channel has only one road.
        delayTimeSmoother.process (s.delayTimeMs, numSamples);
        cutoffSmoother.process (s.cutoff, numSamples);
        feedbackSmoother.process (s.feedback, numSamples);
        transitionSmoother.process (transitionTarget, numSamples);

        const bool cutoffMoving = cutoffSmoother.isSmoothing();
        if (!cutoffMoving)
            designLoopFilters (s, false);

        const auto* delay = delayTimeSmoother.getSmoothedBuffer();
        const auto* gain = feedbackSmoother.getSmoothedBuffer();
        auto& line = lines[0];

        for (int i = 0; i < numSamples; ++i)
        {
            line.setDelay (delay[i]);
            if (cutoffMoving)
                updateMovingLowPass (i);

            const auto y = highPass.processSample (movingLowPass.processSample (readLine (0), 0), 0);
            line.pushSample (gain[i] * y + samples[i]);
            samples[i] = y;
        }

        float* const channels[] = { samples };
        applyGains (channels, 1, numSamples, s);
        firstBlock = false;
    }

    //==============================================================================
    void DravinDelayDSP::Impl::processStereoRoad (float* left, float* right, int numSamples) noexcept
    {
        const auto* delay = delayTimeSmoother.getSmoothedBuffer();
        const auto* gain = feedbackSmoother.getSmoothedBuffer();
        const bool cutoffMoving = cutoffSmoother.isSmoothing();

        for (int i = 0; i < numSamples; ++i)
        {
            lines[0].setDelay (delay[i]);
            lines[1].setDelay (delay[i]);
            if (cutoffMoving)
                updateMovingLowPass (i);

            // Both lines are read before either is written.
            const auto [outL, outR] = readLines();
            const auto yL = movingLowPass.processSample (outL, 0);
            const auto yR = movingLowPass.processSample (outR, 1);
            const auto hL = highPass.processSample (yL, 0);
            const auto hR = highPass.processSample (yR, 1);

            lines[0].pushSample (hL * gain[i] + left[i]);
            lines[1].pushSample (hR * gain[i] + right[i]);

            left[i] = staticLowPass.processSample (hL, 0);
            right[i] = staticLowPass.processSample (hR, 1);
        }
    }

    void
    DravinDelayDSP::Impl::processPingPongRoad (float* left, float* right, int numSamples, const Settings& s) noexcept
    {
        const auto* delay = delayTimeSmoother.getSmoothedBuffer();
        const auto* gain = feedbackSmoother.getSmoothedBuffer();
        const auto* spread = widthSmoother.getSmoothedBuffer();
        const auto* pan = panSmoother.getSmoothedBuffer();
        const bool cutoffMoving = cutoffSmoother.isSmoothing();
        const auto p = s.pingPongOffset;
        const auto q = s.pingPongRightOffset;

        for (int i = 0; i < numSamples; ++i)
        {
            lines[0].setDelay (delay[i]);
            lines[1].setDelay (delay[i]);
            if (cutoffMoving)
                updateMovingLowPass (i);

            const auto [out0, out1] = readLines();
            const auto e = highPass.processSample (movingLowPass.processSample (out0, 0), 0);
            const auto f = highPass.processSample (movingLowPass.processSample (out1, 1), 1);

            auto g = left[i] + right[i];
            if (s.panEnabled)
                g *= pan[i];

            // The input enters line 0, line 0's echoes pass to line 1, line 1's return to line 0.
            lines[0].pushSample (gain[i] * f + g);
            lines[1].pushSample (e);

            const auto m = 0.5f + 0.5f * spread[i];
            left[i] = staticLowPass.processSample (p * (m * e + (1.0f - m) * q * f), 0);
            right[i] = staticLowPass.processSample (p * ((1.0f - m) * e + m * q * f), 1);
        }
    }

    void DravinDelayDSP::Impl::startOnTheRequestedRoad (const Settings& s) noexcept
    {
        // Nothing has played since preparing and the lines are empty: a road changed or a clear
        // asked for meanwhile needs no fade.
        fadeOutRequested.store (false, relaxed);
        activePingPong = s.pingPong;
        transitionTarget = 1.0f;
        transitionDone.store (true, relaxed);
    }

    //==============================================================================
    void DravinDelayDSP::Impl::setBucketBrigadeFilterFrequencies() noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            lines[(size_t)c].setInputFilterFrequency (inputFilterHz);

        for (int c = 0; c < numChannels; ++c)
            lines[(size_t)c].setOutputFilterFrequency (outputFilterHz);
    }

    void DravinDelayDSP::Impl::designLoopFilters (const Settings& s, bool withStaticLowPass) noexcept
    {
        movingLowPass.setLowPass (cutoffSmoother.getCurrentValue(), sampleRate);
        highPass.setHighPass (s.highPassHz, sampleRate);

        if (withStaticLowPass)
            staticLowPass.setLowPass (s.staticCutoff, sampleRate);
    }

    void DravinDelayDSP::Impl::updateMovingLowPass (int sample) noexcept
    {
        movingLowPass.setLowPass (cutoffSmoother.getSmoothedBuffer()[sample], sampleRate);
    }

    void DravinDelayDSP::Impl::clearLinesAndFilters() noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            lines[(size_t)c].reset();

        movingLowPass.reset();
        highPass.reset();
        staticLowPass.reset();
    }

    void DravinDelayDSP::Impl::applyGains (float* const* channels,
                                           int numChannelsToMix,
                                           int numSamples,
                                           const Settings& s) noexcept
    {
        dryGain.process (std::sqrt (1.0f - s.mix * s.mix) * s.dryLevel, numSamples);
        wetGain.process (std::sin (s.mix * halfPi) * s.wetLevel, numSamples);

        // Outside a ramp the buffers hold the current value throughout.
        const auto* dry = dryGain.getSmoothedBuffer();
        const auto* wet = wetGain.getSmoothedBuffer();

        for (int c = 0; c < numChannelsToMix; ++c)
        {
            auto* out = channels[c];
            const auto* in = dryBuffer.data() + (size_t)c * (size_t)maxBlockSize;

            for (int i = 0; i < numSamples; ++i)
                out[i] = out[i] * wet[i] + in[i] * dry[i];
        }
    }

    float DravinDelayDSP::Impl::readLine (int channel) noexcept
    {
        return std::tanh (0.75f * lines[(size_t)channel].popSample());
    }

    std::pair<float, float> DravinDelayDSP::Impl::readLines() noexcept
    {
        // One vector tanh for both lines costs about what one scalar tanh does. Built and taken
        // apart in registers: a trip through memory would stall on the store.
        using Pair = xsimd::batch<float, xsimd::sse2>;
        const auto [first, second] = Line::popSamples (lines[0], lines[1]);
        const __m128 saturated = xsimd::tanh (Pair (_mm_setr_ps (first, second, 0.0f, 0.0f)) * 0.75f);
        return { _mm_cvtss_f32 (saturated), _mm_cvtss_f32 (_mm_shuffle_ps (saturated, saturated, 1)) };
    }
} // namespace hv
