// The Amp module: its bypass switch, its channels, and how its tree properties reach the DSPs.
#include "AmpTestHelpers.h"
#include "identifiers/Identifiers.h"
#include "modules/amp/AmpProcessorEditor.h"
#include "resources/BinaryData.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    using namespace amp_testing;

    /** Each channel its own note: different pitches, so that crossed channels would show. */
    juce::AudioBuffer<float> makeInput (int numChannels, int numSamples, double rate)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto note = guitarSignal (rate, numSamples, 110.0 * (ch + 2) / 2.0);
            buffer.copyFrom (ch, 0, note.data(), numSamples);
        }
        return buffer;
    }

    bool identical (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
    {
        return std::equal (a.getReadPointer (channelA),
                           a.getReadPointer (channelA) + a.getNumSamples(),
                           b.getReadPointer (channelB),
                           b.getReadPointer (channelB) + b.getNumSamples());
    }

    /** Runs the whole buffer through the module in blocks. */
    void render (AmpProcessor& amp, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto n = std::min (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
            amp.processBlock (view, midi);
        }
    }

    //==============================================================================
    struct ChannelCase
    {
        double rate;
        int numChannels;
    };

    class AmpProcessorBypass : public testing::TestWithParam<ChannelCase>
    {
    };

    TEST_P (AmpProcessorBypass, IsBitExactAndSwitchesWithoutARamp)
    {
        const auto c = GetParam();
        constexpr int blockSize = 256;

        auto amp = makeAmp();
        amp->prepareToPlay (c.rate, blockSize);

        const auto input = makeInput (c.numChannels, 24 * blockSize, c.rate);
        auto blockOf = [&] (int index)
        {
            juce::AudioBuffer<float> b (c.numChannels, blockSize);
            for (int ch = 0; ch < c.numChannels; ++ch)
                b.copyFrom (ch, 0, input, ch, index * blockSize, blockSize);
            return b;
        };

        juce::MidiBuffer midi;
        int index = 0;

        // Bypassed, processed, bypassed again: each switch acts from the first sample of the block.
        for (bool bypassed : { true, false, true, false, true })
        {
            amp->bypassParameter->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);

            for (int b = 0; b < 4; ++b, ++index)
            {
                const auto in = blockOf (index);
                auto out = in;
                amp->processBlock (out, midi);

                for (int ch = 0; ch < std::min (2, c.numChannels); ++ch)
                {
                    if (bypassed)
                        EXPECT_TRUE (identical (out, ch, in, ch)) << "block " << index << " channel " << ch;
                    else
                        EXPECT_NE (out.getSample (ch, 0), in.getSample (ch, 0))
                            << "block " << index << " channel " << ch;
                }

                for (int ch = 2; ch < c.numChannels; ++ch)
                    EXPECT_TRUE (identical (out, ch, in, ch)) << "a third channel is never touched";
            }
        }
    }

    INSTANTIATE_TEST_SUITE_P (RatesAndChannels,
                              AmpProcessorBypass,
                              testing::Values (ChannelCase { 44100.0, 1 },
                                               ChannelCase { 48000.0, 2 },
                                               ChannelCase { 96000.0, 2 },
                                               ChannelCase { 48000.0, 3 }));

    //==============================================================================
    class AmpProcessorChannels : public testing::TestWithParam<ChannelCase>
    {
    };

    TEST_P (AmpProcessorChannels, EachChannelDependsOnlyOnItsOwnInput)
    {
        const auto rate = GetParam().rate;
        constexpr int blockSize = 128;
        const auto numSamples = (int)(0.5 * rate);

        // Left plays; right gets silence, then a different note later on.
        auto stereoIn = makeInput (2, numSamples, rate);
        stereoIn.clear (1, 0, numSamples / 2);

        auto stereo = makeAmp();
        stereo->prepareToPlay (rate, blockSize);
        auto stereoOut = stereoIn;
        render (*stereo, stereoOut, blockSize);

        // Each channel alone through a module of its own.
        for (int ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE (testing::Message() << "channel " << ch);
            auto alone = makeAmp();
            alone->prepareToPlay (rate, blockSize);

            juce::AudioBuffer<float> monoOut (1, numSamples);
            monoOut.copyFrom (0, 0, stereoIn, ch, 0, numSamples);
            render (*alone, monoOut, blockSize);

            EXPECT_TRUE (identical (stereoOut, ch, monoOut, 0));
            EXPECT_EQ (alone->getDsp (1).getNumModelBlocks(), 0u) << "a mono buffer runs only the left DSP";
        }

        // While the left played, the right DSP faded its own silence out and then stood still, up to
        // the block where its note begins.
        const auto fadeEnd = (int)std::floor (0.005 * rate) + blockSize;
        const auto noteBlock = numSamples / 2 / blockSize * blockSize;
        EXPECT_EQ (stereoOut.getMagnitude (1, fadeEnd, noteBlock - fadeEnd), 0.0f);
        EXPECT_GT (stereoOut.getMagnitude (0, fadeEnd, noteBlock - fadeEnd), 0.01f);
        EXPECT_GT (stereoOut.getMagnitude (1, noteBlock, numSamples - noteBlock), 0.01f);
    }

    INSTANTIATE_TEST_SUITE_P (Rates,
                              AmpProcessorChannels,
                              testing::Values (ChannelCase { 44100.0, 2 },
                                               ChannelCase { 48000.0, 2 },
                                               ChannelCase { 96000.0, 2 }));

    //==============================================================================
    struct PropertyCase
    {
        const char* property;
        juce::var value;
        float expectedDb;
    };

    std::ostream& operator<< (std::ostream& os, const PropertyCase& c)
    {
        return os << c.property << " = \"" << c.value.toString() << "\"";
    }

    float readBack (MonoturnAmpDSP& dsp, const juce::String& property)
    {
        if (property == "ampClipperIn")
            return dsp.getClipperInputDecibels();
        if (property == "ampClipperOut")
            return dsp.getClipperOutputDecibels();
        return dsp.getOutputDecibels();
    }

    class AmpProcessorProperties : public testing::TestWithParam<PropertyCase>
    {
    };

    TEST_P (AmpProcessorProperties, ReachBothDspsClampedOrAsTheirDefault)
    {
        const auto& c = GetParam();
        auto amp = makeAmp();

        if (c.value.isVoid())
            amp->moduleState.removeProperty (c.property, nullptr);
        else
            amp->moduleState.setProperty (c.property, c.value, nullptr);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_FLOAT_EQ (readBack (amp->getDsp (ch), c.property), c.expectedDb) << "channel " << ch;
            EXPECT_EQ (amp->getDsp (ch).getInputDecibels(), 0.0f);
        }
    }

    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();

    INSTANTIATE_TEST_SUITE_P (Values,
                              AmpProcessorProperties,
                              testing::Values (PropertyCase { "ampClipperIn", "0.0", 0.0f },
                                               PropertyCase { "ampClipperOut", "4.0", 4.0f },
                                               PropertyCase { "ampDspOut", "0.3", 0.3f },
                                               PropertyCase { "ampDspOut", -2.5, -2.5f },
                                               PropertyCase { "ampClipperOut", 5, 5.0f },
                                               PropertyCase { "ampClipperIn", " -1.5e1 ", -15.0f },
                                               PropertyCase { "ampClipperOut", "1e30", 24.0f },
                                               PropertyCase { "ampClipperIn", 1.0e30, 24.0f },
                                               PropertyCase { "ampDspOut", "-1e30", -100.0f },
                                               PropertyCase { "ampDspOut", -250.0, -100.0f },
                                               PropertyCase { "ampClipperIn", "loud", -3.0f },
                                               PropertyCase { "ampClipperOut", "nan", 3.0f },
                                               PropertyCase { "ampClipperOut", "inf", 3.0f },
                                               PropertyCase { "ampDspOut", "", 0.0f },
                                               PropertyCase { "ampDspOut", "3dB", 0.0f },
                                               PropertyCase { "ampClipperIn", nan, -3.0f },
                                               PropertyCase { "ampClipperOut", inf, 3.0f },
                                               PropertyCase { "ampDspOut", -inf, 0.0f },
                                               PropertyCase { "ampClipperIn", true, -3.0f },
                                               PropertyCase { "ampClipperIn", juce::var(), -3.0f },
                                               PropertyCase { "ampDspOut", juce::var(), 0.0f }));

    TEST (AmpProcessor, ConstructionAndTheDefaultDocumentSetTheDsps)
    {
        AmpProcessor amp;
        EXPECT_EQ (amp.getName(), "Amp");
        EXPECT_TRUE (amp.hasEditor());
        EXPECT_EQ (amp.getLatencySamples(), 0);
        EXPECT_EQ (amp.getTailLengthSeconds(), 0.0);

        EXPECT_EQ (amp.getDsp (0).getClipperInputDecibels(), -3.0f);
        EXPECT_EQ (amp.getDsp (1).getClipperOutputDecibels(), 3.0f);
        EXPECT_EQ (amp.getDsp (0).getOutputDecibels(), 0.0f);

        amp.setStateInformation (BinaryData::Amp_Defaults_xml, BinaryData::Amp_Defaults_xmlSize);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (amp.getDsp (ch).getClipperInputDecibels(), 0.0f);
            EXPECT_EQ (amp.getDsp (ch).getClipperOutputDecibels(), 4.0f);
            EXPECT_FLOAT_EQ (amp.getDsp (ch).getOutputDecibels(), 0.3f);
        }

        // A saved state without the properties brings the defaults back.
        const char* bare = "<?xml version=\"1.0\"?><Amp/>";
        amp.setStateInformation (bare, (int)std::strlen (bare));
        EXPECT_EQ (amp.getDsp (1).getClipperInputDecibels(), -3.0f);
        EXPECT_EQ (amp.getDsp (1).getClipperOutputDecibels(), 3.0f);
        EXPECT_EQ (amp.getDsp (1).getOutputDecibels(), 0.0f);
    }

    TEST (AmpProcessor, AbsurdSavedSettingsStillGiveFiniteAudio)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 256;

        auto amp = makeAmp();
        const char* state =
            "<?xml version=\"1.0\"?><Amp ampClipperIn=\"1e30\" ampClipperOut=\"1e38\" ampDspOut=\"1e300\"/>";
        amp->setStateInformation (state, (int)std::strlen (state));
        amp->prepareToPlay (rate, blockSize);

        auto buffer = makeInput (2, (int)rate, rate);
        buffer.applyGain (100.0f);
        render (*amp, buffer, blockSize);

        EXPECT_TRUE (testing_support::isFinite (buffer));
        EXPECT_GT (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.0f);
    }

    //==============================================================================
    TEST (AmpProcessor, RefusedRatesNeverReachTheResampler)
    {
        testing_support::ScopedLogCapture log;

        for (double rate : { 0.0, -44100.0 })
        {
            auto amp = makeAmp();
            EXPECT_NO_THROW (amp->prepareToPlay (rate, 512));
            EXPECT_FALSE (amp->getDsp (0).isPrepared());

            auto buffer = makeInput (2, 512, 48000.0);
            juce::MidiBuffer midi;
            amp->processBlock (buffer, midi);
            EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
            EXPECT_EQ (buffer.getMagnitude (1, 0, 512), 0.0f);
        }
    }

    TEST (AmpProcessor, MissingModelsThroughTheModuleGiveSilence)
    {
        testing_support::ScopedLogCapture log;
        auto amp = makeAmp();
        for (int ch = 0; ch < 2; ++ch)
            amp->getDsp (ch).setModelDocumentNames ("Missing_json", "Missing_perf_json");

        EXPECT_NO_THROW (amp->prepareToPlay (48000.0, 256));
        auto buffer = makeInput (2, 48000, 48000.0);
        render (*amp, buffer, 256);
        EXPECT_EQ (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.0f);
    }

    TEST (AmpProcessor, ReleaseResourcesResetsBothDsps)
    {
        auto amp = makeAmp();
        amp->prepareToPlay (48000.0, 256);
        auto buffer = makeInput (2, 4096, 48000.0);
        render (*amp, buffer, 256);

        amp->releaseResources();
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (amp->getDsp (ch).getSilenceGain(), 0.0f);
    }
} // namespace
