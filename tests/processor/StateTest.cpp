// Saving and restoring the whole processor state.
#include "ProcessorTestHelpers.h"
#include "modules/cab/CabProcessor.h"
#include "support/TestHelpers.h"

#include <thread>

using namespace testing_support;

namespace
{
    // Blocks from this can be compared byte for byte, which is how a test shows that a rejected
    // restore left nothing changed.
    juce::MemoryBlock saveState (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Gives null when the block lacks the header JUCE writes before the XML text or when that text
    // does not parse. Tests that edit the result can do so freely, since it shares nothing with
    // the block.
    std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& block)
    {
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    }

    // Reverse of documentOf: an edited document gets JUCE's binary header again, so it enters the
    // processor by the same route as a block from a host.
    juce::MemoryBlock wrap (const juce::XmlElement& document)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (document, block);
        return block;
    }

    // The size is cast because the plugin interface takes an int where MemoryBlock counts in
    // size_t.
    void restore (juce::AudioProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int)block.getSize());
    }

    // Keyed by parameter ID, so two processors compare equal whatever order they list their
    // parameters in. The values are normalised, from 0 to 1, not in the parameter's own units.
    std::map<juce::String, float> parameterValues (ToneDialProcessorBase& p)
    {
        std::map<juce::String, float> values;
        for (auto* parameter : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->getParameterID()] = ranged->getValue();
        return values;
    }

    /** A processor whose every kind of state differs from the defaults. */
    void makeEverythingNonDefault (ToneDialProcessor& p)
    {
        // Parameter values here are in the parameter's own units, not normalised. A value equal to
        // the default would let a restore that skips it pass unnoticed, so keep each one away from
        // its default.
        setParameter (p, "Amp-Gain", 3.3f);
        setParameter (p, "Delay-Note", 7.0f);
        setParameter (p, "pan", 37.0f);
        setParameter (p, "Input-Volume", -4.5f);
        setParameter (p, "Gate-Enable", 0.0f);
        p.uiWidth = 1234;
        setMonoInputMode (p, false);
        // Loading a custom file also selects cabinet 2, which the round trip checks later.
        // ASSERT_TRUE leaves just this helper on failure; the calling test carries on.
        ASSERT_TRUE (p.setCustomIRPath (writeWavFile (scratchFile ("room.wav"), 2, 3000, 48000.0).getFullPathName()));
        // Written straight into the module's own state tree, so it travels with the graph part of
        // the document and not with the parameters.
        p.cabProcessor->moduleState.setProperty (hv::ids::convolutionOut, 2.5, nullptr);
        // A normalised 0 picks index 0; a fresh processor stands at index 1 and saves
        // ultraQualityOn as "1".
        p.dspQualityParam->setValueNotifyingHost (0.0f);
    }
} // namespace

// Pins the saved format itself: tag names, attribute order and child order. A change that fails
// here also changes what existing sessions and presets contain.
TEST (State, DocumentLayout)
{
    ToneDialProcessor processor;
    auto document = documentOf (saveState (processor));
    ASSERT_NE (document, nullptr);

    EXPECT_EQ (document->getTagName(), "ToneDialState");
    const char* attributes[] = { "versionNumber",  "uiWidth",      "monoOn",          "cabIrValue",
                                 "ultraQualityOn", "customIrPath", "customIrWavData", "customIrSampleRate" };
    // The count is asserted before the loop so that an added attribute fails too, and not just a
    // renamed or moved one.
    ASSERT_EQ (document->getNumAttributes(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (document->getAttributeName (i), attributes[i]);

    EXPECT_EQ (document->getStringAttribute ("versionNumber"), "1.0.327");
    EXPECT_EQ (document->getStringAttribute ("ultraQualityOn"), "1");
    // No custom response has been loaded, yet the attribute is still written, with empty text.
    EXPECT_EQ (document->getStringAttribute ("customIrWavData"), "");
    // Stops the test before the two lines below could dereference a null child.
    ASSERT_EQ (document->getNumChildElements(), 2);
    EXPECT_EQ (document->getChildElement (0)->getTagName(), "PARAMETERS");
    EXPECT_EQ (document->getChildElement (1)->getTagName(), "FILTERGRAPH");
}

TEST (State, RoundTripRestoresEveryPart)
{
    ToneDialProcessor source;
    source.prepareToPlay (48000.0, 256); // the graph's input and output nodes show the prepared layout
    makeEverythingNonDefault (source);
    const auto block = saveState (source);

    // A second, untouched processor: whatever matches the source afterwards must have come through
    // the block.
    ToneDialProcessor restored;
    restored.prepareToPlay (48000.0, 256);
    restore (restored, block);

    EXPECT_EQ (parameterValues (restored), parameterValues (source));
    EXPECT_EQ (restored.uiWidth, 1234);
    EXPECT_FALSE ((bool)restored.guiState.getProperty (hv::ids::monoInputMode));
    // Channel config 1 goes with mono input being off, so the restore has to update the layout as
    // well as the stored property.
    EXPECT_EQ (restored.getChannelConfig(), 1);
    EXPECT_EQ (restored.cabIrValue.load(), 2);
    EXPECT_EQ (restored.dspQualityParam->getIndex(), 0);
    EXPECT_EQ (restored.getCustomIrPath(), source.getCustomIrPath());
    EXPECT_EQ (restored.customIrSampleRate, 48000.0);
    EXPECT_EQ ((double)restored.cabProcessor->moduleState.getProperty (hv::ids::convolutionOut), 2.5);

    // The response travels as one channel of 32-bit float samples.
    ASSERT_EQ (restored.customIrBuffer.getNumChannels(), 1);
    // Same length as the file written by makeEverythingNonDefault. Asserting it first keeps the
    // sample loop within the buffer.
    ASSERT_EQ (restored.customIrBuffer.getNumSamples(), 3000);
    for (int i = 0; i < 3000; ++i)
        ASSERT_FLOAT_EQ (restored.customIrBuffer.getSample (0, i), source.customIrBuffer.getSample (0, i));

    // Saving the restored processor gives the same document.
    EXPECT_EQ (documentOf (saveState (restored))->toString(), documentOf (block)->toString());

    // A restore must leave processing switched on; the block of audio after this shows that the
    // restored graph can run and gives finite output.
    EXPECT_FALSE (restored.isSuspended());
    juce::AudioBuffer<float> audio (2, 256);
    fillSine (audio, 48000.0, 220.0, 0.3f);
    juce::MidiBuffer midi;
    restored.processBlock (audio, midi);
    EXPECT_TRUE (isFinite (audio));
}

TEST (State, BlocksThatAreNotOurStateChangeNothing)
{
    // Starting from non-default values matters: if a bad block reset the processor to its
    // defaults, a fresh one would look unchanged.
    ToneDialProcessor processor;
    makeEverythingNonDefault (processor);
    const auto before = saveState (processor);

    // Well-formed XML in a proper wrapper, with attribute names the real state uses. Just the root
    // tag tells it apart, and a uiWidth of 700 would show if it were read anyway.
    juce::XmlElement foreign ("SomethingElse");
    foreign.setAttribute ("versionNumber", "9.9.9");
    foreign.setAttribute ("uiWidth", 700);

    juce::MemoryBlock random (4096);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random rng (7);
    for (size_t i = 0; i < random.getSize(); ++i)
        random[i] = (char)rng.nextInt (256);

    // Half of a real state: the header at the front is intact, but the XML text breaks off in the
    // middle and cannot be parsed.
    juce::MemoryBlock truncated (before.getData(), before.getSize() / 2);

    for (const auto& block : { wrap (foreign), random, juce::MemoryBlock(), truncated })
    {
        // The blocks go into the same processor one after another; each must leave it equal to the
        // state saved before the first.
        restore (processor, block);
        EXPECT_FALSE (processor.isSuspended());
        EXPECT_EQ (saveState (processor), before);
    }

    // A null pointer with a non-zero size has to be turned away before anything reads from it.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (saveState (processor), before);
}

TEST (State, MissingAndOddValuesTakeSafeDefaults)
{
    struct Case
    {
        // Each case alters this one attribute in the state of a fresh processor, leaving the rest
        // as saved.
        const char* attribute;
        const char* value; // nullptr: attribute removed
        int expectedWidth;
        int expectedCabinet;
    };
    // Widths are held between 500 and 5000, so "-30" gives 500 and "99999999" gives 5000, while
    // 1500 passes through. A removed width gives 1000, not the 900 a fresh processor saves, which
    // is why the cabinet rows expect 900. Cabinet numbers out of range, such as 7 or -1, become 0
    // instead of the nearest valid number.
    const Case cases[] = {
        { "uiWidth", nullptr, 1000, 0 },    { "uiWidth", "0", 500, 0 },     { "uiWidth", "-30", 500, 0 },
        { "uiWidth", "99999999", 5000, 0 }, { "uiWidth", "1500", 1500, 0 }, { "cabIrValue", "7", 900, 0 },
        { "cabIrValue", "-1", 900, 0 },     { "cabIrValue", "3", 900, 3 },  { "cabIrValue", "1", 900, 1 },
    };

    for (auto& c : cases)
    {
        // A new processor for each case, so no width or cabinet carries over from the row before.
        ToneDialProcessor processor;
        auto document = documentOf (saveState (processor));
        if (c.value == nullptr)
            document->removeAttribute (c.attribute);
        else
            document->setAttribute (c.attribute, c.value);

        restore (processor, wrap (*document));
        EXPECT_EQ (processor.uiWidth, c.expectedWidth)
            << c.attribute << "=" << (c.value != nullptr ? c.value : "(none)");
        EXPECT_EQ (processor.cabIrValue.load(), c.expectedCabinet) << c.attribute;
        // The chosen cabinet, the applied one and the module's own selection must agree once the
        // restore returns, with no message loop run in between.
        EXPECT_EQ (processor.appliedCabIrValue.load(), c.expectedCabinet);
        EXPECT_EQ (processor.cabProcessor->getSelectedIR(), c.expectedCabinet);
    }
}

TEST (State, CustomResponseThatDoesNotComeBack)
{
    struct Case
    {
        // An empty string is a real value here and differs from nullptr, which leaves the saved
        // attribute alone.
        const char* wavData; // nullptr: keep the saved one
        const char* sampleRate;
        int expectedCabinet;
        bool readError;
    };
    // The encoded text starts with its byte count and a dot, so "999999999.abc" promises far more
    // than three characters can carry. The last three rows keep good sample data but give a rate
    // that cannot be used; the response is then dropped as a whole, leaving cabinet 0, the error
    // flag and an empty buffer.
    const Case cases[] = {
        { nullptr, nullptr, 2, false },        // the saved response comes back
        { "", nullptr, 0, true },              // removed: the custom choice falls back to the first cabinet
        { "999999999.abc", nullptr, 0, true }, // a size its text cannot hold: refused before allocating
        { "12.not base64 at all", nullptr, 0, true },
        { nullptr, "0", 0, true },
        { nullptr, "1e300", 0, true },
        { nullptr, "nan", 0, true },
    };

    ToneDialProcessor source;
    ASSERT_TRUE (source.setCustomIRPath (writeWavFile (scratchFile ("hall.wav"), 1, 2000, 44100.0).getFullPathName()));
    const auto saved = documentOf (saveState (source));

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.wavData != nullptr ? c.wavData : "(saved)") + " at "
                      + (c.sampleRate != nullptr ? c.sampleRate : "(saved)"));
        ToneDialProcessor processor;
        // The processor already holds 500 samples of another response. Afterwards the buffer must
        // have 2000 or 0, so a count of 500 would mean the old response survived.
        ASSERT_TRUE (
            processor.setCustomIRPath (writeWavFile (scratchFile ("previous.wav"), 1, 500, 44100.0).getFullPathName()));
        // Clears the flags after that load, so the value checked below comes from the restore.
        processor.resetIrErrorFlags();

        // Deep copy: the edits of one case must not reach the next.
        juce::XmlElement document (*saved);
        if (c.wavData != nullptr)
            document.setAttribute ("customIrWavData", c.wavData);
        if (c.sampleRate != nullptr)
            document.setAttribute ("customIrSampleRate", c.sampleRate);

        restore (processor, wrap (document));
        EXPECT_EQ (processor.cabIrValue.load(), c.expectedCabinet);
        EXPECT_EQ (processor.irReadError.load(), c.readError);
        EXPECT_EQ (processor.customIrBuffer.getNumSamples(), c.readError ? 0 : 2000);
        EXPECT_EQ (processor.cabProcessor->getSelectedIR(), c.expectedCabinet);
    }
}

TEST (State, ParameterTreeAndQuality)
{
    ToneDialProcessor processor;
    setParameter (processor, "Amp-Gain", 2.0f);
    auto document = documentOf (saveState (processor));
    // The document holds 2 and the live processor 9, so the gain after each restore tells whether
    // the tree was applied.
    setParameter (processor, "Amp-Gain", 9.0f);

    // Without the parameter tree the parameters keep their values and the quality follows the attribute.
    {
        juce::XmlElement withoutParameters (*document);
        // The true argument deletes the removed element as well as detaching it.
        withoutParameters.removeChildElement (withoutParameters.getChildByName ("PARAMETERS"), true);
        withoutParameters.setAttribute ("ultraQualityOn", 0);
        ScopedLogCapture log;
        restore (processor, wrap (withoutParameters));
        EXPECT_TRUE (log.contains ("Loading param tree, found: no"));
        EXPECT_NEAR (processor.ampGainParam->load(), 9.0f, 1.0e-4f);
        EXPECT_EQ (processor.dspQualityParam->getIndex(), 0);
    }

    // A tree that holds the quality wins over the attribute.
    {
        juce::XmlElement withQuality (*document);
        // The tree was saved with the quality at index 1 and the attribute now says 0. The block
        // above left the live value at 0, so reading 1 afterwards means that the tree supplied it.
        withQuality.setAttribute ("ultraQualityOn", 0);
        ScopedLogCapture log;
        restore (processor, wrap (withQuality));
        EXPECT_TRUE (log.contains ("Loading param tree, found: yes"));
        EXPECT_NEAR (processor.ampGainParam->load(), 2.0f, 1.0e-4f);
        EXPECT_EQ (processor.dspQualityParam->getIndex(), 1);
    }

    // Values from a saved file are outside input: nonsense never reaches the audio.
    {
        juce::XmlElement hostile (*document);
        auto* tree = hostile.getChildByName ("PARAMETERS");
        // Out-of-range numbers land on the nearest end of the range: 1e30 becomes 6, -5 becomes 0
        // and 40 becomes 12. For "nan" and "-inf" the checks ask for a finite result without
        // fixing which one.
        const std::pair<const char*, const char*> values[] = { { "Input-Volume", "nan" },
                                                               { "Output-Volume", "1e30" },
                                                               { "pan", "-inf" },
                                                               { "Amp-Gain", "-5" },
                                                               { "Delay-Note", "40" } };
        // The IDs must exist in the saved tree, since the lookup result is used without a null
        // check.
        for (auto& [id, value] : values)
            tree->getChildByAttribute ("id", id)->setAttribute ("value", value);

        restore (processor, wrap (hostile));
        EXPECT_EQ (processor.outputVolumeParam->load(), 6.0f);
        EXPECT_EQ (processor.ampGainParam->load(), 0.0f);
        EXPECT_EQ (processor.parameters.getRawParameterValue ("Delay-Note")->load(), 12.0f);
        EXPECT_TRUE (std::isfinite (processor.inputVolumeParam->load()));
        EXPECT_TRUE (std::isfinite (processor.parameters.getRawParameterValue ("pan")->load()));
    }
}

TEST (State, ModuleStatesGoOnlyToTheNodeOfTheSameIdAndType)
{
    ToneDialProcessor source;
    // Differs from the default, so finding it in the restored processor proves that the valid Cab
    // node was still applied beside the two bad ones.
    source.cabProcessor->moduleState.setProperty (hv::ids::convolutionOut, -3.0, nullptr);
    auto document = documentOf (saveState (source));
    auto* graphXml = document->getChildByName ("FILTERGRAPH");
    ASSERT_NE (graphXml, nullptr);

    // One saved node under an id the live graph lacks, one claiming another type than the live node.
    auto extra = std::make_unique<juce::XmlElement> (*graphXml->getChildElement (2));
    // Node details are stored as PROPERTY children with a name and a value, not as attributes of
    // the FILTER element, so the ID has to be searched for.
    for (auto* property : extra->getChildWithTagNameIterator ("PROPERTY"))
        if (property->getStringAttribute ("name") == "uid")
            property->setAttribute ("value", 77);
    // addChildElement takes ownership, hence the release. The copy keeps its factory ID of 5,
    // which the log line checked below reports.
    graphXml->addChildElement (extra.release());

    // Retypes the saved node while its ID stays valid. The ID lookup then succeeds, and the type
    // comparison alone has to stop the state from going to the wrong module: node 4 is live as
    // type 3 but saved as type 2.
    for (auto* filter : graphXml->getChildWithTagNameIterator ("FILTER"))
        for (auto* property : filter->getChildWithTagNameIterator ("PROPERTY"))
            if (property->getStringAttribute ("name") == "factoryId" && property->getIntAttribute ("value") == 3)
                property->setAttribute ("value", 2); // Zelta1's node now claims to be an Amp

    ToneDialProcessor restored;
    ScopedLogCapture log;
    restore (restored, wrap (*document));

    EXPECT_EQ ((double)restored.cabProcessor->moduleState.getProperty (hv::ids::convolutionOut), -3.0);
    EXPECT_TRUE (log.contains ("Node not found in graph. Factory ID: 5 Instance ID: 0"))
        << log.lines().joinIntoString ("\n");
    EXPECT_TRUE (log.contains ("Found Node of type: Cab with instance ID: 0"));
    EXPECT_TRUE (log.contains ("Node 4 is of type 3, the saved one of type 2: skipped"));
}

TEST (State, OlderStatesAreConverted)
{
    const auto existing = writeWavFile (scratchFile ("old-room.wav"), 1, 1000, 44100.0).getFullPathName();
    // Nothing is written under this name, so the path points to no file.
    const auto gone = scratchFile ("gone-room.wav").getFullPathName();

    struct Case
    {
        int cabinet;
        juce::String path;
        int expectedCabinet;
        // Whether conversion keeps the path, whether it stores the samples in the document, and
        // whether restoring raises irFileError. These are separate because a lost file can keep
        // its path and still have no samples, as in the first row.
        bool keepsPath;
        bool embedded;
        bool fileError;
    };
    const Case cases[] = {
        { 2, gone, 1, true, false, true },     // the custom file is gone: no cabinet, flag raised
        { 0, existing, 0, true, true, false }, // loaded and embedded, the choice stays
        { 0, gone, 0, false, false, false },   // not the custom choice and gone: the path is dropped
        { 2, existing, 2, true, true, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.path + " cab " + juce::String (c.cabinet));
        // The older layout has its own root tag and puts PARAM elements directly under it, where
        // the current one groups them in PARAMETERS.
        juce::XmlElement old ("MYPLUGINSETTINGS");
        old.setAttribute ("uiWidth", 1100);
        old.setAttribute ("cabIrValue", c.cabinet);
        old.setAttribute ("customIrPath", c.path);
        auto* gain = old.createNewChildElement ("PARAM");
        gain->setAttribute ("id", "Amp-Gain");
        gain->setAttribute ("value", 4);
        // An element conversion does not know. It must be dropped, which is why the converted
        // document is expected to have a single child.
        old.createNewChildElement ("SOMETHING_ELSE");

        ToneDialProcessor processor;
        const auto block = wrap (old);
        // Conversion is checked by itself first; the same unconverted block then goes through a
        // normal restore below, which has to convert it on its own.
        auto converted = processor.convertOldState (block.getData(), (int)block.getSize());
        ASSERT_NE (converted, nullptr);
        EXPECT_EQ (converted->getTagName(), "ToneDialState");
        EXPECT_FALSE (converted->hasAttribute ("versionNumber"));
        EXPECT_EQ (converted->getNumChildElements(), 1);
        // The integer 4 was written above as "4"; conversion writes it out again as a
        // floating-point number.
        EXPECT_EQ (converted->getChildByName ("PARAMETERS")->getChildElement (0)->getStringAttribute ("value"), "4.0");
        EXPECT_EQ (converted->hasAttribute ("customIrPath"), c.keepsPath);
        EXPECT_EQ (converted->getStringAttribute ("customIrWavData").isNotEmpty(), c.embedded);

        ToneDialProcessor restored;
        restore (restored, block);
        EXPECT_EQ (restored.cabIrValue.load(), c.expectedCabinet);
        EXPECT_EQ (restored.uiWidth, 1100);
        EXPECT_NEAR (restored.ampGainParam->load(), 4.0f, 1.0e-4f);
        EXPECT_EQ (restored.irFileError.load(), c.fileError);
        // An embedded response brings back the file's 1000 samples, even where the selected
        // cabinet is 0 and the response is not in use.
        EXPECT_EQ (restored.customIrBuffer.getNumSamples(), c.embedded ? 1000 : 0);
    }
}

TEST (State, RestoreNotifiesTheEditorOnTheMessageThread)
{
    auto processor = std::make_unique<ToneDialProcessor>();
    const auto block = saveState (*processor);

    // Atomic because the callback and the threads started below may touch these from different
    // threads.
    std::atomic<int> calls { 0 };
    std::atomic<bool> onMessageThread { true };
    processor->onSetStateUpdate = [&]
    {
        ++calls;
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    };

    restore (*processor, block);
    // No messages are pumped before this check: on the message thread the callback has to run
    // before the restore returns.
    EXPECT_EQ (calls.load(), 1);

    // From a host thread the restore holds the message thread while it runs, so the loop runs
    // meanwhile; the notification follows on the message thread.
    std::atomic<bool> restored { false };
    std::thread host (
        [&]
        {
            restore (*processor, block);
            restored = true;
        });
    // Waits for both conditions, since the restore can return on the host thread before its
    // notification has been delivered.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return restored.load() && calls.load() == 2; }));
    // Joining before pumping would block the message thread that the restore is waiting to hold.
    host.join();
    EXPECT_EQ (calls.load(), 2);
    EXPECT_TRUE (onMessageThread.load());

    // A restore whose notification arrives after the processor is gone calls nothing. The message
    // loop does not run while the host thread restores: the restore stops waiting for the message
    // thread after a while and goes on without holding it.
    std::thread lateHost ([&] { restore (*processor, block); });
    // The join comes before the reset so that the host thread has finished with the processor when
    // it is destroyed. Pumping afterwards gives the pending notification its chance to arrive, and
    // the count must stay at 2.
    lateHost.join();
    processor.reset();
    pumpMessages (50);
    EXPECT_EQ (calls.load(), 2);
}

namespace
{
    // The pointers belong to the processor and are valid while it lives. The list keeps the
    // processor's own order, which the test below may reverse.
    std::vector<juce::RangedAudioParameter*> hostParameters (ToneDialProcessorBase& p)
    {
        std::vector<juce::RangedAudioParameter*> list;
        for (auto* parameter : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                list.push_back (ranged);
        return list;
    }

    bool isSwitch (const juce::RangedAudioParameter& parameter)
    {
        return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
    }

    /** A normalised value on the parameter's own steps: on or off, a choice, a float on its interval. */
    float randomStep (const juce::RangedAudioParameter& parameter, juce::Random& random)
    {
        // Needs a range with a non-zero interval. A range from 0 to 12 with interval 1 has 12
        // steps, and nextInt (13) draws 0 to 12, so both ends can come up. A switch has one step
        // and gives 0 or 1.
        const auto& range = parameter.getNormalisableRange();
        const auto steps = juce::jmax (1, juce::roundToInt ((range.end - range.start) / range.interval));
        return parameter.convertTo0to1 (range.start + (float)random.nextInt (steps + 1) * range.interval);
    }
} // namespace

TEST (State, EveryHostParameterComesBackExactly)
{
    ToneDialProcessor probe;
    const auto count = hostParameters (probe).size();
    // Guards against a list that comes back short or empty, which would let the loops below pass
    // without checking much.
    ASSERT_GE (count, 18u);

    // Four seeds in two orders make eight runs. Setting the parameters backwards shows up any
    // dependence on which one is set first.
    for (const auto seed : { 11, 29, 47, 83 })
        for (const bool reversed : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "seed " << seed << (reversed ? ", reversed order" : ""));
            juce::Random random (seed);
            ToneDialProcessor processor;
            if (seed % 2 == 0)
                processor.prepareToPlay (48000.0, 256);

            auto list = hostParameters (processor);
            if (reversed)
                std::reverse (list.begin(), list.end());

            for (auto* parameter : list)
                parameter->setValueNotifyingHost (randomStep (*parameter, random));

            // Records what each parameter reports after being set, not what was sent, so rounding
            // in the setter does not count as a restore error.
            std::map<juce::String, float> saved;
            for (auto* parameter : list)
                saved[parameter->getParameterID()] = parameter->getValue();
            const auto block = saveState (processor);

            // Other values; a host may send a switch any normalised value, which it reads as on or off.
            for (auto* parameter : list)
            {
                auto other = parameter->getValue();
                // Draws until the value really differs; a parameter left at its saved value would
                // pass even if the restore skipped it. A switch may get something like 0.8, which
                // counts as on because it is at least 0.5.
                while (other == parameter->getValue())
                    other = isSwitch (*parameter) ? random.nextFloat() : randomStep (*parameter, random);
                parameter->setValueNotifyingHost (other);
            }

            restore (processor, block);
            // Lets updates that are delivered through the message loop arrive before the values
            // are compared.
            pumpMessages (20);

            // Exact equality, with no tolerance: the saved value must survive the conversion to
            // text and back without drifting.
            for (auto* parameter : list)
                EXPECT_EQ (parameter->getValue(), saved[parameter->getParameterID()]) << parameter->getParameterID();
        }
}
