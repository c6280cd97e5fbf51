#include "MonoturnAmpDSP.h"

#include "AmpClipper.h"
#include "dsp/LevelDetector.h"
#include "dsp/Resampler.h"
#include "dsp/SmoothedBufferValue.h"
#include "neural/ToneDialEngine.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace
{
    constexpr double modelRate = 96000.0;
    constexpr double gainRampSeconds = 0.1;
    constexpr double knobRampSeconds = 0.1;
    constexpr double silenceFadeSeconds = 0.005;
    constexpr float silenceThreshold = 1.1920929e-7f; // 2^-23
    constexpr float detectorAttackMs = 1.0f;
    constexpr float detectorReleaseMs = 5.0f;
    constexpr float highPassCutoff = 5.0f;
    constexpr float highPassDamping = 1.4142135f; // 1/Q with Q = 1/sqrt(2)

    float sanitised (float decibels, float previous) noexcept
    {
        if (std::isnan (decibels))
            return previous;

        return std::clamp (decibels, MonoturnAmpDSP::minimumDecibels, MonoturnAmpDSP::maximumDecibels);
    }

    /** The 5 Hz high-pass: a second-order state-variable filter in its trapezoidal form. */
    struct HighPass
    {
        void prepare (double sampleRate) noexcept
        {
            const auto g = std::tan (juce::MathConstants<float>::pi * highPassCutoff / (float)sampleRate);
            a1 = 1.0f / (g * (highPassDamping + g) + 1.0f);
            a2 = g * a1;
            a3 = g * a2;
            ak = (highPassDamping + g) * a1;
            reset();
        }

        void reset() noexcept { s1 = s2 = 0.0f; }

        void process (float* samples, int numSamples) noexcept
        {
            // Local states: the samples can't alias them, so they stay in registers.
            auto z1 = s1, z2 = s2;
            for (int i = 0; i < numSamples; ++i)
                samples[i] = tick (samples[i], z1, z2);
            s1 = z1;
            s2 = z2;
        }

        /** One sample through the filter with the states held by the caller. */
        float tick (float x, float& z1, float& z2) const noexcept
        {
            const auto w = x - z2;
            const auto y = a1 * w - ak * z1;
            const auto p = a1 * z1 + a2 * w;
            const auto q = z2 + a2 * z1 + a3 * w;
            z1 = 2.0f * p - z1;
            z2 = 2.0f * q - z2;
            return y;
        }

        float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f, ak = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;
    };
} // namespace

// Settings cross threads as single atomic values; none of them may take a lock.
static_assert (std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

//==============================================================================
class MonoturnAmpDSP::Impl
{
public:
    Impl()
    {
        detector.setParameters (detectorAttackMs, detectorReleaseMs);
        knobSmoother.setRampLength (knobRampSeconds);
        inputGain.setRampDurationSeconds (gainRampSeconds);
        outputGain.setRampDurationSeconds (gainRampSeconds);
    }

    void prepareToPlay (double sampleRate, int maximumBlockSize)
    {
        // Checked first so that what the resampler would refuse keeps the old preparation.
        if (!hv::Resampler::canPrepare (maximumBlockSize, sampleRate, modelRate))
        {
            juce::Logger::writeToLog ("MonoturnAmpDSP: ignoring sample rate " + juce::String (sampleRate)
                                      + " and block size " + juce::String (maximumBlockSize)
                                      + (prepared ? ", keeping the previous preparation" : ", staying silent"));
            return;
        }

        prepared = false;

        // Read afresh at every preparation; a document that fails leaves that model silent.
        engine.loadModels (fullModelName, lighterModelName, modelRate);

        // Room for N96 + 1 samples: a converted block can be one longer than the nominal maximum.
        const auto modelBlockCapacity = resampler.prepare (maximumBlockSize, sampleRate, modelRate);

        if (modelBlockCapacity <= 0)
            return;

        knobSmoother.prepare (modelRate, modelBlockCapacity);
        clipper.prepare (modelBlockCapacity);

        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32)std::max (1, maximumBlockSize), 1 };
        inputGain.prepare (spec);
        outputGain.prepare (spec);
        applyGainSettings();
        inputGain.reset();
        outputGain.reset();

        highPass.prepare (sampleRate);
        inputDcBlock.prepare (sampleRate);

        detector.prepare (spec);
        silenceGain.reset ((int)std::floor (silenceFadeSeconds * sampleRate));
        silenceGain.setCurrentAndTargetValue (1.0f);

        knobJumpPending.store (false);
        jumpToKnob();
        engine.setUsePerfModel (usePerfModel.load (std::memory_order_relaxed));
        engine.prepare (modelBlockCapacity, modelRate);

        firstBlock = true;
        prepared = true;
    }

    void reset()
    {
        knobSmoother.reset();
        engine.reset();
        resampler.reset();
        inputGain.reset();
        outputGain.reset();
        highPass.reset();
        inputDcBlock.reset();
        detector.reset();
        silenceGain.setCurrentAndTargetValue (0.0f);
        firstBlock = true;
    }

    void process (float* samples, int numSamples) noexcept
    {
        numSamples = std::max (0, numSamples);

        if (!prepared)
        {
            juce::FloatVectorOperations::clear (samples, numSamples);
            return;
        }

        juce::ScopedNoDenormals noDenormals;
        takeSettings();

        // Measured before any gain, so the gains can't make silence out of signal. The DC block below
        // runs in the same pass; its new state is kept only if the block turns out not to be idle.
        auto level = detector.getLevel();
        auto dc1 = inputDcBlock.s1, dc2 = inputDcBlock.s2;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            level = detector.nextLevel (level, x);
            samples[i] = inputDcBlock.tick (x, dc1, dc2);
        }
        detector.setLevel (level);

        if (numSamples > 0 && level >= silenceThreshold)
        {
            silenceGain.setCurrentAndTargetValue (1.0f);
        }
        else
        {
            silenceGain.setTargetValue (0.0f);

            // Idle: nothing below runs and every state stays as it is.
            if (!silenceGain.isSmoothing())
            {
                juce::FloatVectorOperations::clear (samples, numSamples);
                return;
            }
        }

        // The model never heard a constant during training and can ring on one (an interface's DC
        // offset, say): it gets the signal without DC, as the amplifier's coupling would give it.
        inputDcBlock.s1 = dc1;
        inputDcBlock.s2 = dc2;

        juce::dsp::AudioBlock<float> block (&samples, 1, (size_t)numSamples);
        inputGain.process (juce::dsp::ProcessContextReplacing<float> (block));

        resampler.process (block,
                           [this] (juce::dsp::AudioBlock<float>& modelBlock) { processAtModelRate (modelBlock); });

        highPass.process (samples, numSamples);

        if (silenceGain.isSmoothing())
            silenceGain.applyGain (samples, numSamples);

        outputGain.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    //==============================================================================
    void setKnob (bool updateNow, float newKnob) noexcept
    {
        if (std::isnan (newKnob))
            return;

        knob.store (std::clamp (newKnob, 0.0f, 1.0f), std::memory_order_relaxed);

        if (updateNow)
            knobJumpPending.store (true, std::memory_order_release);
    }

    void setInputOutputGainDecibels (float inputDb, float outputDb) noexcept
    {
        inputDecibels.store (sanitised (inputDb, inputDecibels.load()), std::memory_order_relaxed);
        outputDecibels.store (sanitised (outputDb, outputDecibels.load()), std::memory_order_relaxed);
    }

    void setClipperGains (float inputDb, float outputDb) noexcept
    {
        clipperInputDecibels.store (sanitised (inputDb, clipperInputDecibels.load()), std::memory_order_relaxed);
        clipperOutputDecibels.store (sanitised (outputDb, clipperOutputDecibels.load()), std::memory_order_relaxed);
    }

    //==============================================================================
    std::atomic<float> knob { 0.7f };
    std::atomic<bool> knobJumpPending { false };
    std::atomic<bool> usePerfModel { false };
    std::atomic<float> inputDecibels { 0.0f };
    std::atomic<float> outputDecibels { 0.0f };
    std::atomic<float> clipperInputDecibels { 0.0f };
    std::atomic<float> clipperOutputDecibels { 0.0f };

    juce::String fullModelName { "Vesper_Vovi_json" };
    juce::String lighterModelName { "Vesper_Vovi_perf_json" };

    bool prepared = false;
    bool firstBlock = true; // audio thread: nothing processed since prepareToPlay or reset
    std::atomic<std::uint64_t> numModelBlocks { 0 };

    hv::SmoothedBufferValue<float, juce::ValueSmoothingTypes::Linear> knobSmoother;
    ToneDialEngine<40, 32, 1> engine;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> silenceGain { 1.0f };

private:
    /** Takes over what other threads stored since the last block. In the first block after
        prepareToPlay or reset nothing has played yet, so the knob and the gains jump to their
        settings instead of ramping there. */
    void takeSettings() noexcept
    {
        engine.setUsePerfModel (usePerfModel.load (std::memory_order_relaxed));

        const auto jumpRequested = knobJumpPending.exchange (false, std::memory_order_acquire);
        const auto isFirstBlock = std::exchange (firstBlock, false);

        if (jumpRequested || isFirstBlock)
            jumpToKnob();

        applyGainSettings();

        if (isFirstBlock)
        {
            inputGain.reset();
            outputGain.reset();
        }
    }

    void jumpToKnob() noexcept
    {
        const auto k = knob.load (std::memory_order_relaxed);
        knobSmoother.reset (k);
        engine.setKnob (true, k);
    }

    void applyGainSettings() noexcept
    {
        inputGain.setGainLinear (
            juce::Decibels::decibelsToGain (inputDecibels.load (std::memory_order_relaxed), minimumDecibels));
        outputGain.setGainLinear (
            juce::Decibels::decibelsToGain (outputDecibels.load (std::memory_order_relaxed), minimumDecibels));

        const auto clipIn = clipperInputDecibels.load (std::memory_order_relaxed);
        const auto clipOut = clipperOutputDecibels.load (std::memory_order_relaxed);

        if (clipIn != appliedClipperInputDecibels || clipOut != appliedClipperOutputDecibels)
        {
            appliedClipperInputDecibels = clipIn;
            appliedClipperOutputDecibels = clipOut;
            clipper.setGains (juce::Decibels::decibelsToGain (clipIn, minimumDecibels),
                              juce::Decibels::decibelsToGain (clipOut, minimumDecibels));
        }
    }

    void processAtModelRate (juce::dsp::AudioBlock<float>& block) noexcept
    {
        auto* samples = block.getChannelPointer (0);
        const auto n = (int)block.getNumSamples();

        clipper.process (samples, n);

        // The knob reaches the model once per block; the model ramps its drive per sample.
        knobSmoother.process (knob.load (std::memory_order_relaxed), n);
        if (knobSmoother.isSmoothing())
            engine.setKnob (false, knobSmoother.getCurrentValue());

        engine.process (block);
        numModelBlocks.store (numModelBlocks.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    hv::Resampler resampler;
    AmpClipper clipper;
    float appliedClipperInputDecibels = 0.0f;
    float appliedClipperOutputDecibels = 0.0f;

    juce::dsp::Gain<float> inputGain;
    juce::dsp::Gain<float> outputGain;
    HighPass highPass;
    HighPass inputDcBlock;
    hv::LevelDetector<float> detector;
};

//==============================================================================
MonoturnAmpDSP::MonoturnAmpDSP()
    : impl (std::make_unique<Impl>())
{
}

MonoturnAmpDSP::~MonoturnAmpDSP() = default;

void MonoturnAmpDSP::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    impl->prepareToPlay (sampleRate, maximumBlockSize);
}

void MonoturnAmpDSP::reset()
{
    impl->reset();
}

void MonoturnAmpDSP::processAudioBlock (float* samples, int numSamples) noexcept
{
    impl->process (samples, numSamples);
}

void MonoturnAmpDSP::setKnob (bool updateNow, float newKnob) noexcept
{
    impl->setKnob (updateNow, newKnob);
}

float MonoturnAmpDSP::getKnob() const noexcept
{
    return impl->knob.load (std::memory_order_relaxed);
}

void MonoturnAmpDSP::setUsePerfModel (bool shouldUsePerfModel) noexcept
{
    impl->usePerfModel.store (shouldUsePerfModel, std::memory_order_relaxed);
}

bool MonoturnAmpDSP::getUsePerfModel() const noexcept
{
    return impl->usePerfModel.load (std::memory_order_relaxed);
}

void MonoturnAmpDSP::setInputOutputGainDecibels (float inputDecibels, float outputDecibels) noexcept
{
    impl->setInputOutputGainDecibels (inputDecibels, outputDecibels);
}

void MonoturnAmpDSP::setClipperGains (float inputDecibels, float outputDecibels) noexcept
{
    impl->setClipperGains (inputDecibels, outputDecibels);
}

float MonoturnAmpDSP::getInputDecibels() const noexcept
{
    return impl->inputDecibels.load (std::memory_order_relaxed);
}

float MonoturnAmpDSP::getOutputDecibels() const noexcept
{
    return impl->outputDecibels.load (std::memory_order_relaxed);
}

float MonoturnAmpDSP::getClipperInputDecibels() const noexcept
{
    return impl->clipperInputDecibels.load (std::memory_order_relaxed);
}

float MonoturnAmpDSP::getClipperOutputDecibels() const noexcept
{
    return impl->clipperOutputDecibels.load (std::memory_order_relaxed);
}

void MonoturnAmpDSP::setModelDocumentNames (const juce::String& fullModelName, const juce::String& lighterModelName)
{
    impl->fullModelName = fullModelName;
    impl->lighterModelName = lighterModelName;
}

bool MonoturnAmpDSP::isPrepared() const noexcept
{
    return impl->prepared;
}

std::uint64_t MonoturnAmpDSP::getNumModelBlocks() const noexcept
{
    return impl->numModelBlocks.load (std::memory_order_relaxed);
}

float MonoturnAmpDSP::getSmoothedKnob() const noexcept
{
    return impl->knobSmoother.getCurrentValue();
}

float MonoturnAmpDSP::getModelDrive() const noexcept
{
    return impl->engine.getSmoothedDrive();
}

bool MonoturnAmpDSP::isModelUsingPerfModel() const noexcept
{
    return impl->engine.isUsingPerfModel();
}

float MonoturnAmpDSP::getSilenceGain() const noexcept
{
    return impl->silenceGain.getCurrentValue();
}
