// Saved states are outside input. Thousands of damaged versions of real states are restored one after
// another into one processor; after each, a block must come out finite. Crafted responses inside valid
// states stay bounded, and a restore leaves the same state and sound whatever was restored before.
// Run it under the address and undefined-behaviour sanitizers with scripts/sanitizer-tests.sh.
#include "ProcessorTestHelpers.h"
#include "modules/amp/AmpProcessor.h"
#include "modules/cab/CabProcessor.h"
#include "modules/delay/DravinDelayProcessor.h"
#include "modules/doubler/DoublerProcessor.h"
#include "modules/zelta/Zelta1Processor.h"
#include "support/TestHelpers.h"

using namespace testing_support;

namespace
{
    // Takes the base class, so any processor can be saved with it; the bytes are what a host would
    // store.
    juce::MemoryBlock saveState (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Three starting points for the damage: a default state, one with changed settings and a
    // custom response, and a hand-written one in a flatter layout. The second is added only if its
    // response loads, so the caller checks that there are at least three.
    std::vector<juce::MemoryBlock> realStates()
    {
        std::vector<juce::MemoryBlock> states;

        ToneDialProcessor plain;
        states.push_back (saveState (plain));

        ToneDialProcessor busy;
        setParameter (busy, "Amp-Gain", 9.1f);
        setParameter (busy, "pan", -40.0f);
        busy.guiState.setProperty (hv::ids::monoInputMode, false, nullptr);
        const auto ir = scratchFile ("mutation-ir.wav");
        if (busy.setCustomIRPath (writeWavFile (ir, 1, 800, 48000.0).getFullPathName()))
            states.push_back (saveState (busy));

        // This document has no graph: plain attributes on the root, one PARAM child, and the
        // response given as a file path instead of embedded data.
        juce::XmlElement old ("OLDSTATE");
        old.setAttribute ("uiWidth", 1200);
        old.setAttribute ("cabIrValue", 2);
        old.setAttribute ("customIrPath", ir.getFullPathName());
        auto* param = old.createNewChildElement ("PARAM");
        param->setAttribute ("id", "Amp-Gain");
        param->setAttribute ("value", 5.0);
        juce::MemoryBlock oldBlock;
        juce::AudioProcessor::copyXmlToBinary (old, oldBlock);
        states.push_back (oldBlock);
        return states;
    }

    // Values at the edges of what a reader may expect: 1e308 fits a double but not a float,
    // -2147483649 is one below the smallest 32-bit integer, and 1e-320 is a denormal double. The
    // entries with a dot have the form of JUCE's base-64 text, a byte count followed by the data,
    // with less data than a count of 3 or 4 needs.
    const char* const oddValues[] = { "1e308", "-1e308", "nan", "inf", "-inf", "-2147483649", "99999999999999", "",
                                      "0",     "-1",     "0.",  "3.",  "abc",  "4.AAAA",      "1e-320",         "2" };

    /** Changes one attribute somewhere in the document to an odd value, drops or copies an element. */
    juce::MemoryBlock mutateDocument (const juce::MemoryBlock& block, juce::Random& random)
    {
        // A block without JUCE's binary XML header gives no document and is returned as it came.
        auto document = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
        if (document == nullptr)
            return block;

        // A flat list of every element, parents before children. The loop reads the size anew on
        // each pass, so children appended along the way are visited too. The pointers belong to
        // the document, not to the list.
        juce::Array<juce::XmlElement*> elements { document.get() };
        for (int i = 0; i < elements.size(); ++i)
            for (auto* child : elements[i]->getChildIterator())
                elements.add (child);

        // One to four edits: the counter is lowered before the test, so a start value of 1 runs
        // the body once.
        for (int edits = 1 + random.nextInt (4); --edits >= 0;)
        {
            auto* element = elements[random.nextInt (elements.size())];
            // Two of the four outcomes change an attribute, so half the edits do that, a quarter
            // drop a child and a quarter copy one.
            switch (random.nextInt (4))
            {
                case 0:
                case 1:
                    if (element->getNumAttributes() > 0)
                        element->setAttribute (element->getAttributeName (random.nextInt (element->getNumAttributes())),
                                               oddValues[random.nextInt ((int)std::size (oddValues))]);
                    break;
                case 2:
                    // nextInt needs a range above zero, hence the minimum of 1; an element without
                    // children then yields a null child and nothing happens. Removing a child
                    // deletes its whole subtree, which would leave dangling pointers in the list,
                    // so the list starts again from the root alone and later edits in this call
                    // work on the root.
                    if (auto* child =
                            element->getChildElement (random.nextInt (juce::jmax (1, element->getNumChildElements()))))
                        element->removeChildElement (child, true), elements.clear(), elements.add (document.get());
                    break;
                default:
                    // The copy is deep, goes to the end of its parent's children and is owned by
                    // the parent. It is not added to the list, so later edits can't pick it
                    // directly.
                    if (auto* child =
                            element->getChildElement (random.nextInt (juce::jmax (1, element->getNumChildElements()))))
                        element->addChildElement (new juce::XmlElement (*child));
                    break;
            }

            if (elements.isEmpty())
                break;
        }

        juce::MemoryBlock mutated;
        juce::AudioProcessor::copyXmlToBinary (*document, mutated);
        return mutated;
    }

    /** Flips bits or cuts the block short, the way a damaged file would. */
    juce::MemoryBlock damageBytes (const juce::MemoryBlock& block, juce::Random& random)
    {
        juce::MemoryBlock damaged (block);
        if (random.nextBool())
        {
            // One to twenty flips, each drawn on its own, so two may hit the same bit and cancel
            // out.
            for (int flips = 1 + random.nextInt (20); --flips >= 0;)
            {
                // The bit is counted over the whole block: 19 means byte 2, bit 3, so that byte is
                // XORed with 8.
                const auto bit = random.nextInt ((int)damaged.getSize() * 8);
                damaged[(size_t)(bit / 8)] = (char)(damaged[(size_t)(bit / 8)] ^ (1 << (bit % 8)));
            }
        }
        else
        {
            // The new size is drawn from 0 to one below the old, so at least one byte is lost and
            // the block may end up empty. The block passed in must not be empty itself.
            damaged.setSize ((size_t)random.nextInt ((int)damaged.getSize()));
        }
        return damaged;
    }
} // namespace

namespace
{
    /** A 32-bit float WAV image whose header claims the given rate; with a data length, the header
        claims that many bytes of samples whatever follows. */
    juce::MemoryBlock craftedWav (int channels, int frames, double headerRate, juce::uint32 claimedDataBytes = 0)
    {
        juce::AudioBuffer<float> audio (channels, frames);
        // Seeding from the arguments makes the same image on each run. The noise decays by a
        // factor e every 300 frames, like a short room response.
        juce::Random random (frames + channels);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frames; ++i)
                audio.setSample (ch, i, (random.nextFloat() - 0.5f) * std::exp (-(float)i / 300.0f));

        juce::MemoryBlock image;
        {
            // The writer owns the stream and both finish their work on destruction: the header
            // gets its final lengths and the block is trimmed to the bytes written. The image is
            // therefore complete only after this scope.
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
                new juce::MemoryOutputStream (image, false), headerRate, (unsigned int)channels, 32, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, frames);
        }

        // A RIFF file starts with 12 bytes before its first chunk, and a chunk is a four-letter
        // name followed by a four-byte little-endian length. The scan goes byte by byte to the
        // first \"data\" and overwrites only the length behind it; the bound keeps name and length
        // inside the image.
        if (claimedDataBytes != 0)
            for (size_t i = 12; i + 8 <= image.getSize(); ++i)
                if (std::memcmp (static_cast<const char*> (image.getData()) + i, "data", 4) == 0)
                {
                    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (claimedDataBytes);
                    std::memcpy (static_cast<char*> (image.getData()) + i + 4, &littleEndian, 4);
                    break;
                }

        return image;
    }

    /** A saved state that plays its own response, with the given WAV image and saved rate. */
    juce::MemoryBlock stateWithResponse (const juce::MemoryBlock& wavImage, double savedRate)
    {
        // Starts from a real saved state and replaces just the response and its rate, so the rest
        // of the document stays valid and the restore gets as far as reading the WAV.
        ToneDialProcessor source;
        source.setCabIrValue (2);
        const auto saved = saveState (source);
        auto document = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
        document->setAttribute ("customIrWavData", wavImage.toBase64Encoding());
        document->setAttribute ("customIrSampleRate", savedRate);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*document, block);
        return block;
    }
} // namespace

TEST (StateMutation, CraftedResponsesStayBounded)
{
    struct Case
    {
        const char* name;
        int channels, frames;
        double headerRate, savedRate;
        juce::uint32 claimedDataBytes;
        int expectedSamples; // 0: anything from 1 to one second
        bool cut;
    };

    // The expected length is frames * saved rate / header rate, limited to one second at the saved
    // rate. 3000 frames from 8000 to 96000 Hz give 36000; 2000 frames from 4 MHz to 44100 Hz give
    // 22.05, so 22; 2000 frames from 24 to 48000 Hz would give 4,000,000 and are cut to 48000. The
    // last column says whether that cut happens.
    const Case cases[] = {
        { "rate far below", 1, 2000, 24.0, 48000.0, 0, 48000, true },
        { "rate far below, above 46 kHz", 1, 50000, 1.0, 96000.0, 0, 96000, true },
        { "rate far above", 1, 2000, 4.0e6, 44100.0, 0, 22, false },
        { "two channels, rate below", 2, 3000, 8000.0, 96000.0, 0, 36000, false },
        { "eight channels", 8, 1000, 22050.0, 44100.0, 0, 2000, false },
        { "the saved rate, longer than a second", 1, 60000, 48000.0, 48000.0, 0, 48000, true },
        { "length beyond the data", 1, 1000, 48000.0, 48000.0, 0x7ffffff0u, 0, false },
        { "length beyond the data, rate far below", 2, 1000, 10.0, 192000.0, 0x7ffffff0u, 192000, true },
    };

    // One processor takes all the cases in turn, so each response also replaces the one before it.
    ToneDialProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto state =
            stateWithResponse (craftedWav (c.channels, c.frames, c.headerRate, c.claimedDataBytes), c.savedRate);

        // Started after the state is made, because making it builds another processor whose log
        // lines don't belong to this restore.
        ScopedLogCapture log;
        processor.setStateInformation (state.getData(), (int)state.getSize());
        EXPECT_FALSE (processor.isSuspended());

        const auto samples = processor.customIrBuffer.getNumSamples();
        // Where the header claims more data than there is, the exact length is left open and only
        // the limits below apply.
        if (c.expectedSamples > 0)
        {
            EXPECT_EQ (samples, c.expectedSamples);
        }
        EXPECT_GT (samples, 0);
        EXPECT_LE (samples, (int)c.savedRate);
        EXPECT_LE (processor.customIrBuffer.getNumChannels(), 2);
        EXPECT_TRUE (isFinite (processor.customIrBuffer));
        EXPECT_EQ (processor.customIrSampleRate, c.savedRate);
        EXPECT_EQ (processor.cabIrValue.load(), 2);
        // Checked both ways: the message about the cut must appear for a response that was cut and
        // must be absent for one that was not.
        EXPECT_EQ (
            log.lines().joinIntoString ("\n").contains ("samples at " + juce::String (c.savedRate) + " Hz: cut there"),
            c.cut)
            << log.lines().joinIntoString ("\n");

        // Processing works in place, so the input is written again for each case.
        fillSine (audio, 48000.0, 110.0, 0.4f);
        processor.processBlock (audio, midi);
        EXPECT_TRUE (isFinite (audio));

        // What comes back is what the next save carries.
        ToneDialProcessor again;
        // This second processor is never prepared: the response has to come back at the same
        // length from the saved state alone.
        const auto saved = saveState (processor);
        again.setStateInformation (saved.getData(), (int)saved.getSize());
        EXPECT_EQ (again.customIrBuffer.getNumSamples(), samples);
    }
}

TEST (StateMutation, DamagedStatesNeverBreakTheProcessor)
{
    const auto states = realStates();
    ASSERT_GE (states.size(), 3u);

    ToneDialProcessor processor;
    processor.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> audio (2, 128);
    juce::MidiBuffer midi;
    // The fixed seed makes a failing round come back on the next run under the same number.
    juce::Random random (20261216);

    for (int round = 0; round < 3000; ++round)
    {
        const auto& original = states[(size_t)random.nextInt ((int)states.size())];
        // One round in three damages the bytes, the others edit the document. Byte damage mostly
        // tests the outer reading, while an edited document still parses and carries its odd
        // values deeper.
        const auto block = random.nextInt (3) == 0 ? damageBytes (original, random) : mutateDocument (original, random);

        // The processor is not rebuilt between rounds, so whatever a bad state leaves behind is
        // still there for the next one.
        processor.setStateInformation (block.getData(), (int)block.getSize());
        // Rendering a block is only telling if processing runs, so a restore must not leave the
        // processor suspended, even when it gives up on the state.
        ASSERT_FALSE (processor.isSuspended()) << "round " << round;

        fillSine (audio, 48000.0, 110.0, 0.4f);
        processor.processBlock (audio, midi);
        ASSERT_TRUE (isFinite (audio)) << "round " << round;
        // These limits hold whatever the state says, including numbers too large for an integer or
        // no number at all.
        ASSERT_GE (processor.uiWidth, 500);
        ASSERT_LE (processor.uiWidth, 5000);
        ASSERT_GE (processor.cabIrValue.load(), 0);
        ASSERT_LE (processor.cabIrValue.load(), 3);
    }

    // Whatever happened, a real state still restores afterwards.
    processor.setStateInformation (states[0].getData(), (int)states[0].getSize());
    // The first state is the default one, so its width of 900 must replace any width the rounds
    // left.
    EXPECT_EQ (processor.uiWidth, 900);
}

namespace
{
    void restore (juce::AudioProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int)block.getSize());
    }

    /** The saved states whose restore must not depend on history: a fresh processor's, one with
        every kind of setting changed and a custom response, one in stereo input mode. */
    std::vector<std::pair<const char*, juce::MemoryBlock>> referenceStates()
    {
        // Messages are pumped before each save so that work queued by the setters can run first.
        // The order matters to the test below, which takes the busy state by its index, 1.
        std::vector<std::pair<const char*, juce::MemoryBlock>> states;

        ToneDialProcessor plain;
        pumpMessages (30);
        states.emplace_back ("fresh", saveState (plain));

        ToneDialProcessor busy;
        const std::pair<const char*, float> changes[] = {
            { "Amp-Gain", 8.2f },     { "pan", -35.0f },      { "Input-Volume", -6.5f }, { "Output-Volume", 2.0f },
            { "Gate-Enable", 0.0f },  { "depth", 80.0f },     { "amount", 75.0f },       { "Delay-Time", 505.0f },
            { "Delay-Level", 60.0f }, { "Delay-Sync", 1.0f }, { "Delay-Note", 2.0f },    { "Delay-Ping-Pong", 0.0f },
        };
        for (const auto& [id, value] : changes)
            setParameter (busy, id, value);
        // A normalised value, here choice 0, whereas a new processor starts at choice 1.
        busy.dspQualityParam->setValueNotifyingHost (0.0f);
        // These settings live in the modules' own state trees, not among the host parameters, so
        // they are written there directly. They exercise the part of a save that setParameter
        // can't reach.
        busy.cabProcessor->moduleState.setProperty (hv::ids::convolutionOut, 1.5, nullptr);
        busy.ampProcessor->moduleState.setProperty (hv::ids::ampClipperIn, 2.0, nullptr);
        busy.zelta1Processor->moduleState.setProperty (hv::ids::zeltaDrive, 12.0, nullptr);
        busy.eqProcessor->moduleState.setProperty (hv::ids::lowMidPeakGain, 3.5, nullptr);
        busy.doublerProcessor->moduleState.setProperty (hv::ids::wetTrimDB, -4.0, nullptr);
        // The delay keeps a parameter tree of its own, so the lookup goes there, and the plain
        // 0.45 is converted to the normalised value by hand.
        auto* width = busy.delayProcessor->devParameters.getParameter (hv::ids::delayWidth.getParamID());
        width->setValueNotifyingHost (width->convertTo0to1 (0.45f));
        busy.uiWidth = 1400;
        busy.setCustomIRPath (writeWavFile (scratchFile ("history-ir.wav"), 2, 1500, 44100.0).getFullPathName());
        pumpMessages (30);
        states.emplace_back ("busy", saveState (busy));

        ToneDialProcessor stereo;
        setMonoInputMode (stereo, false);
        setParameter (stereo, "pan", 20.0f);
        stereo.setCabIrValue (3);
        pumpMessages (30);
        states.emplace_back ("stereo", saveState (stereo));
        return states;
    }

    /** A state in which every module setting differs from the reference states', with a response of
        its own: what it leaves behind shows in whatever a later restore fails to define. */
    juce::MemoryBlock contraryState()
    {
        ToneDialProcessor contrary;
        setParameter (contrary, "Amp-Gain", 1.0f);
        setParameter (contrary, "Delay-On", 0.0f);
        contrary.cabProcessor->moduleState.setProperty (hv::ids::convolutionOut, -6.0, nullptr);
        // The identifiers are taken by address so that one loop can write the same value to
        // several settings without copying them.
        for (auto* id : { &hv::ids::ampClipperIn, &hv::ids::ampClipperOut, &hv::ids::ampDspOut })
            contrary.ampProcessor->moduleState.setProperty (*id, 1.25, nullptr);
        for (auto* id : { &hv::ids::zeltaDrive, &hv::ids::zeltaAmount, &hv::ids::zeltaOutBoost })
            contrary.zelta1Processor->moduleState.setProperty (*id, 0.75, nullptr);
        contrary.eqProcessor->moduleState.setProperty (hv::ids::lowMidPeakGain, -5.0, nullptr);
        contrary.doublerProcessor->moduleState.setProperty (hv::ids::wetTrimDB, 2.0, nullptr);
        // Each child of a JUCE parameter tree's state carries its parameter's ID, so this reaches
        // all the delay's own parameters without naming them. The 0.9 is normalised and so within
        // range whatever their units.
        for (const auto& child : contrary.delayProcessor->devParameters.state)
            contrary.delayProcessor->devParameters.getParameter (child["id"].toString())->setValueNotifyingHost (0.9f);
        contrary.setCustomIRPath (writeWavFile (scratchFile ("contrary-ir.wav"), 1, 900, 48000.0).getFullPathName());
        pumpMessages (30);
        return saveState (contrary);
    }

    /** The document with the saved state of the first node of a type replaced (nullptr: removed). */
    juce::MemoryBlock withModuleState (const juce::MemoryBlock& block, int moduleType, const char* text)
    {
        // Looks for the first FILTER with a factoryId property of the wanted type and exchanges
        // its STATE. The function returns straight after the edit, so the loops never step on
        // through children that have changed. If no node has that type, the block comes back
        // unaltered.
        auto document = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
        auto* graphXml = document->getChildByName ("FILTERGRAPH");
        for (auto* filter : graphXml->getChildWithTagNameIterator ("FILTER"))
            for (auto* property : filter->getChildWithTagNameIterator ("PROPERTY"))
                if (property->getStringAttribute ("name") == "factoryId"
                    && property->getIntAttribute ("value") == moduleType)
                {
                    filter->deleteAllChildElementsWithTagName ("STATE");
                    if (text != nullptr)
                    {
                        // The length leaves out the terminating zero, so the module reads exactly
                        // the characters given, including text that is no XML at all.
                        const juce::MemoryBlock bytes (text, std::strlen (text));
                        filter->createNewChildElement ("STATE")->addTextElement (bytes.toBase64Encoding());
                    }
                    juce::MemoryBlock edited;
                    juce::AudioProcessor::copyXmlToBinary (*document, edited);
                    return edited;
                }
        return block;
    }

    // Only direct children of the root are removed; the same tag deeper down stays.
    juce::MemoryBlock withoutChild (const juce::MemoryBlock& block, const char* tag)
    {
        auto document = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
        document->deleteAllChildElementsWithTagName (tag);
        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*document, edited);
        return edited;
    }

    /** Every place where two documents differ, as a path and the two texts; none when they are the
        same up to attribute order. Module states (base-64 text under "STATE") are compared as documents. */
    void collectDifferences (const juce::XmlElement& a,
                             const juce::XmlElement& b,
                             const juce::String& path,
                             juce::StringArray& differences)
    {
        // Equal text needs no decoding. Otherwise both sides are tried as base-64 and then as XML,
        // and compared element by element if that works, so a mere change of attribute order
        // inside a module state doesn't count. Text that fails either step is reported as one
        // difference.
        if (a.isTextElement() || b.isTextElement())
        {
            if (a.getText() == b.getText())
                return;

            juce::MemoryBlock blockA, blockB;
            if (blockA.fromBase64Encoding (a.getText()) && blockB.fromBase64Encoding (b.getText()))
            {
                auto xmlA = juce::parseXML (blockA.toString());
                auto xmlB = juce::parseXML (blockB.toString());
                if (xmlA != nullptr && xmlB != nullptr)
                    return collectDifferences (*xmlA, *xmlB, path + "/(state)", differences);
            }
            differences.add (path + ": text differs");
            return;
        }

        const auto here = path + "/" + a.getTagName();
        // Elements of different kinds have nothing useful to compare below them, so the walk stops
        // here after one entry.
        if (a.getTagName() != b.getTagName())
        {
            differences.add (here + ": tag " + b.getTagName());
            return;
        }

        // Gathering the attributes by name first takes their order out of the comparison.
        juce::StringPairArray attributesA, attributesB;
        for (int i = 0; i < a.getNumAttributes(); ++i)
            attributesA.set (a.getAttributeName (i), a.getAttributeValue (i));
        for (int i = 0; i < b.getNumAttributes(); ++i)
            attributesB.set (b.getAttributeName (i), b.getAttributeValue (i));

        // This pass reports attributes that changed or are absent from the second document, the
        // next one those found only in the second, so none is listed twice. Values are shortened
        // to 60 characters because an embedded response can be very long.
        for (auto& key : attributesA.getAllKeys())
            if (!attributesB.containsKey (key) || attributesB[key] != attributesA[key])
                differences.add (here + "@" + key + ": " + attributesA[key].substring (0, 60) + " vs "
                                 + (attributesB.containsKey (key) ? attributesB[key].substring (0, 60) : "(none)"));
        for (auto& key : attributesB.getAllKeys())
            if (!attributesA.containsKey (key))
                differences.add (here + "@" + key + ": (none) vs " + attributesB[key].substring (0, 60));

        // Children are paired by position, so after one extra or absent child each later pair
        // would be misaligned and fill the list with false differences.
        if (a.getNumChildElements() != b.getNumChildElements())
        {
            differences.add (here + ": " + juce::String (a.getNumChildElements()) + " vs "
                             + juce::String (b.getNumChildElements()) + " children");
            return;
        }

        // Unlike attributes, children must be in the same order to count as the same.
        for (int i = 0; i < a.getNumChildElements(); ++i)
            collectDifferences (
                *a.getChildElement (i), *b.getChildElement (i), here + "[" + juce::String (i) + "]", differences);
    }

    // An empty result means equal documents; otherwise there is one line per difference, ready to
    // be shown by the failing check.
    juce::String differenceBetween (const juce::XmlElement& a, const juce::XmlElement& b)
    {
        juce::StringArray differences;
        collectDifferences (a, b, {}, differences);
        return differences.joinIntoString ("\n");
    }

    // Prepares the processor itself, so play state from earlier blocks is cleared and each render
    // starts alike. The signal is 48 blocks of 256, or 12288 samples (0.256 s), a sine fading from
    // full level to a fifth of it, so that stages depending on level are met at more than one.
    juce::AudioBuffer<float> renderTestSignal (ToneDialProcessor& processor)
    {
        constexpr int blockSize = 256;
        processor.prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<float> rendered (2, 48 * blockSize);
        fillSine (rendered, 48000.0, 196.0, 0.3f);
        rendered.applyGainRamp (0, rendered.getNumSamples(), 1.0f, 0.2f);

        juce::MidiBuffer midi;
        for (int start = 0; start < rendered.getNumSamples(); start += blockSize)
        {
            // The block is a view into the rendered buffer, so each call replaces the input with
            // its output in place.
            juce::AudioBuffer<float> block (rendered.getArrayOfWritePointers(), 2, start, blockSize);
            processor.processBlock (block, midi);
        }
        return rendered;
    }
} // namespace

TEST (StateMutation, ARestoreGivesTheSameStateWhateverCameBefore)
{
    const auto states = referenceStates();
    ASSERT_EQ (states.size(), 3u);
    const auto& busy = states[1].second;
    const auto contrary = contraryState();

    // The real states, and the busy one with module states that are missing, partial or unreadable.
    std::vector<std::pair<juce::String, juce::MemoryBlock>> targets;
    for (auto& [name, state] : states)
        targets.emplace_back (name, state);
    // In these targets the state says too little about a module. What it leaves out must come out
    // as in a new processor, not keep the value of an earlier restore.
    targets.emplace_back ("no delay state", withModuleState (busy, moduleTypeDelay, nullptr));
    targets.emplace_back ("unreadable delay state", withModuleState (busy, moduleTypeDelay, "<DravinDelayDevParams"));
    targets.emplace_back (
        "partial delay state",
        withModuleState (busy,
                         moduleTypeDelay,
                         "<DravinDelayDevParams><PARAM id=\"Delay-Width\" value=\"0.5\"/></DravinDelayDevParams>"));
    targets.emplace_back ("partial amp state", withModuleState (busy, moduleTypeAmp, "<Amp ampClipperIn=\"1.0\"/>"));
    targets.emplace_back ("unreadable cab state", withModuleState (busy, moduleTypeCab, "\x01\x02 not a document"));
    targets.emplace_back ("no graph", withoutChild (states[2].second, "FILTERGRAPH"));

    // Blocks played between the restores leave the engines' own play state (tails, ramps, fades)
    // behind, which preparing clears: both histories are compared by document and by sound.
    struct History
    {
        const char* name;
        bool playsBetweenRestores;
    };
    const History histories[] = { { "restores and blocks", true }, { "restores only", false } };

    // Nine targets with two histories each make eighteen runs, each with its own pair of
    // processors.
    for (size_t target = 0; target < targets.size(); ++target)
        for (const auto& history : histories)
        {
            const auto& [name, state] = targets[target];
            SCOPED_TRACE (name + juce::String (" after ") + history.name);

            // A prepared processor that has had every reference state, then damaged ones.
            ToneDialProcessor travelled;
            // Rate and block length differ from the 48000 Hz and 256 used for rendering, so the
            // travelled processor also has to adapt when it is prepared again.
            travelled.prepareToPlay (44100.0, 128);
            juce::AudioBuffer<float> audio (2, 128);
            juce::MidiBuffer midi;
            // The seed depends on the target alone and playing draws no random numbers, so both
            // histories of a target go through the same sequence of states.
            juce::Random random (4711 + (int)target);
            const auto play = [&]
            {
                if (!history.playsBetweenRestores)
                    return;
                fillSine (audio, 44100.0, 110.0, 0.4f);
                travelled.processBlock (audio, midi);
            };

            // Blocks are compared byte by byte, so a reference state is left out of this first
            // pass when it is the target itself. An edited target equals none of them and follows
            // all three.
            for (auto& [otherName, other] : states)
                if (other != state)
                {
                    restore (travelled, other);
                    // Choosing the custom response after each restore makes the processor use
                    // whatever response it holds at that point, including one left from an earlier
                    // state.
                    travelled.setCabIrValue (2);
                    play();
                }
            for (int round = 0; round < 120; ++round)
            {
                // Every fourth round starts from the contrary state, 30 of the 120; the others
                // start from one of the reference states at random.
                const auto& original =
                    round % 4 == 0 ? contrary : states[(size_t)random.nextInt ((int)states.size())].second;
                restore (travelled,
                         random.nextInt (3) == 0 ? damageBytes (original, random) : mutateDocument (original, random));
                play();
            }
            // The contrary state goes in undamaged just before the target, so a setting the target
            // fails to define shows up with a known, differing value.
            restore (travelled, contrary);
            play();
            restore (travelled, state);

            // A host restores a fresh instance before preparing it.
            ToneDialProcessor fresh;
            // Not prepared until it renders, while the travelled processor is restored in a
            // prepared state; both orders have to lead to the same result.
            restore (fresh, state);

            pumpMessages (30);
            // Both are saved before any rendering, because the second pass below changes the
            // cabinet choice and with it the state.
            const auto travelledBlock = saveState (travelled);
            const auto freshBlock = saveState (fresh);
            const auto travelledDocument =
                juce::AudioProcessor::getXmlFromBinary (travelledBlock.getData(), (int)travelledBlock.getSize());
            const auto freshDocument =
                juce::AudioProcessor::getXmlFromBinary (freshBlock.getData(), (int)freshBlock.getSize());
            ASSERT_NE (travelledDocument, nullptr);
            ASSERT_NE (freshDocument, nullptr);
            // Comparing with an empty string instead of testing a flag makes a failure print the
            // full list of differences.
            EXPECT_EQ (differenceBetween (*travelledDocument, *freshDocument), juce::String());

            // What both play, as restored and with the custom cabinet chosen afterwards.
            for (const bool customCabinet : { false, true })
            {
                // A leftover response is silent while another cabinet is selected. Choosing the
                // custom one on both processors in the second pass makes any difference between
                // the responses they hold audible.
                SCOPED_TRACE (customCabinet ? "custom cabinet chosen" : "as restored");
                if (customCabinet)
                {
                    travelled.setCabIrValue (2);
                    fresh.setCabIrValue (2);
                }

                const auto heard = renderTestSignal (travelled);
                const auto expected = renderTestSignal (fresh);
                float largest = 0.0f;
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < heard.getNumSamples(); ++i)
                        largest = juce::jmax (largest, std::abs (heard.getSample (ch, i) - expected.getSample (ch, i)));
                // No tolerance is allowed: the two run the same code on the same input at the same
                // settings, so any difference at all comes from what was restored earlier.
                EXPECT_EQ (largest, 0.0f);
            }
        }
}
