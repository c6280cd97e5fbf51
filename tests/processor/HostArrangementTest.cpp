// A host that refuses to be told the plug-in's buses stay stereo (Ardour) still says, in the
// arrangement it asks for, how many outputs it keeps: with one kept, the product runs as on a mono
// output, so the one output heard carries the whole sound.
#include "ProcessorTestHelpers.h"
#include "support/ArdourArrangements.h"

#include <cmath>

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    /** Decaying 110 Hz sawtooth notes, one every half second: repeats fall between the notes. */
    float pluck (long n)
    {
        const auto t = std::fmod ((double)n / rate, 0.5);
        const auto phase = std::fmod (t * 110.0, 1.0);
        return (float)(0.5 * (2.0 * phase - 1.0) * std::exp (-12.0 * t));
    }

    struct Render
    {
        double leftEnergy = 0.0;
        double rightEnergy = 0.0;
        double differenceEnergy = 0.0;
    };

    /** Two seconds through the stereo buses the host hands over, the track on the first input only. */
    Render render (ToneDialProcessor& processor)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        Render result;
        for (long position = 0; position < (long)(2.0 * rate); position += blockSize)
        {
            buffer.clear();
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (0, i, pluck (position + i));

            processor.processBlock (buffer, midi);

            for (int i = 0; i < blockSize; ++i)
            {
                const auto l = (double)buffer.getSample (0, i);
                const auto r = (double)buffer.getSample (1, i);
                result.leftEnergy += l * l;
                result.rightEnergy += r * r;
                result.differenceEnergy += (l - r) * (l - r);
            }
        }
        return result;
    }

    /** A processor as Ardour loads it, with the dry signal panned hard right and the delay on in
        ping-pong: on two outputs, left and right differ a lot. */
    struct ArdourRig
    {
        explicit ArdourRig (const char* hostName = "Ardour")
            : host (hostName)
        {
            processor.setIHostApplication (&host);
            setParameter (processor, "pan", 100.0f);
            setParameter (processor, "Delay-On", 1.0f);
            setParameter (processor, "Delay-Ping-Pong", 1.0f);
            setParameter (processor, "Delay-Level", 100.0f);
            // Every pin counts as connected until the first cycle.
            reconnectAsArdour (processor, 2, 2, rate, blockSize);
        }

        int outputsPublished() const { return processor.guiState.getProperty (hv::ids::numOutputChannels); }

        NamedVst3Host host;
        ToneDialProcessor processor;
    };

    /** Both outputs carry one signal, and it is not silent. */
    void expectTheMonoMixOnBothOutputs (const Render& r)
    {
        EXPECT_GT (r.leftEnergy, 1.0);
        EXPECT_LT (r.differenceEnergy, 1.0e-9 * r.leftEnergy) << "left and right differ";
    }

    /** The stereo product: the outputs differ by much more than rounding. */
    void expectTwoDifferentOutputs (const Render& r)
    {
        EXPECT_GT (r.leftEnergy + r.rightEnergy, 1.0);
        EXPECT_GT (r.differenceEnergy, 0.01 * (r.leftEnergy + r.rightEnergy)) << "left and right are alike";
    }
} // namespace

TEST (HostArrangement, TheOutputsTheHostConnectsDecideTheChannelConfiguration)
{
    struct Case
    {
        const char* name;
        int inputs;
        int outputs;
        int configuration;
        int outputsPublished;
    };

    const Case cases[] = {
        // A mono track made in Ardour's window (strict I/O): one input and one output connected.
        { "mono track, one output", 1, 1, HalvaneProcessorBase::mono, 1 },
        // A mono track whose two outputs both reach the mix.
        { "mono track, two outputs", 1, 2, HalvaneProcessorBase::monoToStereo, 2 },
        { "stereo track", 2, 2, HalvaneProcessorBase::monoToStereo, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArdourRig rig;
        const auto accepted = reconnectAsArdour (rig.processor, c.inputs, c.outputs, rate, blockSize);

        // The buses themselves stay stereo whatever was asked.
        EXPECT_EQ (accepted, c.inputs == 2 && c.outputs == 2);
        EXPECT_EQ (rig.processor.getTotalNumOutputChannels(), 2);
        EXPECT_EQ (rig.processor.getChannelConfig(), c.configuration);
        EXPECT_EQ ((int)rig.processor.guiState.getProperty (hv::ids::channelConfig), c.configuration);
        EXPECT_EQ (rig.outputsPublished(), c.outputsPublished);

        const auto r = render (rig.processor);
        if (c.configuration == HalvaneProcessorBase::mono)
            expectTheMonoMixOnBothOutputs (r);
        else
            expectTwoDifferentOutputs (r);
    }
}

TEST (HostArrangement, OneOutputKeptLastsUntilTheHostAsksForTwoAndIsNotSaved)
{
    ArdourRig rig;
    auto& processor = rig.processor;
    reconnectAsArdour (processor, 1, 1, rate, blockSize);
    ASSERT_EQ (processor.getChannelConfig(), HalvaneProcessorBase::mono);

    // A new sample rate: deactivated and activated again without a new arrangement.
    processor.releaseResources();
    processor.prepareToPlay (44100.0, blockSize);
    EXPECT_EQ (processor.getChannelConfig(), HalvaneProcessorBase::mono);
    processor.prepareToPlay (rate, blockSize);
    expectTheMonoMixOnBothOutputs (render (processor));

    // The state carries nothing of it: a new instance starts with both outputs.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    {
        ArdourRig other;
        other.processor.setStateInformation (state.getData(), (int)state.getSize());
        other.processor.prepareToPlay (rate, blockSize);
        EXPECT_EQ (other.processor.getChannelConfig(), HalvaneProcessorBase::monoToStereo);
        EXPECT_EQ (other.outputsPublished(), 2);
    }

    // The track's second output connected again.
    EXPECT_TRUE (reconnectAsArdour (processor, 2, 2, rate, blockSize));
    EXPECT_EQ (processor.getChannelConfig(), HalvaneProcessorBase::monoToStereo);
    EXPECT_EQ (rig.outputsPublished(), 2);
    expectTwoDifferentOutputs (render (processor));
}

TEST (HostArrangement, HostsThatKeepTheirArrangementsAreTakenAtTheirWord)
{
    // Elsewhere a mono arrangement is accepted and the buses themselves become mono.
    ArdourRig rig ("Generic Host");
    EXPECT_TRUE (reconnectAsArdour (rig.processor, 1, 1, rate, blockSize));
    EXPECT_EQ (rig.processor.getTotalNumOutputChannels(), 1);
    EXPECT_EQ (rig.processor.getChannelConfig(), HalvaneProcessorBase::mono);

    EXPECT_TRUE (reconnectAsArdour (rig.processor, 2, 2, rate, blockSize));
    EXPECT_EQ (rig.processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (rig.processor.getChannelConfig(), HalvaneProcessorBase::monoToStereo);
    expectTwoDifferentOutputs (render (rig.processor));
}
