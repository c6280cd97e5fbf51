// The audio thread allocates nothing once prepared, whatever the host does between blocks, and
// flushes denormal numbers.
#include "ProcessorTestHelpers.h"
#include "support/AllocationCounter.h"
#include "support/TestHelpers.h"

using namespace testing_support;

namespace
{
    struct Configuration
    {
        int inputs, outputs;
        bool monoInputMode;
        const char* name;
    };

    class RealtimeAllocation : public ::testing::TestWithParam<Configuration>
    {
    };
} // namespace

TEST_P (RealtimeAllocation, ProcessBlockNeverAllocatesForAnyBlockLengthWhileEveryParameterIsAutomated)
{
    const auto config = GetParam();
    constexpr int maxBlock = 256;

    ToneDialProcessor processor;
    setLayout (processor, config.inputs, config.outputs);
    setMonoInputMode (processor, config.monoInputMode);
    processor.prepareToPlay (48000.0, maxBlock);
    processor.tunerActive = true;

    juce::AudioBuffer<float> buffer (juce::jmax (config.inputs, config.outputs), maxBlock);
    juce::MidiBuffer midi;
    juce::Random random (42);
    const auto& parameters = processor.getParameters();

    // Hosts vary their block length from block to block, and some send more than they prepared
    // for (the processor then works in chunks): from the very first block, any length in any
    // order. Only the processing is counted.
    juce::AudioBuffer<float> storage (buffer.getNumChannels(), 3 * maxBlock);
    storage.clear();

    std::size_t allocations = 0;
    for (int block = 0; block < 400; ++block)
    {
        // Automation between blocks, on the test thread; not counted.
        for (auto* p : parameters)
            if (random.nextInt (4) == 0)
                p->setValueNotifyingHost (random.nextFloat());

        const auto numSamples = block == 0 ? maxBlock : 1 + random.nextInt (block % 10 == 0 ? 3 * maxBlock : maxBlock);
        juce::AudioBuffer<float> view (storage.getArrayOfWritePointers(), storage.getNumChannels(), numSamples);
        for (int ch = 0; ch < config.inputs; ++ch)
            for (int i = 0; i < numSamples; ++i)
                view.setSample (ch, i, block % 7 == 0 ? 0.0f : 0.3f * (random.nextFloat() - 0.5f));

        ScopedAllocationCount count;
        processor.processBlock (view, midi);
        allocations += count.count();
        ASSERT_TRUE (isFinite (view));
    }

    EXPECT_EQ (allocations, 0u) << config.name;
}

INSTANTIATE_TEST_SUITE_P (Processor,
                          RealtimeAllocation,
                          ::testing::Values (Configuration { 1, 1, true, "Mono" },
                                             Configuration { 2, 2, false, "Stereo" },
                                             Configuration { 2, 2, true, "MonoToStereoFromTwoInputs" },
                                             Configuration { 1, 2, true, "MonoToStereo" }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (Realtime, DenormalsAreFlushedDuringTheBlock)
{
    ToneDialProcessor processor;
    setLayout (processor, 2, 2);
    setMonoInputMode (processor, true);
    setParameter (processor, "Gate-Enable", 0.0f);
    bypassTheSoundingModules (processor);
    processor.prepareToPlay (48000.0, 64);

    // The mono sum multiplies each side by -6 dB: with denormals flushed the result is exactly 0.
    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0e-39f, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getSample (0, 10), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 10), 0.0f);
}
