// The delay module: its host parameters, tempo sync, levels and its own saved form.
#include "modules/delay/DravinDelayProcessor.h"
#include "identifiers/Identifiers.h"
#include "resources/BinaryData.h"
#include "support/AllocationCounter.h"
#include "support/DelayHostParameters.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
    using HostParameters = testing_support::DelayHostParameters;

    struct Rig
    {
        explicit Rig (int inputs = 3, int outputs = 2, double rate = 48000.0)
            : module (host.tree, &tempo)
        {
            module.setPlayConfigDetails (inputs, outputs, rate, 256);
            module.prepareToPlay (rate, 256);
        }

        HostParameters host;
        std::atomic<double> tempo { 120.0 };
        hv::DravinDelayProcessor module;
    };

    /** An impulse on every input channel, then silence; returns the output of n samples. */
    juce::AudioBuffer<float> impulseResponse (hv::DravinDelayProcessor& module, int channels, int numSamples)
    {
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();
        juce::AudioBuffer<float> block (channels, 256);
        juce::MidiBuffer midi;
        for (int start = 0; start < numSamples; start += 256)
        {
            block.clear();
            if (start == 0)
                for (int ch = 0; ch < channels; ++ch)
                    block.setSample (ch, 0, 1.0f);
            module.processBlock (block, midi);
            const auto n = juce::jmin (256, numSamples - start);
            for (int ch = 0; ch < juce::jmin (2, module.getTotalNumOutputChannels()); ++ch)
                out.copyFrom (ch, start, block, ch, 0, n);
        }
        return out;
    }

    int peakIndex (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
    {
        int best = from;
        for (int i = from; i < to; ++i)
            if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
                best = i;
        return best;
    }
} // namespace

TEST (DravinDelayProcessor, NoteValuesAndTempo)
{
    struct Case
    {
        const char* note;
        double bpm;
        double milliseconds;
    };
    const Case cases[] = { { "1/8D", 120.0, 375.0 }, { "1/1", 60.0, 4000.0 },     { "1/16", 240.0, 62.5 },
                           { "1/4", 120.0, 500.0 },  { "1/8T", 90.0, 222.22222 }, { "1/2D", 100.0, 1800.0 } };

    for (auto& c : cases)
    {
        Rig rig;
        rig.host.set ("Delay-Sync", 1.0f);
        const auto index = hv::DravinDelayProcessor::getNoteNames().indexOf (c.note);
        rig.host.set ("Delay-Note", (float)index);
        rig.tempo = c.bpm;

        juce::AudioBuffer<float> block (3, 64);
        block.clear();
        juce::MidiBuffer midi;
        rig.module.processBlock (block, midi); // the tempo is taken at the next block

        EXPECT_NEAR (rig.module.getDelayTimeMilliseconds(), c.milliseconds, 1.0e-3) << c.note << " at " << c.bpm;
        EXPECT_NEAR (hv::DravinDelayProcessor::noteLengthMilliseconds (index, c.bpm), c.milliseconds, 1.0e-3);
    }
}

TEST (DravinDelayProcessor, TempoThatIsNoTempoKeepsTheLastTime)
{
    Rig rig;
    rig.host.set ("Delay-Sync", 1.0f);
    rig.host.set ("Delay-Note", 6.0f); // 1/4: 500 ms at 120
    juce::AudioBuffer<float> block (3, 64);
    block.clear();
    juce::MidiBuffer midi;
    rig.module.processBlock (block, midi);
    ASSERT_NEAR (rig.module.getDelayTimeMilliseconds(), 500.0f, 1.0e-3f);

    for (const double bad :
         { 0.0, -10.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        rig.tempo = bad;
        rig.module.processBlock (block, midi);
        EXPECT_NEAR (rig.module.getDelayTimeMilliseconds(), 500.0f, 1.0e-3f) << bad;
        EXPECT_TRUE (isFinite (block));
    }

    // Without sync the time is the parameter's, whatever the tempo.
    rig.host.set ("Delay-Sync", 0.0f);
    rig.host.set ("Delay-Time", 910.0f);
    EXPECT_NEAR (rig.module.getDelayTimeMilliseconds(), 910.0f, 1.0e-3f);
}

TEST (DravinDelayProcessor, FeedbackLevelAndSwitch)
{
    Rig rig;
    rig.host.set ("Delay-Level", 100.0f);
    EXPECT_FLOAT_EQ (rig.module.getOutputLevel(), 1.0f);
    rig.host.set ("Delay-Level", 0.0f);
    EXPECT_FLOAT_EQ (rig.module.getOutputLevel(), 0.0f);

    rig.host.set ("Delay-On", 0.0f);
    EXPECT_TRUE (rig.module.getBypassParameter()->getValue() >= 0.5f);
    rig.host.set ("Delay-On", 1.0f);
    EXPECT_TRUE (rig.module.getBypassParameter()->getValue() < 0.5f);

    rig.host.set ("Delay-Ping-Pong", 0.0f);
    EXPECT_FALSE (rig.module.isPingPongOn());
}

TEST (DravinDelayProcessor, EchoesAtTheSetTimeAndLevel)
{
    // Stereo road, no feedback: one echo per side at the set time; level 0 silences it.
    Rig full;
    full.host.set ("Delay-Ping-Pong", 0.0f);
    full.host.set ("Delay-Feedback", 0.0f);
    full.host.set ("Delay-Time", 200.0f);
    full.host.set ("Delay-Level", 100.0f);
    full.module.prepareToPlay (48000.0, 256);

    Rig silent;
    silent.host.set ("Delay-Ping-Pong", 0.0f);
    silent.host.set ("Delay-Time", 200.0f);
    silent.host.set ("Delay-Level", 0.0f);
    silent.module.prepareToPlay (48000.0, 256);

    const auto echoes = impulseResponse (full.module, 3, 24000);
    const auto none = impulseResponse (silent.module, 3, 24000);

    const auto expected = 0.2 * 48000.0;
    const auto peak = peakIndex (echoes, 0, 0, 24000);
    EXPECT_NEAR (peak, expected, 0.02 * expected);
    EXPECT_GT (std::abs (echoes.getSample (0, peak)), 0.01f);
    EXPECT_EQ (none.getMagnitude (0, 0, 24000), 0.0f);
    EXPECT_EQ (none.getMagnitude (1, 0, 24000), 0.0f);
}

namespace
{
    /** The delay's echoes of a tone burst, and the levels of the first few, by road. */
    struct BurstEchoes
    {
        static constexpr double rate = 48000.0;
        static constexpr double hz = 500.0;
        static constexpr float amplitude = 0.02f; // tanh (0.75 x) is linear within 1e-4 here
        static constexpr int delay = 9600;        // 200 ms
        static constexpr int burst = 3840;        // 80 ms

        /** The amplitude of the echo that arrives k delays after the burst, on one side: the
            middle 50 ms, where every filter in the loop has settled. */
        static float echo (const juce::AudioBuffer<float>& out, int channel, int k)
        {
            const auto start = k * delay + 960;
            const auto rms = out.getRMSLevel (channel, start, 2400); // 25 periods
            return juce::MathConstants<float>::sqrt2 * rms;
        }

        /** Renders the burst into input channel `into` of a module with the given settings. */
        static juce::AudioBuffer<float> render (bool pingPong, float feedback, float level, int into)
        {
            HostParameters host;
            std::atomic<double> tempo { 120.0 };
            hv::DravinDelayProcessor module (host.tree, &tempo);
            module.setPlayConfigDetails (3, 2, rate, 256);

            host.set ("Delay-Ping-Pong", pingPong ? 1.0f : 0.0f);
            host.set ("Delay-Time", 200.0f);
            host.set ("Delay-Feedback", feedback);
            host.set ("Delay-Level", level);

            // Each line on its own side at 0 dB, so the ping-pong's left is line 0 and its right line 1.
            const auto setDev = [&module] (const char* id, float plain)
            {
                auto* p = module.devParameters.getParameter (id);
                p->setValueNotifyingHost (p->convertTo0to1 (plain));
            };
            setDev ("Delay-Width", 1.0f);
            setDev ("Delay-Ping-Pong-Offset", 0.0f);
            setDev ("Delay-Ping-Pong-Right-Offset", 0.0f);
            module.prepareToPlay (rate, 256);

            const auto length = 4 * delay;
            juce::AudioBuffer<float> out (2, length);
            juce::AudioBuffer<float> block (3, 256);
            juce::MidiBuffer midi;
            for (int start = 0; start < length; start += 256)
            {
                block.clear();
                for (int i = 0; i < 256 && start + i < burst; ++i)
                    block.setSample (
                        into,
                        i,
                        amplitude * (float)std::sin (juce::MathConstants<double>::twoPi * hz * (start + i) / rate));
                module.processBlock (block, midi);
                for (int ch = 0; ch < 2; ++ch)
                    out.copyFrom (ch, start, block, ch, 0, 256);
            }
            return out;
        }

        /** The static low-pass on the way out (bilinear, first order, at its default 2720 Hz). */
        static float staticLowPassGain()
        {
            const auto ratio = std::tan (juce::MathConstants<double>::pi * hz / rate)
                               / std::tan (juce::MathConstants<double>::pi * 2720.0 / rate);
            return (float)(1.0 / std::sqrt (1.0 + ratio * ratio));
        }
    };
} // namespace

TEST (DravinDelayProcessor, EchoLevelsCarryTheFixedFactors)
{
    // A tone burst settles in the loop, so every pass through a line and the loop filters scales it
    // by one gain |H| at that frequency. The ping-pong road shows |H| on its own: line 1's echo is
    // line 0's passed once more with no feedback in between; the pass back to line 0 carries the
    // feedback. From that: feedback 0.81 × the parameter, output 0.8912509 (-1 dB) × the level, and
    // the mono sum at 0.56234133 (-5 dB) on both engine inputs, which the ping-pong road adds.
    struct Case
    {
        float feedback, level; // parameter values, %
    };
    const Case cases[] = { { 100.0f, 100.0f }, { 50.0f, 100.0f }, { 100.0f, 50.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("feedback ") + juce::String (c.feedback) + " %, level " + juce::String (c.level)
                      + " %");
        using B = BurstEchoes;

        const auto pingPong = B::render (true, c.feedback, c.level, 2);
        const auto line0First = B::echo (pingPong, 0, 1);  // left, T: the input through line 0
        const auto line1First = B::echo (pingPong, 1, 2);  // right, 2T: once more, through line 1
        const auto line0Second = B::echo (pingPong, 0, 3); // left, 3T: fed back to line 0
        ASSERT_GT (line0First, 1.0e-3f);
        ASSERT_GT (line0Second, 1.0e-5f);

        const auto loopGain = line1First / line0First;
        const auto feedback = (line0Second / line1First) / loopGain;
        EXPECT_NEAR (feedback, 0.81f * c.feedback / 100.0f, 0.002f * feedback);

        // Stereo road, the burst on the left input: one pass, the static low-pass, the output gain.
        const auto stereo = B::render (false, c.feedback, c.level, 0);
        const auto stereoFirst = B::echo (stereo, 0, 1);
        const auto outputGain = stereoFirst / (B::amplitude * loopGain * B::staticLowPassGain() * c.level / 100.0f);
        EXPECT_NEAR (outputGain, 0.8912509f, 0.002f);

        // The stereo road's second echo is the first passed once more at the feedback.
        EXPECT_NEAR (B::echo (stereo, 0, 2) / stereoFirst, feedback * loopGain, 0.002f * feedback * loopGain);

        // Same loop, same output: the two roads differ only by what enters line 0.
        EXPECT_NEAR (line0First / stereoFirst, 2.0f * 0.56234133f, 0.001f);

        // The loop gain at 500 Hz: tanh's slope 0.75 times the line and the loop filters (a little
        // less than 1 here). The tolerances above hold what remains: the bursts' edges and tanh's
        // curvature, about 1e-4.
        EXPECT_GT (loopGain, 0.6f);
        EXPECT_LT (loopGain, 0.75f);
    }
}

TEST (DravinDelayProcessor, PingPongTakesTheMonoSumAndAlternates)
{
    Rig rig;
    rig.host.set ("Delay-Ping-Pong", 1.0f);
    rig.host.set ("Delay-Feedback", 50.0f);
    rig.host.set ("Delay-Time", 150.0f);
    rig.host.set ("Delay-Level", 100.0f);
    rig.module.devParameters.getParameter ("Delay-Width")->setValueNotifyingHost (1.0f);
    rig.module.prepareToPlay (48000.0, 256);

    // Only the last input (the mono sum) feeds the ping-pong; the pair on inputs 0 and 1 is ignored.
    juce::AudioBuffer<float> out (2, 24000);
    out.clear();
    juce::AudioBuffer<float> block (3, 256);
    juce::MidiBuffer midi;
    for (int start = 0; start < 24000; start += 256)
    {
        block.clear();
        if (start == 0)
            block.setSample (2, 0, 1.0f);
        rig.module.processBlock (block, midi);
        out.copyFrom (0, start, block, 0, 0, juce::jmin (256, 24000 - start));
        out.copyFrom (1, start, block, 1, 0, juce::jmin (256, 24000 - start));
    }

    const int t = 7200; // 150 ms
    const auto firstLeft = std::abs (out.getSample (0, peakIndex (out, 0, t - 300, t + 300)));
    const auto firstRight = std::abs (out.getSample (1, peakIndex (out, 1, t - 300, t + 300)));
    const auto secondLeft = std::abs (out.getSample (0, peakIndex (out, 0, 2 * t - 300, 2 * t + 300)));
    const auto secondRight = std::abs (out.getSample (1, peakIndex (out, 1, 2 * t - 300, 2 * t + 300)));

    // The echoes change sides.
    EXPECT_GT (firstLeft, 4.0f * firstRight);
    EXPECT_GT (secondRight, 4.0f * secondLeft);
    EXPECT_TRUE (isFinite (out));
}

TEST (DravinDelayProcessor, AMonoGraphIgnoresPingPong)
{
    for (const bool pingPong : { false, true })
    {
        Rig rig (1, 1);
        rig.host.set ("Delay-Ping-Pong", pingPong ? 1.0f : 0.0f);
        rig.host.set ("Delay-Time", 100.0f);
        rig.module.prepareToPlay (48000.0, 256);
        const auto out = impulseResponse (rig.module, 1, 12000);
        EXPECT_NEAR (peakIndex (out, 0, 0, 12000), 4800, 100) << pingPong;
    }
}

TEST (DravinDelayProcessor, LongRunAtFullFeedbackStaysBounded)
{
    Rig rig;
    rig.host.set ("Delay-Feedback", 100.0f); // 0.81 in the engine, never 1
    rig.host.set ("Delay-Time", 30.0f);
    rig.host.set ("Delay-Level", 100.0f);
    juce::AudioBuffer<float> block (3, 256);
    juce::MidiBuffer midi;
    juce::Random random (3);
    float peak = 0.0f;

    for (int b = 0; b < 60 * 48000 / 256; ++b)
    {
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < 256; ++i)
                block.setSample (ch, i, b < 400 ? random.nextFloat() - 0.5f : 0.0f);
        rig.module.processBlock (block, midi);
        ASSERT_TRUE (isFinite (block));
        peak = juce::jmax (peak, block.getMagnitude (0, 0, 256));
    }
    EXPECT_LT (peak, 4.0f);
}

TEST (DravinDelayProcessor, OwnSavedFormAndDefaults)
{
    Rig rig;
    rig.module.setDefaultStateInformation (BinaryData::Delay_Defaults_xml, BinaryData::Delay_Defaults_xmlSize);
    auto& dev = rig.module.devParameters;
    EXPECT_NEAR (dev.getRawParameterValue ("Delay-Cutoff")->load(), 3850.0f, 1.0e-3f);
    EXPECT_NEAR (dev.getRawParameterValue ("Delay-High-Pass")->load(), 110.0f, 1.0e-3f);
    EXPECT_NEAR (dev.getRawParameterValue ("Delay-Width")->load(), 0.7f, 1.0e-5f);

    juce::MemoryBlock saved;
    rig.module.getStateInformation (saved);
    const auto text = saved.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DravinDelayDevParams>"));
    EXPECT_NE (saved[saved.getSize() - 1], 0);

    // Another root (the module base's own tree), text that isn't XML, nothing, a document that sets
    // one value: whatever the previous state, every other value comes from the defaults.
    struct Case
    {
        const char* text;
        float cutoff, width;
        bool logged;
    };
    const Case cases[] = {
        { "<DravinDelay Delay-Cutoff=\"600\"/>", 3850.0f, 0.7f, true },
        { "not xml at all", 3850.0f, 0.7f, true },
        { "", 3850.0f, 0.7f, false },
        { "<DravinDelayDevParams><PARAM id=\"Delay-Width\" value=\"0.5\"/></DravinDelayDevParams>",
          3850.0f,
          0.5f,
          false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        dev.getParameter ("Delay-Cutoff")->setValueNotifyingHost (0.1f);
        dev.getParameter ("Delay-Width")->setValueNotifyingHost (0.9f);

        ScopedLogCapture log;
        rig.module.setStateInformation (c.text, (int)std::strlen (c.text));
        EXPECT_NEAR (dev.getRawParameterValue ("Delay-Cutoff")->load(), c.cutoff, 1.0e-3f);
        EXPECT_NEAR (dev.getRawParameterValue ("Delay-Width")->load(), c.width, 1.0e-5f);
        EXPECT_EQ (log.contains ("The saved state of DravinDelay is not its document: its defaults are used"),
                   c.logged);
    }

    const juce::String hostile = "<DravinDelayDevParams><PARAM id=\"Delay-Cutoff\" value=\"nan\"/>"
                                 "<PARAM id=\"Delay-Width\" value=\"1e30\"/></DravinDelayDevParams>";
    rig.module.setStateInformation (hostile.toRawUTF8(), (int)hostile.getNumBytesAsUTF8());
    EXPECT_NEAR (dev.getRawParameterValue ("Delay-Cutoff")->load(), 3850.0f, 1.0e-3f);
    EXPECT_EQ (dev.getRawParameterValue ("Delay-Width")->load(), 1.0f);
}

TEST (DravinDelayProcessor, MissingHostParametersLeaveAQuietModule)
{
    // The product always provides them; a host tree without them must still not crash.
    juce::AudioProcessorValueTreeState::ParameterLayout nothing;
    HostParameters host;
    juce::AudioProcessorValueTreeState foreign (host, nullptr, "OTHER", std::move (nothing));
    std::atomic<double> tempo { 120.0 };
    {
        hv::DravinDelayProcessor module (foreign, &tempo);
        module.setPlayConfigDetails (3, 2, 48000.0, 64);
        module.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> block (3, 64);
        fillSine (block, 48000.0, 440.0, 0.5f);
        juce::MidiBuffer midi;
        module.processBlock (block, midi);
        EXPECT_TRUE (isFinite (block));
    }
}

TEST (DravinDelayProcessor, ProcessingAllocatesNothing)
{
    Rig rig;
    juce::AudioBuffer<float> block (3, 256);
    juce::MidiBuffer midi;
    fillSine (block, 48000.0, 220.0, 0.3f);
    rig.module.processBlock (block, midi);

    ScopedAllocationCount count;
    for (int b = 0; b < 200; ++b)
    {
        fillSine (block, 48000.0, 220.0, 0.3f);
        rig.module.processBlock (block, midi);
        if (b == 50)
            rig.tempo = 97.0;
    }
    EXPECT_EQ (count.count(), 0u);
}

TEST (DravinDelayProcessor, LevelScalesTheEchoesLinearly)
{
    // Two identical rigs but for "Delay-Level": the echoes differ by the ratio of the levels.
    Rig full, half;
    for (auto* rig : { &full, &half })
    {
        rig->host.set ("Delay-Ping-Pong", 0.0f);
        rig->host.set ("Delay-Time", 100.0f);
        rig->module.prepareToPlay (48000.0, 256);
    }
    full.host.set ("Delay-Level", 100.0f);
    half.host.set ("Delay-Level", 50.0f);

    const auto a = impulseResponse (full.module, 3, 12000);
    const auto b = impulseResponse (half.module, 3, 12000);
    const auto peak = peakIndex (a, 0, 0, 12000);
    ASSERT_GT (std::abs (a.getSample (0, peak)), 1.0e-3f);
    EXPECT_NEAR (b.getSample (0, peak) / a.getSample (0, peak), 0.5f, 1.0e-4f);
}
