// A module's switch flipped from two threads while a third renders: every change of road is
// faded, and once the flipping stops the switch, the mixer and the sound agree.
#include "DoublingModule.h"
#include "modules/base/HalvaneProcessorModuleBase.h"
#include "modules/cab/CabTestHelpers.h"
#include "modules/doubler/DoublerTestHelpers.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int renderBlockSize = 64;
    constexpr int rampLength = 2205; // floor (0.05 * 44100)

    using module_testing::DoublingModule;

    /** The module a render thread runs, the two writers that flip its switch, and its steady
        outputs for a constant input of 1. */
    struct Rig
    {
        HalvaneProcessorModuleBase* module = nullptr;
        std::function<void (int writer, bool bypass)> write;

        /** The switch the module has to end up on: its own, or the one it is linked to. */
        std::function<bool()> settledSwitch;

        float processed = 0.0f;
        float bypassed = 0.0f;
        std::vector<std::shared_ptr<void>> owned;
    };

    Rig ownSwitch (int mode)
    {
        auto module = std::make_shared<DoublingModule> (mode);
        module->prepareToPlay (rate, renderBlockSize);

        Rig rig;
        rig.module = module.get();
        // Module code sets the switch lock-free; the processor and the host go through the
        // parameter.
        rig.write = [m = module.get()] (int writer, bool bypass)
        {
            if (writer == 0)
                m->setBypassed (bypass);
            else
                m->bypassParameter->setValueNotifyingHost (bypass ? 1.0f : 0.0f);
        };
        rig.settledSwitch = [m = module.get()] { return m->bypassParameter->get(); };
        rig.processed = 2.0f;
        rig.bypassed = mode == 1 ? 0.0f : 1.0f;
        rig.owned = { module };
        return rig;
    }

    Rig linkedToACabinet()
    {
        // The cabinet is only the leader here: its switch moves through a cabinet choice (1 is
        // no cabinet) and through the parameter, while the follower renders.
        std::shared_ptr<CabProcessor> cab = cab_testing::makeCab();
        auto follower = std::make_shared<DoublingModule> (0);
        follower->linkedBypassParameter = cab->bypassParameter;
        follower->prepareToPlay (rate, renderBlockSize);

        Rig rig;
        rig.module = follower.get();
        rig.write = [c = cab.get()] (int writer, bool bypass)
        {
            if (writer == 0)
                c->setSelectedIR (bypass ? 1 : 0, false);
            else
                c->bypassParameter->setValueNotifyingHost (bypass ? 1.0f : 0.0f);
        };
        rig.settledSwitch = [c = cab.get()] { return c->bypassParameter->get(); };
        rig.processed = 2.0f;
        rig.bypassed = 1.0f;
        rig.owned = { follower, cab };
        return rig;
    }

    Rig doublerPowerSwitch()
    {
        // Every tap muted and the dry part at 1: the branch passes its input, and is silent
        // when off. Its reset at the end of a fade-out sets the switch again, from the render
        // thread.
        // The module stops listening to the host's parameters before they go.
        auto host = std::make_shared<doubler_testing::ParameterHost>();
        std::shared_ptr<hv::DoublerProcessor> doubler (doubler_testing::makeDoubler (*host).release(),
                                                       [host] (hv::DoublerProcessor* d) { delete d; });
        for (auto* id : { &hv::ids::mute1, &hv::ids::mute1_05, &hv::ids::mute2, &hv::ids::mute2_05 })
            doubler->moduleState.setProperty (*id, true, nullptr);
        doubler->moduleState.setProperty (hv::ids::dryGain, 1.0, nullptr);
        doubler_testing::prepare (*doubler, rate, renderBlockSize);

        Rig rig;
        rig.module = doubler.get();
        rig.write = [p = host->power] (int, bool bypass) { doubler_testing::ParameterHost::set (*p, !bypass); };
        rig.settledSwitch = [d = doubler.get()] { return d->bypassParameter->get(); };
        rig.processed = 1.0f;
        rig.bypassed = 0.0f;
        rig.owned = { doubler };
        return rig;
    }

    struct Case
    {
        const char* name;
        Rig (*make)();
    };

    TEST (BypassSwitchThreads, FlipsFromTwoThreadsAreAlwaysFadedAndSettleAgreed)
    {
        const Case cases[] = {
            { "own switch, in series", [] { return ownSwitch (0); } },
            { "own switch, parallel branch", [] { return ownSwitch (1); } },
            { "linked to a cabinet", linkedToACabinet },
            { "doubler power", doublerPowerSwitch },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            testing_support::ScopedLogCapture quiet; // the cabinet's choice lines

            auto rig = c.make();
            auto& module = *rig.module;

            // A ramp moves the output by the whole wet-dry difference over rampLength samples;
            // a block on the wrong road, unfaded, jumps by all of it at once. Twice a ramp step
            // leaves room for the rounding of thousands of reversed ramps.
            const auto jump = std::abs (rig.processed - rig.bypassed);
            const auto largestStep = 2.0f * jump / (float)rampLength;

            std::atomic<int> blocksRendered { 0 };
            std::atomic<bool> flipping { true };
            float worstStep = 0.0f;
            int worstBlock = -1;
            bool agreedAfterThreeBlocks = false;
            float lastOutput[2] {};

            std::thread render (
                [&]
                {
                    juce::AudioBuffer<float> buffer (2, renderBlockSize);
                    juce::MidiBuffer midi;
                    float previous[2] = { rig.processed, rig.processed };
                    int blocksAfterFlipping = 0;

                    for (int block = 0;; ++block)
                    {
                        const auto settling = !flipping.load();

                        for (int ch = 0; ch < 2; ++ch)
                            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, renderBlockSize);

                        module.processBlock (buffer, midi);

                        for (int ch = 0; ch < 2; ++ch)
                        {
                            for (int i = 0; i < renderBlockSize; ++i)
                            {
                                const auto step = std::abs (buffer.getSample (ch, i) - previous[ch]);
                                if (step > worstStep)
                                {
                                    worstStep = step;
                                    worstBlock = block;
                                }
                                previous[ch] = buffer.getSample (ch, i);
                            }

                            lastOutput[ch] = previous[ch];
                        }

                        ++blocksRendered;

                        if (!settling)
                            continue;

                        // The render thread is the audio thread: it may read the mixer.
                        if (++blocksAfterFlipping == 3)
                            agreedAfterThreeBlocks = module.isMixerHeadingToBypass() == rig.settledSwitch()
                                                     && module.bypassParameter->get() == rig.settledSwitch();

                        // Past a whole ramp, the output is steady.
                        if (blocksAfterFlipping * renderBlockSize > rampLength + 3 * renderBlockSize)
                            break;
                    }
                });

            // The two writers ask for opposite roads at about the same time; half the flips
            // follow each other at once, and now and then a whole ramp runs out, fading to the
            // end and skipping.
            const auto writer = [&] (int index)
            {
                // The first block after preparing takes the switch as it is, without a fade: the
                // flipping starts once audio runs.
                while (blocksRendered.load() == 0)
                    std::this_thread::yield();

                juce::Random random (index + 1);
                for (int flip = 0; flip < 1500; ++flip)
                {
                    rig.write (index, (flip + index) % 2 == 0);

                    const auto chance = random.nextFloat();
                    const auto blocksToWait = chance < 0.5f ? 0 : chance < 0.97f ? 1 : rampLength / renderBlockSize + 2;
                    const auto seen = blocksRendered.load();
                    while (blocksRendered.load() < seen + blocksToWait)
                        std::this_thread::yield();
                }
            };

            std::thread first (writer, 0), second (writer, 1);
            first.join();
            second.join();
            flipping = false;
            render.join();

            EXPECT_LE (worstStep, largestStep) << "at block " << worstBlock << ", an unfaded change is " << jump;
            EXPECT_TRUE (agreedAfterThreeBlocks);

            const auto bypassed = rig.settledSwitch();
            EXPECT_EQ (module.bypassParameter->get(), bypassed);
            EXPECT_EQ (module.isMixerHeadingToBypass(), bypassed);
            for (const auto out : lastOutput)
                EXPECT_NEAR (out, bypassed ? rig.bypassed : rig.processed, 1.0e-3f);

            hv::AudioThreadLog::getInstance().drain();
        }
    }
} // namespace
