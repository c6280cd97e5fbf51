#include "modules/base/HalvaneProcessorModuleBase.h"
#include "DoublingModule.h"
#include "support/AllocationCounter.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace
{
    using testing_support::ScopedLogCapture;

    constexpr int rampLength = 2205; // floor (0.05 * 44100)

    using module_testing::DoublingModule;

    /** A module with no processing of its own, for the state tests. */
    class NamedModule final : public HalvaneProcessorModuleBase
    {
    public:
        using juce::AudioProcessor::processBlock;

        explicit NamedModule (const juce::String& name)
            : HalvaneProcessorModuleBase (name, 0)
        {
        }

        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    };

    void setSwitch (juce::AudioParameterBool& parameter, bool on)
    {
        parameter.setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    /** Keeps a buffer and runs blocks of a constant input through a module. */
    struct Runner
    {
        explicit Runner (HalvaneProcessorModuleBase& m, int maximumBlockSize = 512, int numChannels = 2)
            : module (m)
            , buffer (numChannels, maximumBlockSize)
        {
        }

        const juce::AudioBuffer<float>& run (int numSamples, float input = 1.0f)
        {
            buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), input, numSamples);

            module.processBlock (buffer, midi);
            return buffer;
        }

        HalvaneProcessorModuleBase& module;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };

    /** What a block of constant input 1 gives with the wet gain w: the processed part doubles it,
        the dry part is the input (or silence for a parallel module). */
    float expectedOutput (int mode, float wetGain)
    {
        return 2.0f * wetGain + (mode == 1 ? 0.0f : 1.0f - wetGain);
    }

    void expectFrames (const juce::AudioBuffer<float>& out, int mode, int firstFrame, float (*wetAt) (int))
    {
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_NEAR (out.getSample (ch, i), expectedOutput (mode, wetAt (firstFrame + i + 1)), 1.0e-4f)
                    << "channel " << ch << ", frame " << firstFrame + i + 1;
    }

    float fadingOut (int frame)
    {
        return juce::jmax (0.0f, 1.0f - (float)frame / rampLength);
    }
    float fadingIn (int frame)
    {
        return juce::jmin (1.0f, (float)frame / rampLength);
    }

    std::string bytesOf (const juce::MemoryBlock& block)
    {
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    /** Prepares the module and plays one block: from then on a switch fades (the first block after
        preparing takes it at once). */
    void prepareAndPlay (DoublingModule& module, Runner& runner)
    {
        module.prepareToPlay (44100.0, 512);
        runner.run (512);
    }

    void loadState (HalvaneProcessorModuleBase& module, const std::string& text)
    {
        module.setStateInformation (text.data(), (int)text.size());
    }

    //==============================================================================
    TEST (HalvaneProcessorModuleBase, SteadyStatesProcessOrSkipByMode)
    {
        struct Case
        {
            int mode;
            bool bypassed;
            float output;
            bool processed;
        };

        const Case cases[] = {
            { 0, false, 2.0f, true }, { 1, false, 2.0f, true }, { 0, true, 1.0f, false },
            { 1, true, 0.0f, false }, { 3, true, 1.0f, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "mode " << c.mode << (c.bypassed ? ", bypassed" : ", active"));
            DoublingModule module (c.mode);

            // Set before preparation, the switch acts at once, without a fade.
            setSwitch (*module.bypassParameter, c.bypassed);
            module.prepareToPlay (44100.0, 512);
            EXPECT_FALSE (module.isRamping());

            Runner runner (module);
            for (int block = 0; block < 3; ++block)
            {
                const auto& out = runner.run (512);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        ASSERT_EQ (out.getSample (ch, i), c.output);
            }

            if (c.mode == 1 && c.bypassed)
            {
                EXPECT_TRUE (runner.buffer.hasBeenCleared());
            }

            EXPECT_EQ (module.numProcessCalls, c.processed ? 3 : 0);
            EXPECT_EQ (module.numResets, 0);
        }
    }

    TEST (HalvaneProcessorModuleBase, FadesFollowTheRampAndAFadeOutResetsOnce)
    {
        struct Case
        {
            int mode;
            bool switchOn; // else off, starting bypassed
            std::vector<int> blocks;
            int expectedResets;
        };

        // Blocks of mixed lengths: the silent dry part of a parallel module must fit each of them.
        const Case cases[] = {
            { 0, true, { 512, 512, 512, 512, 512 }, 1 },
            { 1, true, { 100, 512, 37, 512, 512, 512, 512 }, 1 },
            { 0, false, { 512, 512, 512, 512, 512 }, 0 },
            { 1, false, { 512, 300, 512, 512, 512, 512 }, 0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "mode " << c.mode << (c.switchOn ? ", switched on" : ", switched off"));
            DoublingModule module (c.mode);
            setSwitch (*module.bypassParameter, !c.switchOn);
            Runner runner (module);
            prepareAndPlay (module, runner);

            setSwitch (*module.bypassParameter, c.switchOn);

            int frame = 0;
            for (auto length : c.blocks)
            {
                expectFrames (runner.run (length), c.mode, frame, c.switchOn ? fadingOut : fadingIn);
                EXPECT_EQ (module.numResets, 0);
                frame += length;
            }

            ASSERT_GE (frame, rampLength);
            const auto processCalls = module.numProcessCalls;

            // The first block after the ramp is the steady state: skipped after a fade-out.
            for (int block = 0; block < 3; ++block)
            {
                const auto& out = runner.run (512);
                EXPECT_EQ (out.getSample (0, 0), c.switchOn ? expectedOutput (c.mode, 0.0f) : 2.0f);
                EXPECT_EQ (module.numResets, c.expectedResets);
            }

            EXPECT_EQ (module.numProcessCalls, processCalls + (c.switchOn ? 0 : 3));
        }
    }

    TEST (HalvaneProcessorModuleBase, ASwitchSetBetweenPreparingAndTheFirstBlockAppliesAtOnce)
    {
        // Nothing has played since preparing, so there is nothing to fade from; later changes fade.
        for (const auto mode : { 0, 1 })
        {
            for (const auto bypassed : { true, false })
            {
                SCOPED_TRACE (testing::Message() << "mode " << mode << (bypassed ? ", bypassed" : ", processing"));
                DoublingModule module (mode);
                setSwitch (*module.bypassParameter, !bypassed);
                module.prepareToPlay (44100.0, 512);
                Runner runner (module);

                setSwitch (*module.bypassParameter, bypassed);
                const auto& first = runner.run (512);
                const auto expected = bypassed ? expectedOutput (mode, 0.0f) : 2.0f;
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        ASSERT_EQ (first.getSample (ch, i), expected) << "channel " << ch << ", frame " << i;

                EXPECT_FALSE (module.isRamping());
                EXPECT_EQ (module.numResets, 0);

                setSwitch (*module.bypassParameter, !bypassed);
                expectFrames (runner.run (512), mode, 0, bypassed ? fadingIn : fadingOut);
            }
        }
    }

    TEST (HalvaneProcessorModuleBase, SwitchTurnedBackDuringAFadeNeverResets)
    {
        DoublingModule module (0);
        module.prepareToPlay (44100.0, 512);
        Runner runner (module);

        setSwitch (*module.bypassParameter, true);
        runner.run (512);
        runner.run (512);
        setSwitch (*module.bypassParameter, false);

        for (int block = 0; block < 8; ++block)
            runner.run (512);

        EXPECT_FALSE (module.isRamping());
        EXPECT_EQ (runner.run (512).getSample (1, 511), 2.0f);
        EXPECT_EQ (module.numResets, 0);
    }

    TEST (HalvaneProcessorModuleBase, SilenceFlagSkipsBlocksAndHoldsTheRampStill)
    {
        for (const auto mode : { 0, 1 })
        {
            SCOPED_TRACE (mode);
            std::atomic<bool> inputIsSilent { false };
            DoublingModule module (mode);
            module.silenceFlag = &inputIsSilent;
            module.prepareToPlay (44100.0, 512);
            Runner runner (module);

            // Steady and active, a silent input still skips the processing.
            inputIsSilent = true;
            EXPECT_EQ (runner.run (512).getSample (0, 0), mode == 1 ? 0.0f : 1.0f);
            EXPECT_EQ (module.numProcessCalls, 0);

            inputIsSilent = false;
            setSwitch (*module.bypassParameter, true);
            expectFrames (runner.run (512), mode, 0, fadingOut);

            inputIsSilent = true;
            for (int block = 0; block < 3; ++block)
                EXPECT_EQ (runner.run (512).getSample (1, 100), mode == 1 ? 0.0f : 1.0f);
            EXPECT_EQ (module.numProcessCalls, 1);
            EXPECT_TRUE (module.isRamping());

            inputIsSilent = false;
            expectFrames (runner.run (512), mode, 512, fadingOut);
            EXPECT_EQ (module.numResets, 0);
        }
    }

    TEST (HalvaneProcessorModuleBase, LinkedSwitchIsMirroredAtTheNextBlock)
    {
        DoublingModule leader (0), follower (0);
        follower.linkedBypassParameter = leader.bypassParameter;
        Runner runner (follower);
        prepareAndPlay (follower, runner);

        setSwitch (*leader.bypassParameter, true);
        EXPECT_EQ (follower.bypassParameter->get(), false);

        // The mirrored switch starts the fade in the same block.
        expectFrames (runner.run (512), 0, 0, fadingOut);
        EXPECT_EQ (follower.bypassParameter->get(), true);

        setSwitch (*leader.bypassParameter, false);
        const auto& back = runner.run (512);
        EXPECT_EQ (follower.bypassParameter->get(), false);
        const auto reached = 1.0f - 512.0f / rampLength;
        EXPECT_NEAR (back.getSample (0, 0), expectedOutput (0, reached + (1.0f - reached) / rampLength), 2.0e-5f);
    }

    TEST (HalvaneProcessorModuleBase, AGoneLinkLeavesTheOwnSwitchAlone)
    {
        auto leader = std::make_shared<juce::AudioParameterBool> (juce::ParameterID { "bypass", 0 }, "Bypass", false);
        DoublingModule follower (0);
        follower.linkedBypassParameter = leader;
        Runner runner (follower);
        prepareAndPlay (follower, runner);

        leader.reset();
        setSwitch (*follower.bypassParameter, true);
        runner.run (512);

        EXPECT_EQ (follower.bypassParameter->get(), true);
        EXPECT_TRUE (follower.isRamping());
    }

    TEST (HalvaneProcessorModuleBase, ChannelChangeIsLoggedAndResizesTheDryFifo)
    {
        for (const auto widen : { false, true })
        {
            SCOPED_TRACE (widen);
            hv::AudioThreadLog::getInstance().drain();
            ScopedLogCapture capture;

            DoublingModule module (0);
            module.prepareToPlay (44100.0, 512);
            // The line is queued and written on the message thread: what construction wrote first.
            hv::AudioThreadLog::getInstance().drain();
            capture.clear();

            if (widen)
            {
                ASSERT_TRUE (module.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::discreteChannels (4)));
                ASSERT_TRUE (module.setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::discreteChannels (4)));
            }

            Runner runner (module, 512, 4);
            runner.run (512);
            setSwitch (*module.bypassParameter, true);
            const auto& out = runner.run (512);
            hv::AudioThreadLog::getInstance().drain();

            const auto lines = capture.lines();
            // Only output channels are touched: with two outputs, channel 3 of the block is an input
            // the module must leave alone (in the graph it may be another node's buffer).
            if (widen)
                EXPECT_NEAR (out.getSample (3, 0), 2.0f * (1.0f - 1.0f / rampLength) + 1.0f / rampLength, 2.0e-5f);
            else
                EXPECT_EQ (out.getSample (3, 0), 1.0f);

            int timeLines = 0;
            for (const auto& line : lines)
            {
                if (!line.startsWith ("numChannelsChanged called at "))
                    continue;

                ++timeLines;
                const auto stamp = line.fromFirstOccurrenceOf ("called at ", false, false).toStdString();
                EXPECT_TRUE (std::regex_match (
                    stamp, std::regex (R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}(Z|[+-]\d{2}:\d{2}))")))
                    << stamp;
            }

            EXPECT_EQ (timeLines, widen ? 2 : 0);
            EXPECT_FALSE (lines.contains (
                "BypassMixer::pushDrySamples: drySamples.getNumChannels() > bufferDry.getNumChannels()"));
        }
    }

    //==============================================================================
    TEST (HalvaneProcessorModuleBase, StateIsTheTreeAsXmlText)
    {
        struct Case
        {
            const char* name;
            std::function<void (juce::ValueTree&)> fill;
            std::string body;
        };

        const Case cases[] = {
            { "Cab",
              [] (auto& t) { t.setProperty ("convolutionOut", 5.0, nullptr); },
              "<Cab convolutionOut=\"5.0\"/>\r\n" },
            { "Amp",
              [] (auto& t)
              {
                  t.setProperty ("on", true, nullptr);
                  t.setProperty ("count", 3, nullptr);
                  t.setProperty ("label", "a<b", nullptr);
              },
              "<Amp on=\"1\" count=\"3\" label=\"a&lt;b\"/>\r\n" },
            // Each attribute takes 20 characters: three fill exactly 60 and don't wrap, the fourth
            // passes 60, so the fifth starts a line under the first.
            { "Doubler",
              [] (auto& t)
              {
                  for (auto* name :
                       { "feedbackLevel", "delayTimeInMs", "modulationAmt", "pingPongWidth", "chorusVoicesX" })
                      t.setProperty (name, 1.5, nullptr);
              },
              "<Doubler feedbackLevel=\"1.5\" delayTimeInMs=\"1.5\" modulationAmt=\"1.5\" pingPongWidth=\"1.5\"\r\n"
              "         chorusVoicesX=\"1.5\"/>\r\n" },
            { "Cab",
              [] (auto& t)
              {
                  t.setProperty ("convolutionOut", 5.0, nullptr);
                  juce::ValueTree child ("IR");
                  child.setProperty ("name", "x", nullptr);
                  t.appendChild (child, nullptr);
              },
              "<Cab convolutionOut=\"5.0\">\r\n  <IR name=\"x\"/>\r\n</Cab>\r\n" },
            { "Empty", [] (auto&) {}, "<Empty/>\r\n" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            NamedModule module (c.name);
            c.fill (module.moduleState);

            juce::MemoryBlock block;
            module.getStateInformation (block);

            EXPECT_EQ (bytesOf (block), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n" + c.body);
        }
    }

    TEST (HalvaneProcessorModuleBase, DefaultsDocumentSavesBackUnchanged)
    {
        const std::string defaults =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Cab convolutionOut=\"5.0\"/>\r\n";
        DoublingModule module (0);
        module.moduleState.setProperty ("stale", 1.0, nullptr);

        loadState (module, defaults);
        EXPECT_TRUE (module.moduleState["convolutionOut"].isString());
        EXPECT_TRUE (module.changedProperties.contains ("convolutionOut"));

        juce::MemoryBlock saved;
        module.getStateInformation (saved);
        EXPECT_EQ (bytesOf (saved),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Doubling convolutionOut=\"5.0\"/>\r\n");

        // Through a module of that name the text comes back byte for byte.
        NamedModule cab ("Cab");
        loadState (cab, defaults);
        cab.getStateInformation (saved);
        EXPECT_EQ (bytesOf (saved), defaults);
    }

    TEST (HalvaneProcessorModuleBase, LoadingCopiesPropertiesAndChildren)
    {
        struct Case
        {
            const char* description;
            std::string document;
            std::string properties; // name=value, in order
            std::string children;
        };

        const Case cases[] = {
            { "another root tag", "<Other a=\"1\" b=\"x\"/>", "a=1 b=x", "" },
            { "children replaced", "<Doubling a=\"2\"><New k=\"v\"/><Newer/></Doubling>", "a=2", "New Newer" },
            { "not XML", "this is not xml", "", "" },
            { "empty", "", "", "" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.description);
            DoublingModule module (0);
            module.moduleState.setProperty ("a", 0.0, nullptr);
            module.moduleState.setProperty ("c", 2.0, nullptr);
            module.moduleState.appendChild (juce::ValueTree ("Old"), nullptr);
            module.changedProperties.clear();

            loadState (module, c.document);

            const auto& state = module.moduleState;
            EXPECT_EQ (state.getType().toString(), "Doubling");

            juce::StringArray properties, children;
            for (int i = 0; i < state.getNumProperties(); ++i)
            {
                const auto name = state.getPropertyName (i);
                EXPECT_TRUE (state[name].isString()) << name.toString();
                properties.add (name.toString() + "=" + state[name].toString());
            }
            for (const auto& child : state)
                children.add (child.getType().toString());

            EXPECT_EQ (properties.joinIntoString (" ").toStdString(), c.properties);
            EXPECT_EQ (children.joinIntoString (" ").toStdString(), c.children);

            // Every change was announced during the call; "c" always goes.
            EXPECT_TRUE (module.changedProperties.contains ("c"));
            EXPECT_TRUE (module.changedProperties.contains ("a"));
        }
    }

    TEST (HalvaneProcessorModuleBase, ARestoreStartsFromTheDefaults)
    {
        const std::string defaults = "<Doubling a=\"1\" b=\"2\"><Kept/></Doubling>";

        struct Case
        {
            const char* description;
            std::string document;
            std::string properties; // name=value, in order
            std::string children;
            bool logged;
        };

        const Case cases[] = {
            { "partial", "<Doubling a=\"5\"/>", "a=5 b=2", "Kept", false },
            { "another property", "<Doubling c=\"3\"/>", "a=1 b=2 c=3", "Kept", false },
            { "its own children", "<Doubling b=\"4\"><New/></Doubling>", "a=1 b=4", "New", false },
            { "not XML", "this is not xml", "a=1 b=2", "Kept", true },
            { "empty", "", "a=1 b=2", "Kept", false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.description);
            DoublingModule module (0);
            module.setDefaultStateInformation (defaults.data(), (int)defaults.size());

            // Whatever an earlier restore left behind goes.
            module.moduleState.setProperty ("a", 9.0, nullptr);
            module.moduleState.setProperty ("stale", 1.0, nullptr);
            module.moduleState.appendChild (juce::ValueTree ("Old"), nullptr);

            ScopedLogCapture log;
            loadState (module, c.document);

            const auto& state = module.moduleState;
            juce::StringArray properties, children;
            for (int i = 0; i < state.getNumProperties(); ++i)
                properties.add (state.getPropertyName (i).toString() + "="
                                + state[state.getPropertyName (i)].toString());
            for (const auto& child : state)
                children.add (child.getType().toString());

            EXPECT_EQ (properties.joinIntoString (" ").toStdString(), c.properties);
            EXPECT_EQ (children.joinIntoString (" ").toStdString(), c.children);
            EXPECT_EQ (log.contains ("The saved state of Doubling is not a document: its defaults are used"), c.logged);
        }

        // Defaults that aren't a document are reported and leave the previous ones.
        DoublingModule module (0);
        module.setDefaultStateInformation (defaults.data(), (int)defaults.size());
        ScopedLogCapture log;
        module.setDefaultStateInformation ("<", 1);
        EXPECT_TRUE (log.contains ("The defaults of Doubling are not a document: they stay as they were"));
        module.resetToDefaultState();
        EXPECT_EQ (module.moduleState["b"].toString(), "2");
    }

    //==============================================================================
    TEST (HalvaneProcessorModuleBase, ProcessingAllocatesNothingInAnyState)
    {
        enum class State
        {
            active,
            fadingOut,
            bypassed,
            fadingIn,
            silent,
            linkFlip,
            shorterThenLonger
        };

        struct Case
        {
            const char* name;
            State state;
        };

        const Case cases[] = {
            { "active", State::active },
            { "fading out", State::fadingOut },
            { "bypassed", State::bypassed },
            { "fading in", State::fadingIn },
            { "silent", State::silent },
            { "linked switch flips", State::linkFlip },
            { "short block, then a full one", State::shorterThenLonger },
        };

        for (const auto mode : { 0, 1 })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (testing::Message() << "mode " << mode << ", " << c.name);
                std::atomic<bool> inputIsSilent { c.state == State::silent };
                DoublingModule leader (0), module (mode);
                module.silenceFlag = &inputIsSilent;
                module.linkedBypassParameter = leader.bypassParameter;

                const auto startBypassed = c.state == State::bypassed || c.state == State::fadingIn;
                setSwitch (*leader.bypassParameter, startBypassed);
                setSwitch (*module.bypassParameter, startBypassed);
                module.prepareToPlay (44100.0, 512);

                Runner runner (module);
                runner.run (512);

                if (c.state == State::fadingOut || c.state == State::shorterThenLonger)
                    setSwitch (*leader.bypassParameter, true);
                else if (c.state == State::fadingIn)
                    setSwitch (*leader.bypassParameter, false);

                // The host's buffer: JUCE reallocates it once when it first grows back after shrinking,
                // so do that here, outside the count.
                juce::AudioBuffer<float> buffer;
                buffer.setSize (2, 512);
                juce::MidiBuffer midi;
                std::size_t allocations = 0;
                {
                    testing_support::ScopedAllocationCount count;

                    for (int block = 0; block < 8; ++block)
                    {
                        if (c.state == State::linkFlip)
                            setSwitch (*leader.bypassParameter, block % 3 == 0);

                        const auto length = c.state == State::shorterThenLonger && block % 2 == 0 ? 64 : 512;
                        buffer.setSize (2, length, false, false, true);
                        module.processBlock (buffer, midi);
                    }

                    allocations = count.count();
                }

                EXPECT_EQ (allocations, 0u);
            }
    }
} // namespace
