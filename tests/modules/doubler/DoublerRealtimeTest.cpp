// The Doubler on the audio thread: nothing allocated or freed while blocks run and parameters
// move, the module tree left to the message thread and its display values kept from the engines,
// changes from other threads while another thread renders, and long runs at extreme settings.
#include "DoublerTestHelpers.h"
#include "support/AllocationCounter.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    using namespace doubler_testing;
    using testing_support::ScopedAllocationCount;
    using testing_support::ScopedFreeCount;

    // Typed double to match the arguments of prepare and fillSine. With blocks of 128 frames, one
    // block at this rate lasts about 2.7 ms, which is how the block counts below turn into time.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;

    /** Records every change of the module tree and whether it came on the message thread. */
    struct TreeProbe final : juce::ValueTree::Listener
    {
        // Registers on the probe's own handle. A ValueTree's listeners belong to the handle they
        // were added to, while changes made through any handle to the same data reach them.
        explicit TreeProbe (juce::ValueTree& t)
            : tree (t)
        {
            tree.addListener (this);
        }

        // Unregisters through the same handle that registered. A probe must therefore be destroyed
        // before the message loop can change the tree again, which declaring it after the doubler
        // ensures.
        ~TreeProbe() override { tree.removeListener (this); }

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            // setProperty notifies only when a value really differs, so this counts changes and
            // not write attempts.
            ++changes;
            // On a foreign thread the first test already decides, so the plain bool is read on the
            // message thread only. The flag catches what the thread test cannot: a write made from
            // inside processBlock while the test calls it on the message thread.
            if (!juce::MessageManager::existsAndIsCurrentThread() || insideProcessBlock)
                ++changesOffTheMessageThread;
        }

        // A second handle on the module's shared data, not a copy of its values. It has to live as
        // long as the registration.
        juce::ValueTree tree;
        std::atomic<int> changes { 0 };
        std::atomic<int> changesOffTheMessageThread { 0 };
        // Not atomic, because both its writes, around processBlock, and its reads happen on the
        // message thread.
        bool insideProcessBlock = false;
    };

    /** Runs bodies on their own threads while this (the message) thread keeps delivering timers. */
    void runBesideMessageLoop (std::vector<std::function<void()>> bodies)
    {
        // Holds the full count before the first thread starts. Counting up as threads launch could
        // let the loop below see zero while later bodies have not begun.
        std::atomic<int> running { (int)bodies.size() };
        std::vector<std::thread> threads;

        // Each thread gets its own copy of the body but shares the counter by reference, which
        // stays valid because every thread is joined before this function returns.
        for (auto& body : bodies)
            threads.emplace_back (
                [&running, body]
                {
                    body();
                    --running;
                });

        // Joining straight away would block the message thread, and no timer could run beside the
        // bodies. Pumping until the count is zero keeps timers firing during the whole overlap.
        while (running.load() > 0)
            testing_support::pumpMessages (5);

        for (auto& t : threads)
            t.join();
    }

    // A silent yes or no for pumpMessagesUntil to poll; expectations here would report a failure
    // on each round before the timer has caught up. The tree holds doubles, so each is narrowed to
    // float before the exact comparison. The right voice's pitch is the left one negated.
    bool treeMirrorsTheModule (const hv::DoublerProcessor& doubler)
    {
        const auto& state = doubler.moduleState;
        return (float)(double)state[hv::ids::pitchLeft] == doubler.getPitchCents()
            && (float)(double)state[hv::ids::pitchRight] == -doubler.getPitchCents()
            && (float)(double)state[hv::ids::modDepth] == doubler.getModulationDepth()
            && (float)(double)state[hv::ids::wetGain] == doubler.getWetGainLinear();
    }

    // The same four comparisons as treeMirrorsTheModule, made once after polling, so that a
    // timeout shows which value lags and by how much.
    void expectTreeMirrorsTheModule (const hv::DoublerProcessor& doubler)
    {
        const auto& state = doubler.moduleState;
        EXPECT_FLOAT_EQ ((float)(double)state[hv::ids::pitchLeft], doubler.getPitchCents());
        EXPECT_FLOAT_EQ ((float)(double)state[hv::ids::pitchRight], -doubler.getPitchCents());
        EXPECT_FLOAT_EQ ((float)(double)state[hv::ids::modDepth], doubler.getModulationDepth());
        EXPECT_FLOAT_EQ ((float)(double)state[hv::ids::wetGain], doubler.getWetGainLinear());
    }

    TEST (DoublerRealtime, BlocksAllocateAndFreeNothingWhileParametersMoveAndPowerCycles)
    {
        ParameterHost host;
        auto doubler = makeDoubler (host);
        applyProductVoicing (*doubler);
        prepare (*doubler, rate, blockSize);

        // Starting at 1 makes the test fail if the thread ends without storing its counts; zeros
        // here would pass unnoticed.
        std::size_t allocations = 1, frees = 1;

        std::thread audio (
            [&]
            {
                // Allocated before the counters exist and destroyed after they are read, so the
                // test's own buffer is not counted.
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;

                // 37 and 53 share no factor with 101, so over 101 blocks each parameter visits
                // every whole value from 0 to 100 in large jumps: depth runs 0, 37, 74, 10 and so
                // on. Power goes off at block 100 of each 300 and returns 100 blocks, about 267
                // ms, later.
                const auto block = [&] (int i)
                {
                    // Host automation arrives on the audio thread between blocks.
                    ParameterHost::set (*host.depth, (float)((i * 37) % 101));
                    ParameterHost::set (*host.amount, (float)((i * 53) % 101));
                    if (i % 300 == 100)
                        ParameterHost::set (*host.power, false); // fades out and resets within the block run
                    if (i % 300 == 200)
                        ParameterHost::set (*host.power, true);

                    testing_support::fillSine (buffer, rate, 220.0 + i, 0.5f);
                    doubler->processBlock (buffer, midi);
                };

                // A warm-up holding one whole power cycle, so that work done only the first time a
                // path is taken falls outside the measurement.
                for (int i = 0; i < 300; ++i)
                    block (i);

                const ScopedAllocationCount allocationCount;
                const ScopedFreeCount freeCount;

                // 900 counted blocks, with three more power cycles at 400/500, 700/800 and
                // 1000/1100.
                for (int i = 300; i < 1200; ++i)
                    block (i);

                // Read while both counters are still in scope. The results are checked after the
                // join, which also makes these plain variables readable on the test's thread.
                allocations = allocationCount.count();
                frees = freeCount.count();
            });
        audio.join();

        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (frees, 0u);
    }

    TEST (DoublerRealtime, DisplayValuesReachTheTreeOnlyOnTheMessageThread)
    {
        ParameterHost host;
        auto doubler = makeDoubler (host);
        applyProductVoicing (*doubler);
        prepare (*doubler, rate, blockSize);

        // Attached after voicing and prepare, so their own writes to the tree are not counted.
        TreeProbe probe (doubler->moduleState);
        juce::MidiBuffer midi;

        // Automation on the audio thread: the tree stays as it was until the message loop runs.
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                ParameterHost::set (*host.depth, 100.0f);
                ParameterHost::set (*host.amount, 80.0f);
                for (int i = 0; i < 10; ++i)
                {
                    testing_support::fillSine (buffer, rate, 220.0, 0.5f);
                    doubler->processBlock (buffer, midi);
                }
            });
        // The message thread waits here without delivering messages, so no timer can have written
        // to the tree when the next checks run.
        audio.join();

        EXPECT_EQ (probe.changes.load(), 0);
        // Still 9 cents, the value for the untouched parameters, although depth is already 100.
        EXPECT_NEAR ((double)doubler->moduleState[hv::ids::pitchLeft], 9.0, 1.0e-4);

        // Waits for the state and not for a fixed time, as the moment of the timer's next tick is
        // not known here.
        testing_support::pumpMessagesUntil ([&] { return treeMirrorsTheModule (*doubler); });
        // Depth 100 gives 15 cents and a modulation depth of 0.44.
        EXPECT_NEAR ((double)doubler->moduleState[hv::ids::pitchLeft], 15.0, 1.0e-4);
        EXPECT_NEAR ((double)doubler->moduleState[hv::ids::modDepth], 0.44, 1.0e-6);
        expectTreeMirrorsTheModule (*doubler);

        // The reset at the end of a fade runs inside a block, here on the message thread itself:
        // its reactions wait for the timer too.
        ParameterHost::set (*host.power, false);
        juce::AudioBuffer<float> buffer (2, blockSize);
        // Taken after power is switched off, so anything that change writes to the tree is already
        // in the count and only the blocks are judged.
        const auto changesBefore = probe.changes.load();

        // The argument is normalised, but 0 is the lower end on both scales. No listener hears of
        // it, so a later pitch of 3 cents can come only from the reset announcing the parameter
        // again.
        setSilently (*host.depth, 0.0f); // only the reset will tell
        // 40 blocks are 5120 samples, about 107 ms, enough for the fade to end and the reset to
        // run.
        for (int i = 0; i < 40; ++i)
        {
            testing_support::fillSine (buffer, rate, 220.0, 0.5f);
            // These blocks run on the message thread, where a tree write made by processBlock
            // would pass the probe's thread test. The flag makes it count as misplaced.
            probe.insideProcessBlock = true;
            doubler->processBlock (buffer, midi);
            probe.insideProcessBlock = false;
        }

        // Nothing has pumped messages since the count was taken, so the tree must be unchanged,
        // while the module's own pitch below has already moved.
        EXPECT_EQ (probe.changes.load(), changesBefore);
        EXPECT_NEAR (doubler->getPitchCents(), 3.0f, 1.0e-4f) << "the reset re-announced depth 0";

        testing_support::pumpMessagesUntil ([&] { return treeMirrorsTheModule (*doubler); });
        EXPECT_NEAR ((double)doubler->moduleState[hv::ids::pitchLeft], 3.0, 1.0e-4);
        expectTreeMirrorsTheModule (*doubler);
        EXPECT_EQ (probe.changesOffTheMessageThread.load(), 0);
    }

    /** Runs a hook once, just before the module's own reaction to a change of modDepth. */
    class InterruptedDoubler final : public hv::DoublerProcessor
    {
    public:
        using hv::DoublerProcessor::DoublerProcessor;

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            // The hook is swapped for an empty one before it is called, so a change of modDepth
            // caused by the hook itself cannot start it again.
            if (property == hv::ids::modDepth && beforeModDepthReaction != nullptr)
                std::exchange (beforeModDepthReaction, nullptr)();

            // Runs for every property, hook or not, so the module behaves as it normally would
            // apart from the delay.
            hv::DoublerProcessor::valueTreePropertyChanged (tree, property);
        }

        // Empty again once it has fired, which is how the test knows that the interruption took
        // place.
        std::function<void()> beforeModDepthReaction;
    };

    TEST (DoublerRealtime, DisplayWritesNeverReachTheEngines)
    {
        ParameterHost host;
        InterruptedDoubler doubler (host.amount, host.depth, host.power);
        applyProductVoicing (doubler);
        prepare (doubler, rate, blockSize);
        TreeProbe probe (doubler.moduleState);

        // Starts a thread and joins it at once. The steps stay in strict order, yet the body sees
        // itself off the message thread.
        const auto onAnotherThread = [] (const std::function<void()>& body) { std::thread (body).join(); };

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // The engines take up new settings when a block runs, so one silent block is rendered
        // before the modulator's target is read.
        const auto engineDepth = [&]
        {
            buffer.clear();
            doubler.processBlock (buffer, midi);
            return doubler.getModulator (1).getTargetDepth();
        };

        // Automation sets 78; off the message thread, publishing leaves the tree alone.
        onAnotherThread (
            [&]
            {
                ParameterHost::set (*host.depth, 78.0f);
                doubler.publishDisplayValues();
            });
        // Publishing from the other thread changed nothing in the tree, yet the engine below has
        // 0.22: its value comes by a path that does not pass through the display.
        EXPECT_EQ (probe.changes.load(), 0);
        EXPECT_NEAR (engineDepth(), 0.22, 1.0e-6);

        // The timer's write of 78's values, with the depth moving on to 100 while it runs.
        doubler.beforeModDepthReaction = [&] { onAnotherThread ([&] { ParameterHost::set (*host.depth, 100.0f); }); };
        // Called on the message thread, so it writes to the tree. The hook then moves depth to 100
        // after modDepth has been written but before the module reacts to that write.
        doubler.publishDisplayValues();
        // If the hook had not run, the checks that follow would pass without the overlap they are
        // about, so the test stops here.
        ASSERT_TRUE (doubler.beforeModDepthReaction == nullptr);
        // The write under way carries 78's value to the end: 0.22, half of the 0.44 that depth 100
        // gives.
        EXPECT_NEAR ((double)doubler.moduleState[hv::ids::modDepth], 0.22, 1.0e-6);

        // The next write shows 100, and the engine took 100, not the value on display before.
        doubler.publishDisplayValues();
        // Had the module taken its own display write of 0.22 for a request, that older value would
        // have replaced the newer one and the engine would read 0.22 here.
        EXPECT_NEAR (engineDepth(), 0.44, 1.0e-6);
        EXPECT_NEAR ((double)doubler.moduleState[hv::ids::modDepth], 0.44, 1.0e-6);
        expectTreeMirrorsTheModule (doubler);
        EXPECT_EQ (probe.changesOffTheMessageThread.load(), 0);
    }

    TEST (DoublerRealtime, ChangesFromOtherThreadsReachTheEnginesAtTheNextBlock)
    {
        ParameterHost host;
        auto doubler = makeDoubler (host);
        applyProductVoicing (*doubler);
        prepare (*doubler, rate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        buffer.clear();
        // One block first, so the engines have taken the voicing and the old targets checked below
        // are settled ones.
        doubler->processBlock (buffer, midi);

        std::thread other (
            [&]
            {
                ParameterHost::set (*host.depth, 100.0f);
                // The second way in: a property set directly on the tree from a foreign thread,
                // beside the host parameter above.
                doubler->moduleState.setProperty (hv::ids::delayRampTime, 20.0, nullptr);
            });
        other.join();

        // Asked for, but the engines keep their targets while no block has run.
        EXPECT_NEAR (doubler->getPitchCents(), 15.0f, 1.0e-4f);
        // The module already answers 15 cents, while the pitcher still has 9 and its delay is
        // still 38 ms. The gap between the two is what shows that the other thread did not touch
        // the engines.
        EXPECT_NEAR (doubler->getPitcher (0).getCents(), 9.0f, 1.0e-4f);
        EXPECT_EQ (doubler->getPitcher (1).getMaxDelayMs(), 38.0f);
        EXPECT_EQ (doubler->getModulator (1).getTargetDepth(), 0.0);

        // A single block has to carry over both changes, the parameter's and the property's.
        doubler->processBlock (buffer, midi);

        EXPECT_NEAR (doubler->getPitcher (0).getCents(), 15.0f, 1.0e-4f);
        EXPECT_NEAR (doubler->getPitcher (1).getCents(), -15.0f, 1.0e-4f);
        EXPECT_EQ (doubler->getPitcher (1).getMaxDelayMs(), 20.0f);
        EXPECT_NEAR (doubler->getModulator (1).getTargetDepth(), 0.44, 1.0e-6);
    }

    TEST (DoublerRealtime, DepthAndAmountChangeFromAnotherThreadWhileOneRenders)
    {
        ParameterHost host;
        auto doubler = makeDoubler (host);
        applyProductVoicing (*doubler);
        prepare (*doubler, rate, blockSize);

        TreeProbe probe (doubler->moduleState);
        // Only ever set to false, so a later finite block cannot hide an earlier bad one.
        std::atomic<bool> allFinite { true };

        runBesideMessageLoop ({
            [&]
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;

                // 3000 blocks are 8 seconds of audio, rendered as fast as the machine allows.
                // Neither loop waits for the other, so where the changes fall among the blocks
                // differs from run to run.
                for (int i = 0; i < 3000; ++i)
                {
                    testing_support::fillSine (buffer, rate, 330.0, 0.5f);
                    doubler->processBlock (buffer, midi);
                    if (!testing_support::isFinite (buffer))
                        allFinite = false;
                }
            },
            [&]
            {
                // Power goes off at 250 and on at 400 in each 500 steps, six times in all. The
                // last step asks for depth 65 and amount 74.
                for (int i = 0; i < 3000; ++i)
                {
                    ParameterHost::set (*host.depth, (float)((i * 37) % 101));
                    ParameterHost::set (*host.amount, (float)((i * 53) % 101));
                    if (i % 500 == 250)
                        ParameterHost::set (*host.power, false);
                    if (i % 500 == 400)
                        ParameterHost::set (*host.power, true);
                }
                ParameterHost::set (*host.power, true);
            },
        });

        EXPECT_TRUE (allFinite.load());

        // Whatever came last, the tree catches up on the message thread.
        testing_support::pumpMessagesUntil ([&] { return treeMirrorsTheModule (*doubler); });
        expectTreeMirrorsTheModule (*doubler);
        EXPECT_EQ (probe.changesOffTheMessageThread.load(), 0);

        ParameterHost::set (*host.depth, 100.0f);
        ParameterHost::set (*host.amount, 50.0f);
        EXPECT_NEAR (doubler->getPitchCents(), 15.0f, 1.0e-4f);
        EXPECT_NEAR (doubler->getWetGainLinear(), 0.43f, 5.0e-5f);
        // No messages are pumped after the two changes above: made on the message thread outside a
        // block, they show in the tree at once.
        expectTreeMirrorsTheModule (*doubler);
    }

    TEST (DoublerRealtime, TenMinutesAtExtremeSettingsStayFinite)
    {
        struct Setting
        {
            // A reference, so it must name an object that outlives the list, as the hv::ids
            // identifiers do. A temporary would leave it dangling.
            const juce::Identifier& id;
            juce::var value;
        };

        using Configuration = std::vector<Setting>;

        // Gives one value to every numeric property and another to every switch, so a whole
        // extreme configuration comes from two arguments.
        const auto everything = [] (const juce::var& number, const juce::var& flag)
        {
            Configuration c;
            for (auto* id : { &hv::ids::modDepth,
                              &hv::ids::pitchMax,
                              &hv::ids::modDepthMax,
                              &hv::ids::modDepthStart,
                              &hv::ids::modMaxDelayLength,
                              &hv::ids::modLfoFreq,
                              &hv::ids::delayRampTime,
                              &hv::ids::delayLeft,
                              &hv::ids::delayRight,
                              &hv::ids::panLeft,
                              &hv::ids::panRight,
                              &hv::ids::wetGain,
                              &hv::ids::dryGain,
                              &hv::ids::wetTrimDB,
                              &hv::ids::allPassFreq,
                              &hv::ids::window,
                              &hv::ids::pitchLeft,
                              &hv::ids::pitchRight })
                c.push_back ({ *id, number });
            for (auto* id : { &hv::ids::mute1,
                              &hv::ids::mute1_05,
                              &hv::ids::mute2,
                              &hv::ids::mute2_05,
                              &hv::ids::bypassPitchers,
                              &hv::ids::bypassModulators,
                              &hv::ids::bypassAllPass,
                              &hv::ids::polarity })
                c.push_back ({ *id, flag });
            return c;
        };

        auto maxima = everything (1.0e30, false);
        auto minima = everything (-1.0e30, true);
        auto notNumbers = everything ("nan", "nan");
        // Entries are applied in order, so this one follows the -1.0e30 already in the list for
        // the same property and is the value that stays. The same goes for pitchMax below.
        minima.push_back ({ hv::ids::modDepthStart, 1.0 }); // modulation would start at full depth
        minima.push_back ({ hv::ids::pitchMax, 9.0 });

        // The largest values the engines still take as asked.
        const Configuration edges = {
            { hv::ids::pitchMax, 1200.0 },      { hv::ids::delayRampTime, 1.0 },      { hv::ids::modDepthStart, 0.0 },
            { hv::ids::modDepthMax, 1.0 },      { hv::ids::modMaxDelayLength, 60.0 }, { hv::ids::modLfoFreq, 23000.0 },
            { hv::ids::allPassFreq, 23000.0 },  { hv::ids::delayLeft, 170.6 },        { hv::ids::delayRight, 0.0 },
            { hv::ids::wetTrimDB, 24.0 },       { hv::ids::dryGain, 16.0 },           { hv::ids::window, 0 },
            { hv::ids::bypassPitchers, false }, { hv::ids::bypassModulators, false }, { hv::ids::bypassAllPass, false },
            { hv::ids::mute1, false },          { hv::ids::mute2_05, false },
        };

        // A number given as text, applied on top of the voicing.
        const Configuration product = { { hv::ids::pitchMax, "5" } }; // after the product voicing

        // Visited in this order, and properties a configuration does not name keep what the
        // segment before left. The edges, for instance, run with mute1_05 still true from the
        // minima. The elements are pointers because the loop recognises the product entry by its
        // address.
        const Configuration* configurations[] = { &maxima, &minima, &edges, &notNumbers, &product };

        ParameterHost host;
        auto doubler = makeDoubler (host);
        testing_support::ScopedLogCapture quiet; // window lines
        prepare (*doubler, rate, 512);

        constexpr int block = 512;
        // 960000 samples make exactly 1875 blocks per segment, and the 56250 blocks in total make
        // 30 segments, so each of the five configurations runs six times.
        constexpr int segmentBlocks = (int)(20.0 * rate) / block;
        constexpr int totalBlocks = (int)(600.0 * rate) / block;

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        // A fixed seed, so a failure comes back at the same block and sample.
        juce::Random random (7);

        for (int b = 0; b < totalBlocks; ++b)
        {
            const auto segment = b / segmentBlocks;
            const auto inSegment = b % segmentBlocks;

            // Settings change only here. The module is never prepared again, so each configuration
            // also inherits the delay contents and ramps of the one before.
            if (inSegment == 0)
            {
                // The voicing replaces the extreme values first; the text value has to come after
                // it or it would be overwritten.
                if (configurations[segment % 5] == &product)
                    applyProductVoicing (*doubler);

                for (const auto& s : *configurations[segment % 5])
                    doubler->moduleState.setProperty (s.id, s.value, nullptr);

                // Every third segment starts with a power cycle, through the fade and the reset.
                ParameterHost::set (*host.power, segment % 3 != 0);
            }

            // 200 blocks are about 2.1 seconds, far longer than the fade. In segments that began
            // with power on, this changes nothing.
            if (inSegment == 200)
                ParameterHost::set (*host.power, true);

            // Depth and amount jump between their ends, each at its own pace.
            ParameterHost::set (*host.depth, (b / 3) % 2 == 0 ? 0.0f : 100.0f);
            ParameterHost::set (*host.amount, (b / 5) % 2 == 0 ? 100.0f : 0.0f);

            for (int ch = 0; ch < 2; ++ch)
            {
                // The input is written afresh for each block, so a bad output sample cannot return
                // through the buffer. One that persists must be held inside the module.
                auto* x = buffer.getWritePointer (ch);
                for (int i = 0; i < block; ++i)
                    x[i] = 2.0f * random.nextFloat() - 1.0f;
            }

            doubler->processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
            {
                // Each sample is checked and FAIL leaves the test at the first bad one, which
                // gives the place where it began and avoids a report for every sample after it.
                const auto* y = buffer.getReadPointer (ch);
                for (int i = 0; i < block; ++i)
                    if (!std::isfinite (y[i]))
                        FAIL() << "not finite at block " << b << " (segment " << segment << "), channel " << ch
                               << ", sample " << i;
            }
        }
    }
} // namespace
