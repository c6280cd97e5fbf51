/*
 * Checks how an impulse response slot survives being stored as XML attributes and read back,
 * including damaged or missing data. A typical test writes a slot from a source table into the
 * shared state element, may alter its attributes, and reads it into a buffer and the fixture's
 * table. It then compares the audio, the table's three parallel lists and the slot numbers
 * collected by the callback. The last test also lowers the process's address-space limit around
 * the read, and has to restore it before checking anything.
 */
#include "presets/StateAndPresetManagerWithExternalIR.h"

#include "ProcessorGraph.h"
#include "support/BareProcessor.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
    // Takes over the base class's constructors and answers false for every built-in preset, so the
    // tests exercise the slot functions alone.
    struct IrPresetManager : hv::StateAndPresetManagerWithExternalIR
    {
        using StateAndPresetManagerWithExternalIR::StateAndPresetManagerWithExternalIR;
        bool loadBuiltInPreset (const juce::String&) override { return false; }
    };

    // A minimal layout for the parameter tree the manager needs; the tests do not look at the
    // parameter's value.
    juce::AudioProcessorValueTreeState::ParameterLayout oneParameter()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "Amp-Gain", 1 }, "Gain", 0.0f, 10.0f, 5.0f));
        return layout;
    }

    // A sine of 0.05 radians per sample, about 126 samples a period, not a straight ramp. Further
    // channels are shifted in phase and inverted, so storing the wrong channel or a mix would show
    // up in the comparison. The peak of 0.4 stays clear of clipping at 16 bits.
    juce::AudioBuffer<float> ramp (int channels, int samples, float scale = 0.4f)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (ch, i, scale * std::sin (0.05f * (float)i + (float)ch) * (ch == 0 ? 1.0f : -1.0f));
        return buffer;
    }

    // The test framework builds a new fixture for each test, so state, table and loadedSlots start
    // out empty every time.
    class ImpulseResponseSlots : public ::testing::Test
    {
    protected:
        ImpulseResponseSlots()
        {
            // The callback belongs to this table object's value: a test that assigns a new table
            // loses it and has to install it again if it counts loads.
            table.onSlotLoaded = [this] (int slot) { loadedSlots.push_back (slot); };
        }

        // Builds the three lists in step, with the index in each name and directory: "Cab" with 13
        // entries ends in "Cab12" and "/irs/12". No callback is set on the result.
        hv::ImpulseResponseSlotTable tableWith (const juce::String& name, double rate, int entries = 1)
        {
            hv::ImpulseResponseSlotTable t;
            for (int i = 0; i < entries; ++i)
            {
                t.irNames.add (name + juce::String (i));
                t.irDirectories.add ("/irs/" + juce::String (i));
                t.irSampleRates.add (rate);
            }
            return t;
        }

        // Members are constructed in this order, and parameters refers to processor while manager
        // refers to parameters and undoManager, so the order has to stay.
        testing_support::BareProcessor processor;
        juce::UndoManager undoManager;
        juce::AudioProcessorValueTreeState parameters { processor, nullptr, "PARAMETERS", oneParameter() };
        IrPresetManager manager { parameters, undoManager, juce::ValueTree ("GuiState") };
        std::unique_ptr<juce::XmlElement> state = std::make_unique<juce::XmlElement> ("STATE");
        hv::ImpulseResponseSlotTable table;
        std::vector<int> loadedSlots;
    };
} // namespace

TEST_F (ImpulseResponseSlots, ASlotAt48kHzComesBackAsItsSixteenBitSamples)
{
    const auto written = ramp (1, 1000);
    manager.writeImpulseResponseSlot (state, tableWith ("Room", 48000.0), 0, written);

    // The audio is a mono 16-bit WAV file at the slot's rate, in the framework's text form.
    juce::MemoryBlock wav;
    ASSERT_TRUE (Quillfern::ProcessorGraph::decodeStateText (state->getStringAttribute ("irBufferID0"), wav));
    juce::WavAudioFormat format;
    // The stream reads from wav without copying, so wav has to outlive the reader.
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (wav, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, 48000.0);

    juce::AudioBuffer<float> read;
    manager.readImpulseResponseSlot (state, table, 0, read);

    ASSERT_EQ (read.getNumChannels(), 1);
    ASSERT_EQ (read.getNumSamples(), 1000);
    // One step of a 16-bit sample is 1/32768, the most that rounding may change.
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR (read.getSample (0, i), written.getSample (0, i), 1.0 / 32768.0) << i;

    EXPECT_EQ (table.irNames, juce::StringArray ("Room0"));
    EXPECT_EQ (table.irDirectories, juce::StringArray ("/irs/0"));
    EXPECT_EQ (table.irSampleRates, juce::Array<double> (48000.0));
    // The callback ran exactly once, with the slot's own number.
    EXPECT_EQ (loadedSlots, std::vector<int> { 0 });
}

TEST_F (ImpulseResponseSlots, AStereoBufferIsStoredAsItsFirstChannel)
{
    const auto written = ramp (2, 300);
    manager.writeImpulseResponseSlot (state, tableWith ("Hall", 44100.0), 0, written);

    // Starts with the wrong shape on purpose: the read has to turn 2 channels of 10 samples into 1
    // of 300.
    juce::AudioBuffer<float> read (2, 10);
    manager.readImpulseResponseSlot (state, table, 0, read);

    ASSERT_EQ (read.getNumChannels(), 1);
    ASSERT_EQ (read.getNumSamples(), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_NEAR (read.getSample (0, i), written.getSample (0, i), 1.0 / 32768.0) << i;
}

TEST_F (ImpulseResponseSlots, AnEmptySlotIsWrittenAsNothingAndLeavesTheReceivingAudio)
{
    manager.writeImpulseResponseSlot (state, tableWith ("Empty", 48000.0), 0, juce::AudioBuffer<float> (1, 0));
    // The text form is the byte count, a full stop and the data, so no bytes leave just "0.".
    EXPECT_EQ (state->getStringAttribute ("irBufferID0"), "0.");

    auto read = ramp (2, 64);
    // A deep copy, so changes made to read would not reach it.
    const auto before = read;
    manager.readImpulseResponseSlot (state, table, 0, read);

    ASSERT_EQ (read.getNumChannels(), 2);
    ASSERT_EQ (read.getNumSamples(), 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (read.getSample (ch, i), before.getSample (ch, i));

    // The name is still taken over and the callback still runs, although the audio stays as it
    // was.
    EXPECT_EQ (table.irNames, juce::StringArray ("Empty0"));
    EXPECT_EQ (loadedSlots, std::vector<int> { 0 });
}

TEST_F (ImpulseResponseSlots, AttributeNamesCarryTheSlotNumberWithoutLeadingZeros)
{
    // Thirteen entries make 12 the last valid index, which gives a two-digit slot number beside
    // the one-digit 0.
    const auto source = tableWith ("Cab", 48000.0, 13);
    manager.writeImpulseResponseSlot (state, source, 0, ramp (1, 16));
    manager.writeImpulseResponseSlot (state, source, 12, ramp (1, 16));

    for (const auto* attribute : { "irNameID0",
                                   "irDirectoryID0",
                                   "irSampleRateID0",
                                   "irBufferID0",
                                   "irNameID12",
                                   "irDirectoryID12",
                                   "irSampleRateID12",
                                   "irBufferID12" })
        EXPECT_TRUE (state->hasAttribute (attribute)) << attribute;

    // Two slots of four attributes each; a second spelling such as a zero-padded number would
    // raise the count.
    EXPECT_EQ (state->getNumAttributes(), 8);
    EXPECT_EQ (state->getStringAttribute ("irNameID12"), "Cab12");
    EXPECT_EQ (state->getStringAttribute ("irDirectoryID12"), "/irs/12");
    EXPECT_EQ (state->getDoubleAttribute ("irSampleRateID12"), 48000.0);

    // A slot past the table's entries is written empty.
    manager.writeImpulseResponseSlot (state, source, 20, juce::AudioBuffer<float>());
    // The fallbacks "missing" and -1.0 tell an attribute stored as empty or zero from one that is
    // absent.
    EXPECT_EQ (state->getStringAttribute ("irNameID20", "missing"), "");
    EXPECT_EQ (state->getDoubleAttribute ("irSampleRateID20", -1.0), 0.0);
}

TEST_F (ImpulseResponseSlots, ASlotPastTheTablesEntriesLandsAtItsOwnIndex)
{
    auto source = tableWith ("Plate", 48000.0, 6);
    manager.writeImpulseResponseSlot (state, source, 5, ramp (1, 32));

    // With two entries present, reading slot 5 has to grow each list to six: 0 and 1 stay, 2 to 4
    // are filled in, and 5 gets the preset's values. Appending instead would put the slot at index
    // 2.
    table.irNames = { "a", "b" };
    table.irDirectories = { "/a", "/b" };
    table.irSampleRates = { 44100.0, 44100.0 };
    juce::AudioBuffer<float> read;
    manager.readImpulseResponseSlot (state, table, 5, read);

    ASSERT_EQ (table.irNames.size(), 6);
    ASSERT_EQ (table.irDirectories.size(), 6);
    ASSERT_EQ (table.irSampleRates.size(), 6);
    EXPECT_EQ (table.irNames[5], "Plate5");
    EXPECT_EQ (table.irDirectories[5], "/irs/5");
    EXPECT_EQ (table.irSampleRates[5], 48000.0);
    EXPECT_EQ (table.irNames[1], "b");
    EXPECT_EQ (table.irNames[2], "");
    EXPECT_EQ (loadedSlots, std::vector<int> { 5 });
}

TEST_F (ImpulseResponseSlots, BytesThatAreNoWavFileLeaveTheSlotEmptyUnderThePresetsName)
{
    manager.writeImpulseResponseSlot (state, tableWith ("New", 48000.0), 0, ramp (1, 32));
    const juce::String text ("these bytes are not a wav file");
    // The text is valid in the stored form, with a size of 30 in front, so decoding succeeds and
    // the failure comes when the bytes are opened as a WAV file.
    state->setAttribute ("irBufferID0",
                         juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()).toBase64Encoding());

    table = tableWith ("Old", 44100.0);
    // The assignment above replaced the callback along with the lists, and the last check needs
    // it.
    table.onSlotLoaded = [this] (int slot) { loadedSlots.push_back (slot); };
    auto read = ramp (1, 20);

    testing_support::ScopedLogCapture log;
    manager.readImpulseResponseSlot (state, table, 0, read);

    // The old response under the new name would play a sound the preset does not name.
    EXPECT_EQ (log.lines().size(), 1);
    EXPECT_EQ (table.irNames, juce::StringArray ("New0"));
    EXPECT_EQ (table.irDirectories, juce::StringArray ("/irs/0"));
    EXPECT_EQ (table.irSampleRates, juce::Array<double> (48000.0));
    // The 20 samples that were there before are gone, unlike with an empty slot, which leaves the
    // receiving audio alone.
    EXPECT_EQ (read.getNumSamples(), 0);
    EXPECT_EQ (loadedSlots, std::vector<int> { 0 });
}

TEST_F (ImpulseResponseSlots, TheStoredRateDecidesTheLengthAndAMissingOneKeepsTheFilesOwn)
{
    const auto written = ramp (1, 480);

    // The file holds 480 samples at 48000 Hz, which is 10 ms. A valid stored rate keeps that
    // duration, so 96000 gives 960 samples and 24000 gives 240. A missing, zero or negative rate
    // falls back to the file's own.
    const struct
    {
        const char* what;
        juce::String rate; // empty: attribute removed
        int samples;
        double tableRate;
    } cases[] = {
        { "missing rate", {}, 480, 48000.0 },
        { "zero rate", "0.0", 480, 48000.0 },
        { "negative rate", "-44100", 480, 48000.0 },
        { "twice the file's rate", "96000.0", 960, 96000.0 },
        { "half the file's rate", "24000.0", 240, 24000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new element for each case, so no attribute from the previous one can stand in for one
        // under test.
        state = std::make_unique<juce::XmlElement> ("STATE");
        manager.writeImpulseResponseSlot (state, tableWith ("Room", 48000.0), 0, written);
        if (c.rate.isEmpty())
            state->removeAttribute ("irSampleRateID0");
        else
            state->setAttribute ("irSampleRateID0", c.rate);

        // Empties the lists so the single-entry comparison holds; this also drops the callback,
        // which is not checked here.
        table = {};
        juce::AudioBuffer<float> read;
        manager.readImpulseResponseSlot (state, table, 0, read);

        ASSERT_EQ (read.getNumChannels(), 1);
        EXPECT_EQ (read.getNumSamples(), c.samples);
        EXPECT_EQ (table.irSampleRates, juce::Array<double> (c.tableRate));
        EXPECT_TRUE (testing_support::isFinite (read));
        // Without resampling, the samples still line up one to one with what was written; at the
        // other rates index 100 is a different moment.
        if (c.samples == 480)
        {
            EXPECT_NEAR (read.getSample (0, 100), written.getSample (0, 100), 1.0 / 32768.0);
        }
    }
}

TEST_F (ImpulseResponseSlots, UnreadableTextClearsTheAudioWithoutAllocatingWhatItClaims)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve address space of their own";
#else
    // Eight characters of base64 carry at most six bytes, so the first case claims vastly more
    // than it holds. The other two have no usable size.
    const struct
    {
        const char* what;
        juce::String text;
    } cases[] = {
        { "a size far beyond the text", "2000000000.AAAAAAAA" },
        { "no full stop", "AAAAAAAA" },
        { "letters in the size", "12x4.AAAAAAAA" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        state->setAttribute ("irBufferID0", c.text);
        state->setAttribute ("irNameID0", "Broken");
        auto read = ramp (1, 50);

        // A claim of two gigabytes cannot be met within this limit.
        rlimit old {};
        ASSERT_EQ (getrlimit (RLIMIT_AS, &old), 0);
        // The first number in statm is the process's mapped size in pages, and times the page size
        // it gives bytes. The limit has to be set relative to this, as a fixed one could already
        // be below what the process uses.
        const auto mapped =
            juce::File ("/proc/self/statm").loadFileAsString().getLargeIntValue() * sysconf (_SC_PAGESIZE);
        rlimit limited = old;
        // The read may map 512 MiB more, or 536870912 bytes, so an attempt to allocate the claimed
        // 2000000000 would fail. Lowering just the soft limit leaves it possible to raise it again
        // afterwards.
        limited.rlim_cur = (rlim_t)mapped + (rlim_t)(512 << 20);
        ASSERT_EQ (setrlimit (RLIMIT_AS, &limited), 0);

        testing_support::ScopedLogCapture log;
        // An exception is noted instead of passed on, so that the old limit is restored on that
        // path too.
        bool threw = false;
        try
        {
            manager.readImpulseResponseSlot (state, table, 0, read);
        }
        catch (...)
        {
            threw = true;
        }
        // Restored before the checks, which may allocate memory themselves when they report a
        // failure.
        setrlimit (RLIMIT_AS, &old);

        EXPECT_FALSE (threw);
        EXPECT_EQ (log.lines().size(), 1);
        // The magnitude is 0 for a buffer of zeros and for one without samples, so either counts
        // as cleared.
        EXPECT_EQ (read.getMagnitude (0, read.getNumSamples()), 0.0f) << "the audio is cleared";
        EXPECT_EQ (table.irNames[0], "Broken");
    }
#endif
}
