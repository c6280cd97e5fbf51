// The built bundle driven through the raw VST3 interfaces, call for call as Ardour 7 drives it.
// On a mono track Ardour narrows the plug-in's input arrangement to mono, yet every process call
// still hands over both input channels (the second one silent), as the bus held when scanned.
#include "HostedPlugin.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
    using namespace Steinberg;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 1024;

    /** The host context handed to initialize(); plug-ins read the host's name from it. */
    class TestHostApplication : public Vst::IHostApplication
    {
    public:
        explicit TestHostApplication (const char* nameToUse)
            : name (nameToUse)
        {
        }

        tresult PLUGIN_API getName (Vst::String128 out) override
        {
            std::memset (out, 0, sizeof (Vst::String128));
            const juce::String text (name);
            const auto utf16 = text.toUTF16();
            for (int i = 0; i < 127 && utf16[i] != 0; ++i)
                out[i] = (Vst::TChar)utf16[i];
            return kResultOk;
        }

        tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
        {
            *obj = nullptr;
            return kNotImplemented;
        }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (iid, FUnknown_iid)
                || FUnknownPrivate::iidEqual (iid, Vst::IHostApplication_iid))
            {
                *obj = this;
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }

        // Lives on the test's stack, longer than the plug-in.
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

    private:
        const char* name;
    };

    template <typename Interface>
    Interface* queryAs (FUnknown* object, const TUID iid)
    {
        void* result = nullptr;
        if (object == nullptr || object->queryInterface (iid, &result) != kResultOk)
            return nullptr;
        return static_cast<Interface*> (result);
    }

    /** The bundle's module, entered and left the way a Linux host does. */
    class RawModule
    {
    public:
        RawModule()
        {
            const auto binary =
                juce::File (host::bundlePath())
                    .getChildFile ("Contents/x86_64-linux")
                    .getChildFile (juce::File (host::bundlePath()).getFileNameWithoutExtension() + ".so");
            if (!library.open (binary.getFullPathName()))
                return;

            using EntryFunction = bool (*) (void*);
            using FactoryFunction = IPluginFactory* (*)();
            auto entry = reinterpret_cast<EntryFunction> (library.getFunction ("ModuleEntry"));
            auto getFactory = reinterpret_cast<FactoryFunction> (library.getFunction ("GetPluginFactory"));
            if (entry == nullptr || getFactory == nullptr || !entry (library.getNativeHandle()))
                return;

            entered = true;
            factory = getFactory();
        }

        ~RawModule()
        {
            if (factory != nullptr)
                factory->release();

            if (entered)
                if (auto exitModule = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit")))
                    exitModule();
        }

        IPluginFactory* factory = nullptr;

    private:
        juce::DynamicLibrary library;
        bool entered = false;
    };

    /** Component, processor and controller of one instance, connected to each other directly. */
    struct RawPlugin
    {
        RawPlugin (IPluginFactory& factory, FUnknown& hostContext)
        {
            for (int32 i = 0; i < factory.countClasses() && component == nullptr; ++i)
            {
                PClassInfo info;
                if (factory.getClassInfo (i, &info) != kResultOk
                    || std::strcmp (info.category, kVstAudioEffectClass) != 0)
                    continue;

                void* object = nullptr;
                if (factory.createInstance (info.cid, Vst::IComponent_iid, &object) == kResultOk)
                    component = static_cast<Vst::IComponent*> (object);
            }

            if (component == nullptr || component->initialize (&hostContext) != kResultOk)
                return;

            processor = queryAs<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);

            TUID controllerId;
            void* object = nullptr;
            if (component->getControllerClassId (controllerId) == kResultOk
                && factory.createInstance (controllerId, Vst::IEditController_iid, &object) == kResultOk)
            {
                controller = static_cast<Vst::IEditController*> (object);
                controller->initialize (&hostContext);
            }

            componentPoint = queryAs<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
            controllerPoint = queryAs<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->connect (controllerPoint);
                controllerPoint->connect (componentPoint);
            }
        }

        ~RawPlugin()
        {
            deactivate();

            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
            }

            for (FUnknown* object : { (FUnknown*)componentPoint, (FUnknown*)controllerPoint, (FUnknown*)processor })
                if (object != nullptr)
                    object->release();

            if (controller != nullptr)
            {
                controller->terminate();
                controller->release();
            }

            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }
        }

        bool isValid() const { return component != nullptr && processor != nullptr && controller != nullptr; }

        void activate()
        {
            component->setActive (true);
            processor->setProcessing (true);
            active = true;
        }

        void deactivate()
        {
            if (!active)
                return;
            processor->setProcessing (false);
            component->setActive (false);
            active = false;
        }

        /** What the host does whenever the set of connected pins changes: both audio buses stay on,
            the arrangements are set while inactive, and the result of that call is not looked at. */
        void enableIo (Vst::SpeakerArrangement input, Vst::SpeakerArrangement output)
        {
            const auto wasActive = active;
            deactivate();
            component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
            component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
            processor->setBusArrangements (&input, 1, &output, 1);
            if (wasActive)
                activate();
        }

        Vst::IComponent* component = nullptr;
        Vst::IAudioProcessor* processor = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        bool active = false;
    };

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
