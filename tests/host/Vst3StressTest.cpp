// The built bundle driven as a busy DAW drives it: an audio thread renders all the while, and the
// host's own thread, never pumping its message loop, saves and restores state, changes parameters,
// re-prepares and changes buses. Inside the bundle the plug-in runs its own message thread, whose
// timers and asynchronous calls meet these host calls. Built under AddressSanitizer or
// ThreadSanitizer (scripts/sanitizer-tests.sh), the same test shows heap and thread faults.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int largestBlock = 512;

    /** A VST3 bus change needs the plug-in deactivated, and so does a new preparation: the host
        stops its audio callbacks for both. */
    struct AudioThread
    {
        explicit AudioThread (juce::AudioPluginInstance& p)
            : plugin (p)
        {
        }

        void start()
        {
            thread = std::thread ([this] { run(); });
        }

        void stop()
        {
            running = false;
            if (thread.joinable())
                thread.join();
        }

        void run()
        {
            juce::AudioBuffer<float> buffer (2, largestBlock);
            juce::MidiBuffer midi;
            juce::Random random (99);

            while (running)
            {
                {
                    const std::lock_guard<std::mutex> lock (callbackLock);
                    const auto n = juce::jmax (1, juce::jmin (blockSize, 1 + random.nextInt (largestBlock)));
                    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
                    for (int i = 0; i < n; ++i)
                    {
                        const auto s = 0.3f * std::sin (phase);
                        phase += 0.05f;
                        block.setSample (0, i, s);
                        block.setSample (1, i, s);
                    }

                    plugin.processBlock (block, midi);
                    midi.clear();

                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < n; ++i)
                            if (!std::isfinite (block.getSample (ch, i)))
                                nonFinite = true;
                    ++blocks;
                }
                std::this_thread::yield();
            }
        }

        juce::AudioPluginInstance& plugin;
        std::thread thread;
        std::mutex callbackLock;
        std::atomic<bool> running { true };
        std::atomic<bool> nonFinite { false };
        std::atomic<int> blocks { 0 };
        int blockSize = 256;
        float phase = 0.0f;
    };

    juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }
} // namespace

TEST (Vst3Stress, HostCallsMeetRenderingAndThePluginsMessageThread)
{
    auto plugin = host::loadProduct (rate, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (rate, 256);

    // A few saved projects to move between.
    std::vector<juce::MemoryBlock> states { stateOf (*plugin) };
    const std::pair<const char*, float> edits[] = { { "Amp Gain", 0.2f },      { "Delay Time", 0.9f },
                                                    { "Vibrel Depth", 0.95f }, { "DSP Quality", 0.0f },
                                                    { "Pan", 0.1f },           { "Delay On", 0.0f } };
    for (auto& [name, value] : edits)
    {
        auto* parameter = host::findParameter (*plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
        states.push_back (stateOf (*plugin));
    }

    const auto& parameters = plugin->getParameters();
    const std::pair<int, int> layouts[] = { { 1, 1 }, { 1, 2 }, { 2, 2 } };

    AudioThread audio (*plugin);
    audio.start();

    std::mt19937 random (2024);
    const auto pick = [&random] (int n) { return std::uniform_int_distribution<int> (0, n - 1) (random); };

    constexpr int rounds = 300;
    for (int round = 0; round < rounds; ++round)
    {
        switch (pick (6))
        {
            case 0:
                states[(size_t)pick ((int)states.size())] = stateOf (*plugin);
                break;

            case 1:
            case 2:
            {
                const auto& state = states[(size_t)pick ((int)states.size())];
                plugin->setStateInformation (state.getData(), (int)state.getSize());
                break;
            }

            case 3:
                parameters[pick (parameters.size())]->setValueNotifyingHost ((float)pick (101) / 100.0f);
                break;

            case 4:
            {
                const std::lock_guard<std::mutex> lock (audio.callbackLock);
                audio.blockSize = 1 + pick (largestBlock);
                plugin->releaseResources();
                plugin->prepareToPlay (rate, audio.blockSize);
                break;
            }

            default:
            {
                const std::lock_guard<std::mutex> lock (audio.callbackLock);
                const auto [ins, outs] = layouts[pick (3)];
                juce::AudioProcessor::BusesLayout layout;
                layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (ins));
                layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outs));
                plugin->releaseResources();
                plugin->setBusesLayout (layout);
                plugin->prepareToPlay (rate, audio.blockSize);
                break;
            }
        }

        // Let the plug-in's message thread and the audio thread get a word in.
        if (pick (4) == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    // The audio thread must still be rendering after the storm; on a loaded machine it may have
    // had fewer turns than the host thread, so give it time rather than demanding a ratio.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (audio.blocks.load() <= rounds && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    audio.stop();
    EXPECT_FALSE (audio.nonFinite.load());
    EXPECT_GT (audio.blocks.load(), rounds);

    // Still a working plug-in: the first project comes back and sounds.
    plugin->setStateInformation (states.front().getData(), (int)states.front().getSize());
    plugin->prepareToPlay (rate, 256);
    const auto output = host::render (*plugin, host::guitarPhrase (rate, (int)rate / 4), 256);
    EXPECT_GT (output.getMagnitude (0, 0, output.getNumSamples()), 1.0e-3f);
    plugin->releaseResources();
}
