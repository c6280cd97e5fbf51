// After prepareToPlay the same input renders the same output, bit for bit, and settings changed
// around the preparation apply from the first sample. Hosts prepare again at each export.
#include "ProcessorTestHelpers.h"
#include "modules/amp/AmpProcessor.h"
#include "modules/cab/CabProcessor.h"
#include "modules/delay/DravinDelayProcessor.h"
#include "modules/doubler/DoublerProcessor.h"
#include "modules/gainer/GainerProcessor.h"
#include "modules/panner/PannerProcessor.h"
#include "modules/zelta/Zelta1Processor.h"
#include "support/TestHelpers.h"

#include <cstring>
#include <functional>
#include <sstream>
#include <string>

using namespace testing_support;

namespace
{
    // Every block has this length: JUCE's graph allocates at a new block length, and a host
    // exporting keeps its own.
    constexpr int blockSize = 480;

    // Rounds a duration up to full blocks, so that no render ends in a shorter one. Three seconds
    // at 44100 are 132300 samples, or 275.6 blocks, which become 276 blocks and 132480 samples; at
    // 48000 the 144000 samples are exactly 300 blocks and stay as they are.
    int wholeBlocks (double seconds, double rate)
    {
        const auto samples = (int)std::ceil (seconds * rate);
        return (samples + blockSize - 1) / blockSize * blockSize;
    }

    // The channel layout and input mode that setUp applies. The name becomes part of the test
    // names, so it may hold only letters and digits.
    struct Configuration
    {
        const char* name;
        int inputs, outputs;
        bool monoInputMode;
    };

    const Configuration mono { "Mono", 1, 1, true };
    const Configuration stereo { "Stereo", 2, 2, false };
    const Configuration monoToStereo { "MonoToStereo", 1, 2, true };

    /** As an exporting host sets the processor up: offline (so with the full amplifier model),
        the chorus and the delay on (their defaults). */
    void setUp (ToneDialProcessor& processor, const Configuration& configuration, bool offline = true)
    {
        // Everything here is set before the caller's prepareToPlay, so the first preparation
        // already sees the final layout, input mode and offline flag.
        setLayout (processor, configuration.inputs, configuration.outputs);
        setMonoInputMode (processor, configuration.monoInputMode);
        processor.setNonRealtime (offline);
        // Parameter values run from 0 to 1 here, so above 0.5 means on. If a default changed, the
        // tests would otherwise go on passing with these effects silent. A failed ASSERT leaves
        // only this helper; the calling test is marked as failed but carries on.
        ASSERT_TRUE (processor.parameters.getParameter ("doubler_power")->getValue() > 0.5f);
        ASSERT_TRUE (processor.parameters.getParameter ("Delay-On")->getValue() > 0.5f);
    }

    /** Runs input through the processor in blocks; returns its output channels. Input channels
        beyond the input's own repeat them. */
    juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input)
    {
        const auto ins = processor.getTotalNumInputChannels();
        const auto outs = processor.getTotalNumOutputChannels();
        const auto numSamples = input.getNumSamples();

        // processBlock works in place, so the buffer needs room for the larger side: with one
        // input and two outputs it has two channels.
        juce::AudioBuffer<float> block (juce::jmax (ins, outs), blockSize);
        juce::AudioBuffer<float> output (outs, numSamples);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            // Shorter than blockSize only when the input is not a whole number of blocks; the
            // tests here size theirs with wholeBlocks.
            const auto n = juce::jmin (blockSize, numSamples - start);
            // The buffer still holds the previous block's output. Without the clear, a channel
            // that has no input would hand that output back to the processor.
            block.clear();
            // With a mono input and two input channels, the modulo gives 0 for both, so both get
            // the same signal.
            for (int ch = 0; ch < ins; ++ch)
                block.copyFrom (ch, 0, input, ch % input.getNumChannels(), start, n);

            // Refers to the block's own memory without copying, but reports n samples, so the
            // processor sees the true length and its output lands where the copy below reads it.
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), n);
            processor.processBlock (view, midi);

            for (int ch = 0; ch < outs; ++ch)
                output.copyFrom (ch, start, view, ch, 0, n);
        }

        return output;
    }

    /** Empty when both hold the same bits; otherwise where they first part and by how much. */
    std::string
    differences (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, double rate)
    {
        // Has to come first, because the loops below take their bounds from one buffer and index
        // both.
        if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
            return "the outputs have different shapes";

        int firstSample = -1, firstChannel = -1;
        float largest = 0.0f, peak = 0.0f;

        for (int ch = 0; ch < actual.getNumChannels(); ++ch)
        {
            peak = juce::jmax (peak, expected.getMagnitude (ch, 0, expected.getNumSamples()));

            for (int i = 0; i < actual.getNumSamples(); ++i)
            {
                const auto a = actual.getSample (ch, i);
                const auto b = expected.getSample (ch, i);

                // Compares bits, not values: 0.0 and -0.0 count as different, while two NaNs with
                // the same bits count as equal, neither of which == would give.
                if (std::memcmp (&a, &b, sizeof (float)) == 0)
                    continue;

                // The channels are walked one after the other, so a later channel can still part
                // earlier. If channel 0 parts at sample 500 and channel 1 at 200, the report names
                // 200 and channel 1; on a tie the lower channel stays.
                if (firstSample < 0 || i < firstSample)
                {
                    firstSample = i;
                    firstChannel = ch;
                }

                largest = juce::jmax (largest, std::abs (a - b));
            }
        }

        // The tests compare the result with an empty string, so a failure prints the report
        // itself.
        if (firstSample < 0)
            return {};

        std::ostringstream text;
        // Sample 480 at 48000 Hz reads as 10 ms, and a largest difference of a thousandth of the
        // peak reads as -60 dB. The peak is taken from the expected output over all its channels.
        text << "the outputs part at " << 1000.0 * firstSample / rate << " ms (channel " << firstChannel
             << "); the largest difference is " << juce::Decibels::gainToDecibels (largest / peak, -300.0f)
             << " dB against the peak";
        return text.str();
    }

    //==============================================================================
    struct Case
    {
        double rate;
        Configuration configuration;
        bool offline = true; // live runs the lighter amplifier model
    };

    // Adds nothing to the base class; it exists so that the cases can be attached to it by name.
    class PrepareAgain : public ::testing::TestWithParam<Case>
    {
    };

    // The second render starts on an instance that has just played the whole phrase, so anything
    // prepareToPlay fails to clear shows up against the first. The third uses a new instance,
    // which catches a result that depends on the instance rather than on the settings.
    TEST_P (PrepareAgain, RendersTheSameBitsAsTheFirstTimeAndAsAFreshInstance)
    {
        const auto& c = GetParam();
        const auto input = pluckedPhrase (c.rate, c.configuration.inputs, wholeBlocks (3.0, c.rate));

        ToneDialProcessor processor;
        setUp (processor, c.configuration, c.offline);
        processor.prepareToPlay (c.rate, blockSize);
        const auto first = render (processor, input);

        processor.prepareToPlay (c.rate, blockSize);
        const auto again = render (processor, input);

        ToneDialProcessor fresh;
        setUp (fresh, c.configuration, c.offline);
        fresh.prepareToPlay (c.rate, blockSize);
        const auto fromFresh = render (fresh, input);

        // Two silent outputs would match bit for bit, so the comparisons mean something only once
        // the chain is known to sound.
        ASSERT_GT (first.getMagnitude (0, first.getNumSamples()), 0.01f) << "the chain sounds";
        EXPECT_EQ (differences (again, first, c.rate), "") << "prepared again";
        EXPECT_EQ (differences (fromFresh, first, c.rate), "") << "another instance";
    }

    INSTANTIATE_TEST_SUITE_P (Determinism,
                              PrepareAgain,
                              ::testing::Values (Case { 44100.0, mono },
                                                 Case { 44100.0, stereo },
                                                 Case { 44100.0, monoToStereo },
                                                 Case { 48000.0, mono },
                                                 Case { 48000.0, stereo },
                                                 Case { 48000.0, monoToStereo },
                                                 Case { 48000.0, stereo, false }),
                              [] (const auto& testInfo)
                              {
                                  // The suffix keeps the names unique, as googletest requires: the
                                  // last case becomes StereoAt48000Live, and without it would
                                  // share its name with the offline stereo case at 48000.
                                  return std::string (testInfo.param.configuration.name) + "At"
                                         + std::to_string ((int)testInfo.param.rate)
                                         + (testInfo.param.offline ? "" : "Live");
                              });

    TEST (Determinism, PreparedAtAnotherRateRendersAsAnInstancePreparedOnlyThere)
    {
        ToneDialProcessor processor;
        setUp (processor, monoToStereo);
        processor.prepareToPlay (48000.0, blockSize);
        // The output is dropped; the render is there to leave the processor with a second of
        // played signal before the rate changes.
        render (processor, pluckedPhrase (48000.0, 1, wholeBlocks (1.0, 48000.0)));

        constexpr double rate = 44100.0;
        const auto input = pluckedPhrase (rate, 1, wholeBlocks (1.0, rate));
        processor.prepareToPlay (rate, blockSize);
        const auto output = render (processor, input);

        ToneDialProcessor fresh;
        setUp (fresh, monoToStereo);
        fresh.prepareToPlay (rate, blockSize);
        EXPECT_EQ (differences (output, render (fresh, input), rate), "");
    }

    //==============================================================================
    struct SettingChange
    {
        const char* name;
        std::function<void (ToneDialProcessor&)> apply;
    };

    // The lambda keeps the id as a bare pointer, so the id has to outlive the table; the string
    // literals passed below do. The value is in the parameter's own units, not 0 to 1.
    SettingChange hostParameter (const char* name, const char* id, float plainValue)
    {
        return { name, [id, plainValue] (ToneDialProcessor& p) { setParameter (p, id, plainValue); } };
    }

    // Each value should differ from the default: a change to the value already in force would let
    // its cases pass without showing that it was applied.
    const SettingChange settingChanges[] = {
        hostParameter ("AmpGain", "Amp-Gain", 2.5f),
        hostParameter ("InputVolume", "Input-Volume", -9.0f),
        hostParameter ("OutputVolume", "Output-Volume", 4.0f),
        hostParameter ("DelayTime", "Delay-Time", 610.0f),
        hostParameter ("DelayFeedback", "Delay-Feedback", 75.0f),
        hostParameter ("DelayLevel", "Delay-Level", 90.0f),
        hostParameter ("DelayOff", "Delay-On", 0.0f),
        hostParameter ("PingPongOff", "Delay-Ping-Pong", 0.0f),
        hostParameter ("DoublerDepth", "depth", 95.0f),
        hostParameter ("DoublerAmount", "amount", 90.0f),
        hostParameter ("DoublerOff", "doubler_power", 0.0f),
        hostParameter ("Pan", "pan", -60.0f),
        hostParameter ("PowerOff", "Bypass", 0.0f),
        { "EqMidGain",
          [] (ToneDialProcessor& p)
          { p.eqProcessor->moduleState.setProperty (hv::ids::midMidPeakGain, 9.0, nullptr); } },
    };

    enum class When
    {
        beforePreparing,
        afterPreparing
    };

    // Holds its own copy of the change, so the case does not depend on the table it was made from.
    struct ChangeCase
    {
        SettingChange change;
        When when;
    };

    class SettingChangedAroundPreparing : public ::testing::TestWithParam<ChangeCase>
    {
    };

    /** A processor that has played, then had a setting changed just before or just after it was
        prepared again, renders from its first sample as one created with that setting. */
    TEST_P (SettingChangedAroundPreparing, RendersAsAProcessorCreatedWithIt)
    {
        const auto& c = GetParam();
        constexpr double rate = 48000.0;
        const auto input = pluckedPhrase (rate, 1, wholeBlocks (1.0, rate));

        ToneDialProcessor played;
        setUp (played, monoToStereo);
        played.prepareToPlay (rate, blockSize);
        render (played, input);

        // Just one of the two ifs applies the change, while the preparation between them runs in
        // either case.
        if (c.when == When::beforePreparing)
            c.change.apply (played);

        played.prepareToPlay (rate, blockSize);

        // Between preparing and the first block: where a VST3 host delivers the parameter changes
        // of the first process call.
        if (c.when == When::afterPreparing)
            c.change.apply (played);

        const auto output = render (played, input);

        // The reference gets the setting before its only preparation and has never played with
        // another value. If the played processor still glided from the old value to the new one,
        // its first samples would differ.
        ToneDialProcessor created;
        setUp (created, monoToStereo);
        c.change.apply (created);
        created.prepareToPlay (rate, blockSize);
        const auto expected = render (created, input);

        EXPECT_EQ (differences (output, expected, rate), "");
    }

    std::vector<ChangeCase> allChangeCases()
    {
        std::vector<ChangeCase> cases;
        // Pairs each of the 14 changes with both moments, which makes 28 cases.
        for (const auto& change : settingChanges)
            for (auto when : { When::beforePreparing, When::afterPreparing })
                cases.push_back ({ change, when });
        return cases;
    }

    INSTANTIATE_TEST_SUITE_P (Determinism,
                              SettingChangedAroundPreparing,
                              ::testing::ValuesIn (allChangeCases()),
                              [] (const auto& testInfo)
                              {
                                  // Joins the change and the moment, as in DelayOffAfterPreparing,
                                  // so the two cases of one change keep separate names.
                                  return std::string (testInfo.param.change.name)
                                         + (testInfo.param.when == When::beforePreparing ? "BeforePreparing"
                                                                                         : "AfterPreparing");
                              });

    //==============================================================================
    struct ModuleCase
    {
        const char* name;
        std::function<juce::AudioProcessor*(ToneDialProcessor&)> module;
    };

    class ModulePreparedAgain : public ::testing::TestWithParam<ModuleCase>
    {
    };

    /** Each module on its own, prepared directly as the graph does: after its prepareToPlay it
        renders the same bits again, and the same bits as the module of another instance. */
    TEST_P (ModulePreparedAgain, RendersTheSameBits)
    {
        const auto& c = GetParam();
        constexpr double rate = 44100.0;
        const auto input = pluckedPhrase (rate, 2, wholeBlocks (2.0, rate));

        ToneDialProcessor processor, other;
        // Both instances go through the same setup and preparation, so that the modules taken from
        // them start with equal settings.
        for (auto* p : { &processor, &other })
        {
            setUp (*p, stereo);
            p->prepareToPlay (rate, blockSize);
        }

        auto* module = c.module (processor);
        ASSERT_NE (module, nullptr);
        module->prepareToPlay (rate, blockSize);
        // render goes by the module's own channel counts, not the processor's, so a module with a
        // single input would be fed only the first channel of the phrase.
        const auto first = render (*module, input);

        module->prepareToPlay (rate, blockSize);
        const auto again = render (*module, input);

        // This module has been prepared but has not rendered in this test, so it stands as the
        // unplayed reference for the one that has.
        auto* otherModule = c.module (other);
        otherModule->prepareToPlay (rate, blockSize);
        const auto fromOther = render (*otherModule, input);

        // Rules out a match between two silent outputs. The limit is a tenth of the one used for
        // the whole chain.
        ASSERT_GT (first.getMagnitude (0, first.getNumSamples()), 1.0e-3f) << "the module sounds";
        EXPECT_EQ (differences (again, first, rate), "") << "prepared again";
        EXPECT_EQ (differences (fromOther, first, rate), "") << "another instance";
    }

    INSTANTIATE_TEST_SUITE_P (
        Determinism,
        ModulePreparedAgain,
        ::testing::Values (
            ModuleCase { "Amp", [] (ToneDialProcessor& p) -> juce::AudioProcessor* { return p.ampProcessor; } },
            ModuleCase { "Cab", [] (ToneDialProcessor& p) -> juce::AudioProcessor* { return p.cabProcessor; } },
            ModuleCase { "Zelta", [] (ToneDialProcessor& p) -> juce::AudioProcessor* { return p.zelta1Processor; } },
            ModuleCase { "Eq", [] (ToneDialProcessor& p) -> juce::AudioProcessor* { return p.eqProcessor; } },
            ModuleCase { "Doubler", [] (ToneDialProcessor& p) -> juce::AudioProcessor* { return p.doublerProcessor; } },
            ModuleCase { "Delay", [] (ToneDialProcessor& p) -> juce::AudioProcessor* { return p.delayProcessor; } },
            ModuleCase { "Panner", [] (ToneDialProcessor& p) -> juce::AudioProcessor* { return p.pannerProcessor; } },
            ModuleCase { "Gainer", [] (ToneDialProcessor& p) -> juce::AudioProcessor* { return p.gainerProcessor; } }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
