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
    // Stereo road, no feedback: one echo per side at the set time, at -1 dB times the level.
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
