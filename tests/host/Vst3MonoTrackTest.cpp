// The built bundle driven through the raw VST3 interfaces, call for call as Ardour 7 drives it.
// On a mono track Ardour narrows the plug-in's input arrangement to mono, yet every process call
// still hands over both input channels (the second one silent), as the bus held when scanned.
#include "RawVst3Plugin.h"

#include <pluginterfaces/vst/vstspeaker.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using namespace Steinberg;
    using host::raw::RawModule;
    using host::raw::RawPlugin;
    using host::raw::TestHostApplication;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 1024;

    /** Decaying 110 Hz sawtooth notes, one every two seconds. */
    float phraseSample (long n)
    {
        const auto t = std::fmod ((double)n / sampleRate, 2.0);
        const auto phase = std::fmod (t * 110.0, 1.0);
        return (float)(0.5 * (2.0 * phase - 1.0) * std::exp (-2.0 * t));
    }

    /** The track's buffers as the host hands them over in place, and its process calls. */
    struct TrackRenderer
    {
        TrackRenderer (Vst::IAudioProcessor& processorToUse, int channelsHanded, int channelsWithSignal)
            : processor (processorToUse)
            , withSignal (channelsWithSignal)
        {
            silence.clear();
            // The first pin and output share the track's buffer; a pin without a track channel gets
            // the host's silent buffer.
            inputs[0] = track.getWritePointer (0);
            inputs[1] = channelsWithSignal > 1 ? track.getWritePointer (1) : silence.getWritePointer (0);
            outputs[0] = track.getWritePointer (0);
            outputs[1] = track.getWritePointer (1);

            inputBus.numChannels = channelsHanded;
            inputBus.channelBuffers32 = inputs;
            outputBus.numChannels = 2;
            outputBus.channelBuffers32 = outputs;

            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = blockSize;
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &inputBus;
            data.outputs = &outputBus;
        }

        tresult renderBlock()
        {
            track.clear();
            for (int i = 0; i < blockSize; ++i)
                for (int ch = 0; ch < withSignal; ++ch)
                    track.setSample (ch, i, phraseSample (position + i));

            const auto result = processor.process (data);
            position += blockSize;
            return result;
        }

        /** The module graph may still be rebuilding on the plug-in's own message thread. */
        void waitForSound()
        {
            const auto deadline = juce::Time::getMillisecondCounter() + 5000;
            while (juce::Time::getMillisecondCounter() < deadline)
            {
                ASSERT_EQ (renderBlock(), kResultOk);
                if (track.getMagnitude (0, blockSize) > 0.0f)
                    return;
                juce::Thread::sleep (2);
            }
        }

        struct Levels
        {
            double sumOfSquares[2] {};
            double differenceSumOfSquares = 0.0;
            float peak = 0.0f;
            long samples = 0;

            double rmsDb() const
            {
                return 10.0 * std::log10 ((sumOfSquares[0] + sumOfSquares[1]) / (2.0 * (double)samples) + 1.0e-30);
            }
        };

        Levels render (double seconds)
        {
            Levels levels;
            const int blocks = (int)(seconds * sampleRate) / blockSize;
            for (int block = 0; block < blocks; ++block)
            {
                EXPECT_EQ (renderBlock(), kResultOk);
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto l = track.getSample (0, i);
                    const auto r = track.getSample (1, i);
                    EXPECT_TRUE (std::isfinite (l) && std::isfinite (r));
                    levels.sumOfSquares[0] += (double)l * l;
                    levels.sumOfSquares[1] += (double)r * r;
                    levels.differenceSumOfSquares += (double)(l - r) * (l - r);
                }
                levels.peak = std::max (
                    { levels.peak, track.getMagnitude (0, 0, blockSize), track.getMagnitude (1, 0, blockSize) });
                levels.samples += blockSize;
            }
            return levels;
        }

        Vst::IAudioProcessor& processor;
        const int withSignal;
        juce::AudioBuffer<float> track { 2, blockSize };
        juce::AudioBuffer<float> silence { 1, blockSize };
        float* inputs[2] {};
        float* outputs[2] {};
        Vst::AudioBusBuffers inputBus {};
        Vst::AudioBusBuffers outputBus {};
        Vst::ProcessData data;
        long position = 0;
    };

    /** A plug-in instance as Ardour creates it: MIDI buses on, processing set up, every pin counted
        as connected until the first cycle, activated. */
    void startAsArdourDoes (RawPlugin& plugin)
    {
        plugin.component->activateBus (Vst::kEvent, Vst::kInput, 0, true);
        plugin.component->activateBus (Vst::kEvent, Vst::kOutput, 0, true);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        ASSERT_EQ (plugin.processor->setupProcessing (setup), kResultOk);
        plugin.enableIo (Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo);
        plugin.activate();
    }

    struct Case
    {
        const char* name;
        const char* hostName;
        Vst::SpeakerArrangement requestedInput; // what the host asks for once the track is known
        int channelsHanded;                     // input channels in every process call
        int channelsWithSignal;                 // of those, the ones that carry the track
    };

    const Case cases[] = {
        // Ardour 7, mono track: one connected pin, the second handed over as its silent buffer.
        { "Ardour mono track", "Ardour", Vst::SpeakerArr::kMono, 2, 1 },
        { "Ardour stereo track", "Ardour", Vst::SpeakerArr::kStereo, 2, 2 },
        // A host that hands over exactly what it arranged keeps its mono input.
        { "other host, mono input", "Generic Host", Vst::SpeakerArr::kMono, 1, 1 },
    };

    void PrintTo (const Case& c, std::ostream* os)
    {
        *os << c.name;
    }

    class Vst3MonoTrack : public ::testing::TestWithParam<Case>
    {
    };
} // namespace

TEST_P (Vst3MonoTrack, RendersTheTrackWhateverArrangementTheHostLeaves)
{
    const auto& c = GetParam();

    RawModule module;
    ASSERT_NE (module.factory, nullptr) << "cannot enter " << host::bundlePath();

    TestHostApplication hostContext (c.hostName);
    RawPlugin plugin (*module.factory, hostContext);
    ASSERT_TRUE (plugin.isValid());

    startAsArdourDoes (plugin);
    plugin.enableIo (c.requestedInput, Vst::SpeakerArr::kStereo);

    TrackRenderer renderer (*plugin.processor, c.channelsHanded, c.channelsWithSignal);
    renderer.waitForSound();

    // Two seconds of the phrase, one whole note.
    const auto levels = renderer.render (2.0);
    std::cout << c.name << ": output peak " << juce::Decibels::gainToDecibels (levels.peak, -300.0f) << " dBFS, RMS "
              << levels.rmsDb() << " dBFS\n";
    EXPECT_GT (levels.rmsDb(), -40.0) << "the track came out silent";
}

TEST (Vst3MonoTrackOutputs, TheOneOutputArdourKeepsCarriesTheWholeSound)
{
    RawModule module;
    ASSERT_NE (module.factory, nullptr) << "cannot enter " << host::bundlePath();

    TestHostApplication hostContext ("Ardour");
    RawPlugin plugin (*module.factory, hostContext);
    ASSERT_TRUE (plugin.isValid());
    startAsArdourDoes (plugin);

    // Defaults: the chorus and the ping-pong delay on, so the two outputs of a stereo product differ.
    struct Step
    {
        const char* name;
        Vst::SpeakerArrangement input, output;
        bool sameOnBothOutputs;
    };
    const Step steps[] = {
        // A mono track made in Ardour's window (strict I/O): only the first output is heard.
        { "one output connected", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono, true },
        { "both outputs connected", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo, false },
        { "one output again", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono, true },
        { "a stereo track", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo, false },
    };

    TrackRenderer renderer (*plugin.processor, 2, 1);
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        plugin.enableIo (step.input, step.output);
        renderer.waitForSound();
        // Past the change, then a whole note with its repeats.
        renderer.render (0.5);
        const auto levels = renderer.render (2.0);
        const auto total = levels.sumOfSquares[0] + levels.sumOfSquares[1];
        std::cout << step.name << ": RMS " << levels.rmsDb() << " dBFS, left-right difference "
                  << 10.0 * std::log10 (levels.differenceSumOfSquares / total + 1.0e-30) << " dB\n";

        EXPECT_GT (levels.rmsDb(), -40.0) << "silent";
        if (step.sameOnBothOutputs)
            EXPECT_LT (levels.differenceSumOfSquares, 1.0e-9 * total) << "the outputs differ";
        else
            EXPECT_GT (levels.differenceSumOfSquares, 0.01 * total) << "the outputs are alike";
    }
}

INSTANTIATE_TEST_SUITE_P (ArdourCallPattern,
                          Vst3MonoTrack,
                          ::testing::ValuesIn (cases),
                          [] (const ::testing::TestParamInfo<Case>& info)
                          {
                              auto name = juce::String (info.param.name)
                                              .retainCharacters (
                                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
                              return name.replaceCharacter (' ', '_').toStdString();
                          });
