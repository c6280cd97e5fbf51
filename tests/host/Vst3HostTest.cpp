// The product as a DAW sees it: the built VST3 bundle, scanned and loaded through JUCE's hosting.
#include "../support/HostParameterTable.h"
#include "HostedPlugin.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

namespace
{
    using testing_support::hostParameterTable;

    // The largest absolute sample over all the channels, or 0 for a buffer without channels. The
    // tests check allFinite on a buffer before they read its peak, since a NaN compares false with
    // everything and could drop out of the maximum unnoticed.
    float peakOf (const juce::AudioBuffer<float>& buffer)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            peak = std::max (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
        return peak;
    }

    // Stops at the first NaN or infinity in any channel. An empty buffer counts as finite, so
    // silence or missing sound has to be caught by a separate check on the peak.
    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (!std::isfinite (buffer.getSample (ch, i)))
                    return false;
        return true;
    }
} // namespace

// The name, maker and version are compared as whole strings, so this test has to be changed
// together with the plug-in's version number.
TEST (Vst3Host, BundleHoldsOneEffectWithTheProductName)
{
    auto found = host::scanBundle();
    // This has to end the test on failure: the first description is dereferenced right below.
    ASSERT_EQ (found.size(), 1) << host::bundlePath();

    const auto& description = *found[0];
    EXPECT_EQ (description.name, "Tonedial - Vesper Vovi");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.manufacturerName, "Halvane Digital");
    EXPECT_EQ (description.version, "1.0.327");
    // VST3 joins its categories in one string, as in "Fx|Distortion", so each is looked for on its
    // own and their order doesn't matter.
    EXPECT_TRUE (description.category.contains ("Fx"));
    EXPECT_TRUE (description.category.contains ("Distortion"));
}

TEST (Vst3Host, StereoInputAndOutputBuses)
{
    auto plugin = host::loadProduct (44100.0, 512);
    ASSERT_NE (plugin, nullptr);

    // True asks for the input side, false for the output side. The counts are asserted first
    // because getBus gives a null pointer for a bus that doesn't exist.
    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    // VST3 carries the tail as a whole number of samples. At 44100 Hz ten seconds are exactly
    // 441000 samples, so nothing is lost on the way and the comparison can be exact.
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 10.0);
}

TEST (Vst3Host, OneProgramNamedDefault)
{
    // Hosts and validators read the program list through the component's unit info. JUCE's hosted
    // instance lists programs only through a program-change parameter, which the plug-in side
    // makes for two programs or more, so the list is read here the way a validator reads it.
    auto plugin = host::loadProduct (48000.0, 256);
    ASSERT_NE (plugin, nullptr);

    // JUCE hands out the VST3 component only through a visitor: getExtensions calls the method
    // that fits the plug-in's format. The pointer stays null for any other format, and it is
    // borrowed, so it may be used only while the plug-in instance lives.
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };
    ComponentFinder finder;
    plugin->getExtensions (finder);
    ASSERT_NE (finder.component, nullptr);

    // Asks the component for its unit interface and holds a reference to it until the end of the
    // test; it is null when the component doesn't offer the interface. Being declared after the
    // plug-in, it lets go before the instance is destroyed.
    Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units (finder.component);
    ASSERT_TRUE (units);
    ASSERT_EQ (units->getProgramListCount(), 1);

    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    EXPECT_EQ (list.programCount, 1);

    Steinberg::Vst::UnitInfo root {};
    ASSERT_EQ (units->getUnitInfo (0, root), Steinberg::kResultTrue);
    EXPECT_EQ (root.id, Steinberg::Vst::kRootUnitId);
    // A list belongs to a unit only through this ID. Were the two different, a host would find the
    // list but not connect it with the root unit.
    EXPECT_EQ (root.programListId, list.id);

    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    // The SDK's string is an array of 16-bit characters, while JUCE's UTF-16 pointer has a
    // character type of its own of the same width, hence the cast.
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (name))),
               "Default");
}

TEST (Vst3Host, ParameterListMatchesTheProduct)
{
    auto plugin = host::loadProduct (48000.0, 256);
    ASSERT_NE (plugin, nullptr);

    // The table's IDs and version hints don't cross VST3 (the hosted parameters report hint 0);
    // the in-process parameter tests check those columns.
    const auto& parameters = plugin->getParameters();
    // The same length is required before the loop, which uses one index for both lists.
    ASSERT_EQ ((size_t)parameters.size(), hostParameterTable.size());

    for (size_t i = 0; i < hostParameterTable.size(); ++i)
    {
        const auto& expected = hostParameterTable[i];
        auto* p = parameters[(int)i];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (p->getName (1024), expected.name);
        // The last row is compared by its name and texts alone. A row added at the end of the
        // table takes over this exception, and the row before it is then checked in full.
        if (i + 1 < hostParameterTable.size())
        {
            EXPECT_EQ (p->getLabel(), expected.label);
            EXPECT_NEAR (p->getDefaultValue(), expected.defaultValue, 1.0e-3f);
            // Nothing has been set on this instance, so its current value must still be the
            // default.
            EXPECT_NEAR (p->getValue(), expected.defaultValue, 1.0e-3f);
            EXPECT_EQ (p->isAutomatable(), expected.automatable);
        }

        // Each text is asked for a given normalised value; getText only formats it and leaves the
        // parameter where it is.
        for (auto& [value, text] : expected.texts)
            EXPECT_EQ (p->getText (value, 1024), text) << "at " << value;
    }
}

TEST (Vst3Host, PanTextNamesTheSideTheSoundIsOnAndReadsBackAsThatPlace)
{
    // A mono track into a stereo bus: the dry sound is panned. With the Vibrel and the delay off it
    // is all there is, so the louder channel is the side the host's text must name.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    auto plugin = host::loadProduct (rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    plugin->prepareToPlay (rate, blockSize);

    for (const auto* name : { "Vibrel On", "Delay On" })
        host::findParameter (*plugin, name)->setValueNotifyingHost (0.0f);
    auto* pan = host::findParameter (*plugin, "Pan");
    ASSERT_NE (pan, nullptr);

    const auto phrase = host::guitarPhrase (rate, (int)rate);
    // The level of one channel in decibels, with the first tenth left out: of 48000 samples the
    // first 4800, or 0.1 s, twice the length of the ramp. The floor of -200 dB keeps the
    // difference of two channels finite when one of them is silent, as can happen with the pan at
    // either end.
    const auto channelDb = [] (const juce::AudioBuffer<float>& b, int channel)
    {
        // After the pan's 0.05 s ramp.
        const auto from = b.getNumSamples() / 10;
        return juce::Decibels::gainToDecibels (b.getRMSLevel (channel, from, b.getNumSamples() - from), -200.0f);
    };

    for (const auto normalised : { 0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.77f, 0.9f, 1.0f })
    {
        pan->setValueNotifyingHost (normalised);
        // The plug-in settles its channel layout on its message thread, which this loop serves.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        const auto rendered = host::render (*plugin, phrase, blockSize);
        ASSERT_EQ (rendered.getNumChannels(), 2);
        // A difference of decibels is a ratio of levels: positive when the left is louder,
        // negative when the right is.
        const auto leftOverRight = channelDb (rendered, 0) - channelDb (rendered, 1);

        const auto text = pan->getText (normalised, 1024);
        SCOPED_TRACE (text + " at " + juce::String (normalised) + ", left " + juce::String (leftOverRight, 1)
                      + " dB over right");
        // The distance from the centre in percent: 0.1 gives 100 - 20 = 80, and 0.77 gives 100 -
        // 154 = -54, so 54. Rounding is needed because 0.77 has no exact float value.
        const auto magnitude = juce::String (juce::roundToInt (std::abs (100.0f - 200.0f * normalised)));

        // An exact comparison works here: 0.5 has an exact float value and comes unchanged from
        // the list above.
        if (normalised == 0.5f)
        {
            EXPECT_EQ (text, ">C<");
            EXPECT_NEAR (leftOverRight, 0.0f, 0.1f);
        }
        else if (normalised < 0.5f)
        {
            EXPECT_EQ (text, "<" + magnitude);
            // The margin of 1 dB must also hold at 0.4, the place nearest the centre on this side,
            // and at 0.6 on the other.
            EXPECT_GT (leftOverRight, 1.0f);
        }
        else
        {
            EXPECT_EQ (text, magnitude + ">");
            EXPECT_LT (leftOverRight, -1.0f);
        }

        // The host hands its text back (a value field confirmed as it is): the same place.
        EXPECT_NEAR (pan->getValueForText (text), normalised, 0.003f);
    }

    // Typed as the face shows it.
    EXPECT_NEAR (pan->getValueForText ("<54"), 0.23f, 0.003f);
    // 54 to the right is 0.5 + 54 / 200 = 0.77. One step of the text is 1 / 200 = 0.005, so the
    // tolerance of 0.003 covers rounding to a whole number, at most 0.0025, but not the
    // neighbouring number.
    EXPECT_NEAR (pan->getValueForText ("54>"), 0.77f, 0.003f);
    EXPECT_NEAR (pan->getValueForText (">C<"), 0.5f, 0.003f);

    plugin->releaseResources();
}

TEST (Vst3Host, ProcessesAudioAtCommonRatesAndUnloadsCleanly)
{
    // Each rate gets an instance of its own, loaded and destroyed within its pass, so the second
    // load also shows that the first one went away without harm to the process.
    for (const double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        constexpr int blockSize = 512;

        auto plugin = host::loadProduct (rate, blockSize);
        ASSERT_NE (plugin, nullptr);

        plugin->prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        float outputPeak = 0.0f;
        // Counts on over all the blocks, so the sine runs through the block borders without a jump
        // that could itself make a sound.
        int sample = 0;

        for (int block = 0; block < 20; ++block)
        {
            for (int i = 0; i < blockSize; ++i, ++sample)
            {
                const auto s = 0.25f * (float)std::sin (juce::MathConstants<double>::twoPi * 220.0 * sample / rate);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }

            plugin->processBlock (buffer, midi);
            ASSERT_TRUE (allFinite (buffer));
            // The peak is gathered over all 20 blocks, so a delayed or slowly rising start doesn't
            // fail the check after the loop.
            outputPeak = std::max (outputPeak, peakOf (buffer));
        }

        EXPECT_GT (outputPeak, 0.05f);

        plugin->releaseResources();
        // Destroyed here rather than at the end of the scope, as unloading is one of the things
        // under test; releaseResources has to come first.
        plugin.reset();
    }
}

TEST (Vst3Host, RendersEachChannelConfigurationAndItsPowerFade)
{
    struct Case
    {
        int inputs, outputs;
        const char* name;
    };
    // Mono, Mono to Stereo from one input, Mono to Stereo from two (this host gets mono-input mode).
    const Case cases[] = { { 1, 1, "1 in, 1 out" }, { 1, 2, "1 in, 2 out" }, { 2, 2, "2 in, 2 out" } };

    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = host::loadProduct (rate, blockSize);
        ASSERT_NE (plugin, nullptr);

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.outputs));
        ASSERT_TRUE (plugin->setBusesLayout (layout));
        plugin->prepareToPlay (rate, blockSize);

        // processBlock works in place, so the buffer needs the larger of the two counts. With one
        // input and two outputs it has two channels: the input goes in on channel 0 and the output
        // comes back on both.
        const auto channels = juce::jmax (c.inputs, c.outputs);
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        long sample = 0;
        // The input as a function of the absolute sample position. That lets the check after the
        // fade work out what went in at any earlier moment, without keeping the blocks.
        const auto input = [] (long n)
        { return 0.25f * (float)std::sin (juce::MathConstants<double>::twoPi * 220.0 * n / rate); };

        // Renders the next block and moves the position on. The buffer is cleared first because it
        // still holds the output of the block before. A second input gets half the level, so that
        // swapped or mixed channels show up once the input is passed through.
        const auto renderBlock = [&]
        {
            buffer.clear();
            for (int i = 0; i < blockSize; ++i)
            {
                buffer.setSample (0, i, input (sample + i));
                if (c.inputs > 1)
                    buffer.setSample (1, i, 0.5f * input (sample + i));
            }
            plugin->processBlock (buffer, midi);
            sample += blockSize;
        };

        float peak = 0.0f;
        for (int block = 0; block < 40; ++block)
        {
            renderBlock();
            ASSERT_TRUE (allFinite (buffer));
            peak = std::max (peak, peakOf (buffer));
        }
        EXPECT_GT (peak, 0.01f);

        // Power off: after the 0.2 s fade the untouched input comes through exactly, 3 samples late.
        host::findParameter (*plugin, "Power")->setValueNotifyingHost (0.0f);
        // 21 blocks of 480 samples are 10080 samples or 0.21 s, just past the fade's 9600 samples,
        // which end with the 20th block.
        for (int block = 0; block < 21; ++block)
            renderBlock();

        // Has to be read before the block is rendered, since renderBlock moves the position on.
        // After 40 + 21 blocks it is 61 x 480 = 29280.
        const auto start = sample;
        renderBlock();
        for (int i = 0; i < blockSize; ++i)
        {
            // The first three samples of the block come from the end of the one before: for i = 0
            // the input at start - 3 is expected.
            ASSERT_NEAR (buffer.getSample (0, i), input (start + i - 3), 1.0e-6f) << i;
            if (c.outputs > 1)
            {
                // With two inputs each output carries its own, the right one at half level; a
                // single input appears on both outputs.
                const auto expectedRight = c.inputs > 1 ? 0.5f * input (start + i - 3) : input (start + i - 3);
                ASSERT_NEAR (buffer.getSample (1, i), expectedRight, 1.0e-6f) << i;
            }
        }

        plugin->releaseResources();
    }
}

TEST (Vst3Host, StateRoundTripThroughTheHost)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto source = host::loadProduct (rate, 256);
        ASSERT_NE (source, nullptr);
        source->prepareToPlay (rate, 256);

        // Normalised values from 0 to 1. The checks below compare the restored instance with what
        // the source reports, not with these numbers, so a value that the plug-in rounds when it
        // is set doesn't count as a loss in the state.
        const std::pair<const char*, float> settings[] = { { "Amp Gain", 0.21f },          { "Pan", 0.8f },
                                                           { "Delay Note", 7.0f / 12.0f }, { "DSP Quality", 0.0f },
                                                           { "Gate Enable", 0.0f },        { "Vibrel Amount", 0.9f } };
        for (auto& [name, value] : settings)
            host::findParameter (*source, name)->setValueNotifyingHost (value);

        juce::MemoryBlock state;
        source->getStateInformation (state);
        // A guard against a state that holds next to nothing, from which the comparisons below
        // could tell little.
        ASSERT_GT (state.getSize(), 100u);

        auto restored = host::loadProduct (rate, 256);
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (state.getData(), (int)state.getSize());

        for (auto& [name, value] : settings)
            EXPECT_NEAR (host::findParameter (*restored, name)->getValue(),
                         host::findParameter (*source, name)->getValue(),
                         1.0e-6f)
                << name;

        // The restored instance saves what it was given: a third instance restored from it agrees.
        restored->prepareToPlay (rate, 256);
        juce::MemoryBlock again;
        restored->getStateInformation (again);
        auto third = host::loadProduct (rate, 256);
        ASSERT_NE (third, nullptr);
        third->setStateInformation (again.getData(), (int)again.getSize());
        // The third instance is compared with the first, not the second, so that small losses in
        // the two saves can't add up unseen.
        for (auto& [name, value] : settings)
            EXPECT_NEAR (host::findParameter (*third, name)->getValue(),
                         host::findParameter (*source, name)->getValue(),
                         1.0e-6f)
                << name;

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.1f, 256);
        // Only this instance was prepared for playing; the third one serves for its parameter
        // values alone.
        restored->processBlock (buffer, midi);
        EXPECT_TRUE (allFinite (buffer));
        EXPECT_GT (peakOf (buffer), 0.0f);
    }
}

TEST (Vst3Host, ADeeplyNestedStateOnASmallHostThreadIsRefusedAndTheSoundGoesOn)
{
    // A project file can carry any bytes as the plug-in's state. This one nests 200,000 elements,
    // which runs a recursive XML parser out of any stack; hosts restore on threads of a few hundred
    // kilobytes.
    constexpr int levels = 200000;
    auto plugin = host::loadProduct (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    // Set before the nested state is handed over and read back after it. That state carries no
    // parameters, so finding these values again shows that refusing it changed nothing.
    const std::pair<const char*, float> settings[] = { { "Amp Gain", 0.21f }, { "Pan", 0.8f } };
    for (auto& [name, value] : settings)
        host::findParameter (*plugin, name)->setValueNotifyingHost (value);

    std::string deep ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ToneDialState versionNumber=\"1.0.327\">");
    for (int i = 0; i < levels; ++i)
        deep += "<a>";
    // Every element is closed again, so the text is well-formed XML and only its depth is out of
    // the ordinary.
    for (int i = 0; i < levels; ++i)
        deep += "</a>";
    deep += "</ToneDialState>";
    const juce::String text (deep);

    // The plug-in's own wrapper around its XML, inside the host's wrapper around the component's bytes.
    juce::MemoryOutputStream component;
    component.writeInt (0x21324356);
    // The length in bytes of the UTF-8 text alone; the zero byte written after the text isn't
    // counted.
    component.writeInt ((int)text.getNumBytesAsUTF8());
    component.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    component.writeByte (0);
    juce::XmlElement wrapper ("VST3PluginState");
    wrapper.createNewChildElement ("IComponent")->addTextElement (component.getMemoryBlock().toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (wrapper, state);
    // Each level takes 3 bytes to open and 4 to close, so the text has at least 1,400,000 bytes,
    // and base64 only makes it longer. A smaller state would mean that the nesting was lost while
    // it was wrapped.
    ASSERT_GT (state.getSize(), (size_t)levels * 7);

    // Restores one state on a thread with a stack of 256 KB and then raises a flag. It keeps
    // references only, so the plug-in and the state must outlive the thread; both are declared
    // before it.
    struct HostStateThread : juce::Thread
    {
        HostStateThread (juce::AudioPluginInstance& p, const juce::MemoryBlock& s)
            : juce::Thread ("host state thread", 256 * 1024)
            , plugin (p)
            , block (s)
        {
        }

        void run() override
        {
            plugin.setStateInformation (block.getData(), (int)block.getSize());
            done = true;
        }

        juce::AudioPluginInstance& plugin;
        const juce::MemoryBlock& block;
        // Written by this thread and polled by the test's loop, hence atomic. It is set after
        // setStateInformation has returned, so true means that the call came back.
        std::atomic<bool> done { false };
    };

    // The hosting layer takes the message manager's lock from that thread: keep the loop running.
    HostStateThread thread (*plugin, state);
    ASSERT_TRUE (thread.startThread());
    // After 60 seconds the loop gives up, so a restore that never returns fails the test rather
    // than hanging it.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (!thread.done && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // The flag is raised shortly before the thread really ends, so its exit is waited for as well,
    // before the plug-in is used from here again.
    ASSERT_TRUE (thread.waitForThreadToExit (1000));
    ASSERT_TRUE (thread.done);

    for (auto& [name, value] : settings)
        EXPECT_NEAR (host::findParameter (*plugin, name)->getValue(), value, 1.0e-6f) << name;

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.1f, 256);
        plugin->processBlock (buffer, midi);
        ASSERT_TRUE (allFinite (buffer)) << "block " << block;
    }
    // The buffer holds the last of the 40 blocks, so the sound must still be there after 10240
    // samples, about 0.21 s, and not only at the start.
    EXPECT_GT (peakOf (buffer), 0.0f);

    // The instance still takes a good state afterwards.
    auto source = host::loadProduct (48000.0, 256);
    ASSERT_NE (source, nullptr);
    host::findParameter (*source, "Amp Gain")->setValueNotifyingHost (0.6f);
    juce::MemoryBlock good;
    source->getStateInformation (good);
    plugin->setStateInformation (good.getData(), (int)good.getSize());
    // 0.6 is far from the 0.21 set at the beginning, so the value can only have come from the
    // state just loaded.
    EXPECT_NEAR (host::findParameter (*plugin, "Amp Gain")->getValue(), 0.6f, 1.0e-6f);
    plugin->releaseResources();
}

TEST (Vst3Host, GuitarPhraseAtEveryRateAndConfiguration)
{
    // The directory comes from the build as a macro. Each of the nine combinations of rate and
    // channels leaves its render there under a name of its own, and a later run replaces it.
    const auto artefacts = juce::File (TONEDIAL_ARTEFACT_DIR);
    artefacts.createDirectory();

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto [inputs, outputs] : { std::pair { 1, 1 }, { 1, 2 }, { 2, 2 } })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (inputs) + " in, " + juce::String (outputs)
                          + " out");
            constexpr int blockSize = 256;
            // One second at the current rate. The same count is used to write the file, so the
            // rendered buffer must hold at least that many samples.
            const auto numSamples = (int)rate;

            auto plugin = host::loadProduct (rate, blockSize);
            ASSERT_NE (plugin, nullptr);
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
            layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
            ASSERT_TRUE (plugin->setBusesLayout (layout));
            plugin->prepareToPlay (rate, blockSize);

            const auto rendered = host::render (*plugin, host::guitarPhrase (rate, numSamples), blockSize);

            ASSERT_TRUE (allFinite (rendered));
            EXPECT_GT (peakOf (rendered), 0.01f);
            // A wide upper bound, four times full scale, against a runaway level. It is checked on
            // the float samples, as the 24-bit file can't hold anything above 1.0.
            EXPECT_LT (peakOf (rendered), 4.0f);

            const auto file = artefacts.getChildFile ("phrase_" + juce::String ((int)rate) + "_" + juce::String (inputs)
                                                      + "in_" + juce::String (outputs) + "out.wav");
            // JUCE opens an output stream on an existing file at its end, so without this a second
            // run would append to the old recording.
            file.deleteFile();
            juce::WavAudioFormat wav;
            // The raw pointer is released because the writer takes over the stream. The writer is
            // destroyed at the end of each pass, and that completes the WAV header and closes the
            // file.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (file.createOutputStream().release(), rate, (unsigned int)outputs, 24, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (rendered, 0, numSamples);
        }
}
