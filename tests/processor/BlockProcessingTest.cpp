// Block processing end to end, with the amplifier and cabinet stages passing their input through.
#include "ProcessorTestHelpers.h"
#include "support/TestHelpers.h"

#include <cmath>
#include <vector>

using namespace testing_support;

namespace
{
    constexpr float monoSum = 0.5011872f; // -6 dB per side before a stereo input is summed

    struct Rig
    {
        Rig (int inputs, int outputs, bool monoInputMode, double rate = 44100.0, int blockSize = 441)
        {
            setLayout (processor, inputs, outputs);
            setMonoInputMode (processor, monoInputMode);
            setParameter (processor, "Gate-Enable", 0.0f);
            bypassTheSoundingModules (processor);
            processor.prepareToPlay (rate, blockSize);
        }

        /** Runs one block whose input channel ch, sample i is f (ch, i); returns the host buffer. */
        template <typename Signal>
        juce::AudioBuffer<float>& run (int numSamples, Signal&& f)
        {
            const auto channels =
                juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
            buffer.setSize (channels, numSamples, false, false, true);
            buffer.clear();
            for (int ch = 0; ch < processor.getTotalNumInputChannels(); ++ch)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (ch, i, f (ch, i));

            processor.processBlock (buffer, midi);
            return buffer;
        }

        ToneDialProcessor processor;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };

    const auto constant = [] (float value) { return [value] (int, int) { return value; }; };

    struct FixedPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return position; }
        juce::Optional<PositionInfo> position;
    };
} // namespace

TEST (BlockProcessing, LatencyFollowsTheSampleRate)
{
    struct Case
    {
        double rate;
        int latency;
    };
    const Case cases[] = { { 44100.0, 3 },   { 48000.0, 3 },   { 44100.00005, 3 }, { 88200.0, 0 }, { 96000.0, 0 },
                           { 176400.0, 13 }, { 192000.0, 13 }, { 32000.0, 0 },     { 44101.0, 0 } };

    ToneDialProcessor processor;
    for (auto& c : cases)
    {
        processor.prepareToPlay (c.rate, 256);
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.rate;
        EXPECT_EQ (processor.getLatencyForSampleRate(), c.latency) << c.rate;
    }
}

TEST (BlockProcessing, StereoInputInMonoInputModeIsSummedAtMinusSixDecibels)
{
    Rig rig (2, 2, true);
    auto& out = rig.run (64, constant (1.0f));

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_FLOAT_EQ (out.getSample (ch, i), 2.0f * monoSum * panCentreGain)
                << ch << ", " << i; // 1.0023744 in the chain
}

TEST (BlockProcessing, ChannelKindsCopyInAndOut)
{
    struct Case
    {
        int inputs, outputs;
        bool mono;
        float expectedLeft, expectedRight; // for inputs L = 0.25, R = 0.5
    };
    const Case cases[] = {
        { 2, 2, false, 0.25f, 0.5f }, // Stereo: independent channels
        { 2,
          2,
          true,
          0.75f * monoSum * panCentreGain,
          0.75f * monoSum * panCentreGain },                          // Mono to Stereo from two inputs
        { 1, 2, true, 0.25f * panCentreGain, 0.25f * panCentreGain }, // one input spread to both outputs
        { 1, 1, true, 0.25f, 0.0f },                                  // Mono
        { 2, 1, false, 0.25f, 0.0f }, // Stereo chain into one output: the chain is one channel wide
    };

    for (auto& c : cases)
    {
        Rig rig (c.inputs, c.outputs, c.mono);
        auto& out = rig.run (100, [] (int ch, int) { return ch == 0 ? 0.25f : 0.5f; });
        EXPECT_FLOAT_EQ (out.getSample (0, 99), c.expectedLeft) << c.inputs << "/" << c.outputs << " mono " << c.mono;
        if (c.outputs > 1)
        {
            EXPECT_FLOAT_EQ (out.getSample (1, 99), c.expectedRight) << c.inputs << "/" << c.outputs;
        }
    }
}

TEST (BlockProcessing, PowerCrossfadeThenDelayedInputThenFadeBackIn)
{
    // At -6 dB input gain the processed signal differs from the untouched one, so the fade shows.
    Rig rig (2, 2, false);
    setParameter (rig.processor, "Input-Volume", -6.0f);
    rig.processor.prepareToPlay (44100.0, 441);
    const float g = std::pow (10.0f, -6.0f / 20.0f);
    const auto ramp = [] (int block)
    { return [block] (int, int i) { return (float)((block * 441 + i) % 997) / 997.0f; }; };

    auto& first = rig.run (441, ramp (0));
    EXPECT_NEAR (first.getSample (0, 100), g * ramp (0) (0, 100), 1.0e-6f);

    setParameter (rig.processor, "Bypass", 0.0f);
    constexpr int fade = 8820; // floor (0.2 * 44100)
    int k = 0;
    for (int block = 1; block <= fade / 441; ++block)
    {
        auto& out = rig.run (441, ramp (block));
        for (int i = 0; i < 441; ++i, ++k)
        {
            const auto x = ramp (block) (0, i);
            const auto dry = (float)(k + 1) / fade;
            ASSERT_NEAR (out.getSample (0, i), dry * x + (1.0f - dry) * g * x, 5.0e-5f) << "fade sample " << k;
        }
    }
    EXPECT_EQ (rig.processor.powerWetRamp.getCurrentValue(), 0.0f);

    // Bypassed: the untouched input, delayed by the reported latency.
    const int latency = rig.processor.getLatencySamples();
    ASSERT_EQ (latency, 3);
    const int bypassStart = fade / 441 + 1;
    for (int block = bypassStart; block < bypassStart + 2; ++block)
    {
        auto& out = rig.run (441, ramp (block));
        for (int i = 0; i < 441; ++i)
        {
            // The delay line only runs while bypassed, so it starts out empty.
            const auto expected = i >= latency
                                      ? ramp (block) (0, i - latency)
                                      : (block == bypassStart ? 0.0f : ramp (block - 1) (0, 441 - latency + i));
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_FLOAT_EQ (out.getSample (ch, i), expected) << "block " << block << " sample " << i;
        }
    }

    // Power on: the processed signal fades in over the same length, from the chain run at once.
    setParameter (rig.processor, "Bypass", 1.0f);
    k = 0;
    for (int block = 0; block < fade / 441; ++block)
    {
        auto& out = rig.run (441, constant (0.5f));
        for (int i = 0; i < 441; ++i, ++k)
        {
            const auto wet = (float)(k + 1) / fade;
            ASSERT_NEAR (out.getSample (1, i), (1.0f - wet) * 0.5f + wet * g * 0.5f, 5.0e-5f) << "fade-in sample " << k;
        }
    }
    auto& after = rig.run (441, constant (0.5f));
    EXPECT_FLOAT_EQ (after.getSample (0, 0), g * 0.5f);
}

TEST (BlockProcessing, OneInputTwoOutputsWhenBypassed)
{
    Rig rig (1, 2, true);
    const auto ramp = [] (int, int i) { return 0.001f * (float)(i + 1); };

    // Switched off once playing: the first block after preparing would take it at once.
    rig.run (441, ramp);
    setParameter (rig.processor, "Bypass", 0.0f);

    // During the fade the untouched part reaches only the first output (the second was cleared).
    auto& fading = rig.run (441, ramp);
    const auto dry = 1.0f / 8820.0f;
    EXPECT_NEAR (fading.getSample (0, 0), dry * 0.001f + (1.0f - dry) * 0.001f * panCentreGain, 1.0e-7f);
    EXPECT_NEAR (fading.getSample (1, 0), (1.0f - dry) * 0.001f * panCentreGain, 1.0e-7f);

    for (int block = 1; block < 21; ++block)
        rig.run (441, ramp);

    auto& bypassed = rig.run (441, ramp);
    for (int i = 3; i < 441; ++i)
    {
        ASSERT_FLOAT_EQ (bypassed.getSample (0, i), ramp (0, i - 3)) << i;
        ASSERT_FLOAT_EQ (bypassed.getSample (1, i), ramp (0, i - 3)) << i;
    }

    // The host's own bypass takes the same road.
    juce::AudioBuffer<float> hostBypassed (2, 441);
    hostBypassed.clear();
    for (int i = 0; i < 441; ++i)
        hostBypassed.setSample (0, i, ramp (0, i));
    rig.processor.processBlockBypassed (hostBypassed, rig.midi);
    EXPECT_FLOAT_EQ (hostBypassed.getSample (0, 10), ramp (0, 7));
    EXPECT_FLOAT_EQ (hostBypassed.getSample (1, 10), ramp (0, 7));
}

TEST (BlockProcessing, InputGainRampsAcrossTheNextBlockAndSilencesAtMinus100)
{
    Rig rig (2, 2, false);
    rig.run (100, constant (0.5f));

    setParameter (rig.processor, "Input-Volume", -6.0f);
    auto& ramped = rig.run (100, constant (0.5f));
    const float g = std::pow (10.0f, -0.3f);
    EXPECT_FLOAT_EQ (ramped.getSample (0, 0), 0.5f);
    EXPECT_NEAR (ramped.getSample (0, 50), 0.5f * (1.0f + (g - 1.0f) * 0.5f), 1.0e-6f);
    EXPECT_NEAR (ramped.getSample (1, 99), 0.5f * (1.0f + (g - 1.0f) * 0.99f), 1.0e-6f);

    auto& steady = rig.run (100, constant (0.5f));
    EXPECT_NEAR (steady.getSample (0, 0), 0.5f * g, 1.0e-6f);

    // The range stops at -24 dB; the conversion itself treats -100 dB and below as silence.
    rig.processor.inputVolumeParam->store (-100.0f);
    rig.run (100, constant (0.5f));
    auto& silent = rig.run (100, constant (0.5f));
    EXPECT_EQ (silent.getMagnitude (0, 0, 100), 0.0f);
    EXPECT_EQ (silent.getMagnitude (1, 0, 100), 0.0f);
}

TEST (BlockProcessing, OutputGainRamps)
{
    Rig rig (1, 1, true);
    rig.run (100, constant (0.5f));

    setParameter (rig.processor, "Output-Volume", 6.0f);
    auto& ramped = rig.run (100, constant (0.5f));
    EXPECT_FLOAT_EQ (ramped.getSample (0, 0), 0.5f);
    auto& steady = rig.run (100, constant (0.5f));
    EXPECT_NEAR (steady.getSample (0, 0), 0.5f * std::pow (10.0f, 0.3f), 1.0e-6f);
}

TEST (BlockProcessing, TempoFromThePlayHead)
{
    Rig rig (2, 2, true);
    FixedPlayHead head;

    // No play head: 120 stays.
    rig.run (32, constant (0.0f));
    EXPECT_EQ (rig.processor.hostBpm.load(), 120.0);

    rig.processor.setPlayHead (&head);

    struct Step
    {
        bool hasPosition;
        bool hasTempo;
        double tempo;
        double expected;
    };
    const Step steps[] = {
        { true, true, 90.0, 90.0 },
        { false, false, 0.0, 90.0 }, // no position: unchanged
        { true, false, 0.0, 120.0 }, // a position without tempo: 120
        { true, true, 140.0, 140.0 },
        { true, true, 0.0, 140.0 }, // not a tempo
        { true, true, -60.0, 140.0 },
        { true, true, std::numeric_limits<double>::quiet_NaN(), 140.0 },
        { true, true, std::numeric_limits<double>::infinity(), 140.0 },
        { true, true, 1000.0, 140.0 },
        { true, true, 999.0, 999.0 },
        { true, true, 1.0, 1.0 },
    };

    for (auto& step : steps)
    {
        head.position.reset();
        if (step.hasPosition)
        {
            juce::AudioPlayHead::PositionInfo info;
            if (step.hasTempo)
                info.setBpm (step.tempo);
            head.position = info;
        }
        rig.run (32, constant (0.0f));
        EXPECT_EQ (rig.processor.hostBpm.load(), step.expected) << step.tempo;
    }

    rig.processor.setPlayHead (nullptr);
}

TEST (BlockProcessing, TunerFeedCollectsEverySecondSampleOfTheChannelSum)
{
    Rig rig (2, 2, false, 48000.0, 512);
    rig.processor.tunerActive = true;
    const auto signal = [] (int block)
    {
        return [block] (int ch, int i)
        {
            const auto n = block * 512 + i;
            return (ch == 0 ? 0.3f : 0.1f) * (float)std::sin (0.01 * n);
        };
    };

    for (int block = 0; block < 8; ++block)
        rig.run (512, signal (block));
    EXPECT_FALSE (rig.processor.tunerBufferReady.load()); // 4096 samples written, none handed over yet
    EXPECT_FALSE (rig.processor.tunerNoSignal.load());

    rig.run (512, signal (8));
    ASSERT_TRUE (rig.processor.tunerBufferReady.load());
    const auto* frame = rig.processor.tunerAnalysisBuffer.getReadPointer (0);
    for (int k = 0; k < 2048; ++k)
    {
        const auto n = 2 * k;
        ASSERT_FLOAT_EQ (frame[k], signal (n / 512) (0, n % 512) + signal (n / 512) (1, n % 512)) << k;
    }
    EXPECT_EQ (rig.processor.tunerWriteIndex.load(), 512);
    EXPECT_FLOAT_EQ (rig.processor.pitchDetector.sampleRate, 24000.0f);

    // A second full ring while the frame waits for the editor is dropped: the frame stays as it was.
    const std::vector<float> waiting (frame, frame + 2048);
    for (int block = 9; block < 17; ++block)
        rig.run (512, signal (block));
    EXPECT_TRUE (rig.processor.tunerBufferReady.load());
    EXPECT_EQ (rig.processor.tunerWriteIndex.load(), 512);
    for (int k = 0; k < 2048; ++k)
        ASSERT_EQ (frame[k], waiting[(size_t)k]) << k;
}

// Blocks stop coming (the device stopped): the tuner must not go on showing the last note it heard.
TEST (BlockProcessing, TheTunerHearsNothingOnceTheBlocksStop)
{
    Rig rig (2, 2, false, 48000.0, 512);
    rig.processor.tunerActive = true;
    rig.run (512, [] (int, int i) { return 0.3f * (float)std::sin (0.05 * i); });
    ASSERT_FALSE (rig.processor.tunerNoSignal.load());

    rig.processor.releaseResources();
    EXPECT_TRUE (rig.processor.tunerNoSignal.load());
}

TEST (BlockProcessing, TunerMuteSilencesTheChainButNotTheTuner)
{
    Rig rig (1, 2, true);
    rig.processor.tunerActive = true;
    rig.processor.tunerMute = true;

    auto& out = rig.run (441, constant (0.5f));
    EXPECT_EQ (out.getMagnitude (0, 0, 441), 0.0f);
    EXPECT_EQ (out.getMagnitude (1, 0, 441), 0.0f);
    EXPECT_EQ (rig.processor.tunerWriteIndex.load(), 441);
    EXPECT_FLOAT_EQ (rig.processor.tunerCaptureRing[440], 0.5f);

    // Too quiet to tune: nothing is captured.
    rig.run (441, constant (5.0e-5f));
    EXPECT_TRUE (rig.processor.tunerNoSignal.load());
    EXPECT_EQ (rig.processor.tunerWriteIndex.load(), 441);
}

TEST (BlockProcessing, HostBlocksLargerThanPreparedRunInChunks)
{
    Rig rig (2, 2, true, 48000.0, 128);
    auto& out = rig.run (1000, constant (1.0f));
    ASSERT_EQ (out.getNumSamples(), 1000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            ASSERT_FLOAT_EQ (out.getSample (ch, i), 2.0f * monoSum * panCentreGain) << ch << ", " << i;
}

TEST (BlockProcessing, DisabledInputBusGivesSilenceNotStaleMemory)
{
    ToneDialProcessor processor;
    setLayout (processor, 0, 2);
    processor.prepareToPlay (44100.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.7f, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 0, 64), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
}

TEST (BlockProcessing, InvalidPreparationKeepsThePreviousOne)
{
    ToneDialProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    for (auto [rate, block] : { std::pair { 0.0, 256 },
                                { -44100.0, 256 },
                                { 48000.0, 0 },
                                { 48000.0, -5 },
                                { std::numeric_limits<double>::quiet_NaN(), 256 } })
    {
        ScopedLogCapture log;
        processor.prepareToPlay (rate, block);
        EXPECT_EQ (log.lines().size(), 2) << log.lines().joinIntoString ("\n");
        EXPECT_EQ (processor.processSpec.sampleRate, 48000.0);
        EXPECT_EQ (processor.processSpec.maximumBlockSize, 256u);
        EXPECT_EQ (processor.getLatencySamples(), 3);
    }

    Rig rig (2, 2, true, 48000.0, 256);
    rig.processor.prepareToPlay (0.0, 0);
    auto& out = rig.run (256, constant (1.0f));
    EXPECT_TRUE (isFinite (out));
    EXPECT_FLOAT_EQ (out.getSample (0, 255), 2.0f * monoSum * panCentreGain);
}

TEST (BlockProcessing, GateAtItsDefaultsLowersOnlyWhatIsBelowMinusSixtyDecibels)
{
    // The gate's detector follows a steady tone's peak, and below the threshold its gain is
    // (level / threshold)^(ratio - 1): with the defaults (-60 dB, ratio 3) a tone 20 dB under comes
    // out 40 dB down, one 6 dB under 12 dB down. -57 dB passes whole: the threshold is the
    // parameter's -60, not the -55 the gate is built with.
    struct Case
    {
        float peakDb;
        bool gateOn;
        float expectedGainDb;
    };
    const Case cases[] = {
        { -80.0f, true, -40.0f }, { -66.0f, true, -12.0f }, { -57.0f, true, 0.0f },
        { -20.0f, true, 0.0f },   { -80.0f, false, 0.0f },  { -66.0f, false, 0.0f },
    };

    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.peakDb) + " dB, gate " + (c.gateOn ? "on" : "off"));

        // The chain with every sounding module switched off carries its input unchanged, so what
        // comes out differs from what went in only by the gate. The rig switches the gate off;
        // "on" is the parameter's default.
        Rig rig (2, 2, false, rate, blockSize);
        auto* enable = rig.processor.parameters.getParameter ("Gate-Enable");
        if (c.gateOn)
            enable->setValueNotifyingHost (enable->getDefaultValue());
        ASSERT_EQ (enable->getValue() > 0.5f, c.gateOn);
        ASSERT_NEAR (rig.processor.parameters.getRawParameterValue ("Gate-Threshold")->load(), -60.0f, 1.0e-4f);

        const auto amplitude = juce::Decibels::decibelsToGain (c.peakDb);
        const auto tone = [amplitude] (int n)
        { return amplitude * (float)std::sin (juce::MathConstants<double>::twoPi * 1000.0 * n / rate); };

        // 0.5 s for the gate's release (100 ms) to settle, then 0.1 s measured.
        double inputSquares = 0.0, outputSquares = 0.0;
        for (int block = 0, n = 0; block < 60; ++block, n += blockSize)
        {
            auto& out = rig.run (blockSize, [&] (int, int i) { return tone (n + i); });
            if (block < 50)
                continue;
            for (int i = 0; i < blockSize; ++i)
            {
                inputSquares += juce::square ((double)tone (n + i));
                outputSquares +=
                    0.5 * (juce::square ((double)out.getSample (0, i)) + juce::square ((double)out.getSample (1, i)));
            }
        }

        const auto gainDb = 10.0 * std::log10 (outputSquares / inputSquares);
        EXPECT_NEAR (gainDb, c.expectedGainDb, 0.1) << "measured " << gainDb << " dB";
    }
}

TEST (BlockProcessing, MetersAndSilenceFlag)
{
    Rig rig (2, 2, false);
    rig.run (441, constant (0.0f));
    EXPECT_TRUE (rig.processor.inputIsSilent.load());

    rig.run (441, [] (int ch, int) { return ch == 1 ? 0.5f : 0.0f; });
    EXPECT_FALSE (rig.processor.inputIsSilent.load());
    EXPECT_GT (rig.processor.inputMeter.getLevel (1), 0.4f);
    EXPECT_EQ (rig.processor.inputMeter.getLevel (0), 0.0f);

    rig.processor.inputMeter.timerCallback();
    EXPECT_GT ((double)rig.processor.guiState.getProperty (hv::ids::inputPeakR), 0.4);
    rig.processor.outputMeter.timerCallback();
    EXPECT_GT ((double)rig.processor.guiState.getProperty (hv::ids::outputPeakR), 0.4);
}
