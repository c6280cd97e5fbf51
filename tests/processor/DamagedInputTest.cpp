// Every damaged input found so far, fed through the reader it broke. Each is refused with its one
// line and leaves what the reader had as it was, or it loads; none crashes or reads past its end
// (the sanitizer build of this suite is what sees a read one byte too far). Text that is not UTF-8
// is always refused. The inputs are kept in tests/fixtures/damaged-input/, listed in cases.tsv as
// <file> TAB <reader> TAB <what it broke>.
#include "ProcessorTestHelpers.h"
#include "presets/PresetTestSupport.h"
#include "processor/ExternalXmlReader.h"
#include "processor/ImpulseResponseFile.h"
#include "processor/OutsideText.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"
#include "standalone/HalvaneStandaloneFilterApp.h"
#include "standalone/StandaloneTestSupport.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace
{
    // The folder is found from the source path fixed at build time, so the suite runs from any
    // working directory. The static local is built on the first call and lives until exit, which
    // makes the returned reference good to keep.
    const juce::File& casesFolder()
    {
        static const auto folder = juce::File (TONEDIAL_SOURCE_DIR).getChildFile ("tests/fixtures/damaged-input");
        return folder;
    }

    // One row of cases.tsv. file is relative to casesFolder(), reader has to match a key of
    // readers() exactly, and broke is only shown in the trace of a failure.
    struct Case
    {
        juce::String file, reader, broke;
    };

    // A missing or unreadable cases.tsv loads as an empty string and so gives an empty list; the
    // test asserts that the list is not empty, otherwise it would pass without having fed
    // anything.
    std::vector<Case> listedCases()
    {
        std::vector<Case> cases;
        juce::StringArray lines;
        lines.addLines (casesFolder().getChildFile ("cases.tsv").loadFileAsString());

        for (const auto& line : lines)
        {
            // The '#' counts only as the very first character. A row with a space before it is
            // read as a case.
            if (line.trim().isEmpty() || line.startsWithChar ('#'))
                continue;

            // The empty third argument turns quoting off, so a quote mark in the last column is an
            // ordinary character. A malformed row is reported with EXPECT, since ASSERT cannot be
            // used in a function that returns a value; the row is dropped and the other rows still
            // run.
            const auto fields = juce::StringArray::fromTokens (line, "\t", "");
            EXPECT_EQ (fields.size(), 3) << "cases.tsv: " << line;
            if (fields.size() == 3)
                cases.push_back ({ fields[0], fields[1], fields[2] });
        }

        return cases;
    }

    /** The bytes a reader decodes as text: after the framework's header ("VC2!" and a length) where
        the input carries one. */
    juce::MemoryBlock textIn (const juce::String& reader, const juce::MemoryBlock& bytes)
    {
        // A WAV file holds no text to decode.
        if (reader == "impulseResponse")
            return {};

        // These readers take the framework's binary form of XML. The others are given bare text,
        // so all of their bytes count. A new reader that takes the binary form has to be named
        // here as well as in readers(), or its header would be checked as if it were text.
        const juce::StringArray wrapped { "hostState", "olderState", "presetFile", "fullState" };
        if (!wrapped.contains (reader))
            return bytes;

        // The size is tested first, so the marker and the length are read only when all eight
        // header bytes are there. Without a whole header and at least one byte after it there is
        // nothing to decode.
        if (bytes.getSize() <= 8 || juce::ByteOrder::littleEndianInt (bytes.getData()) != 0x21324356)
            return {};

        // The length is the input's own claim and may be damaged too, so it is capped at what
        // follows the header: a claim of 1000 in a file of 108 bytes gives 100 bytes.
        const auto length = (size_t)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (bytes.getData(), 4));
        return juce::MemoryBlock (juce::addBytesToPointer (bytes.getData(), 8),
                                  juce::jmin (length, bytes.getSize() - 8));
    }

    // Says what the test should expect, judged from the bytes alone and not from what the reader
    // logged.
    bool isUtf8Text (const juce::MemoryBlock& text)
    {
        const auto* data = static_cast<const char*> (text.getData());
        auto size = text.getSize();

        // Marked UTF-16 is decoded by the framework, unit by unit.
        if (size >= 2
            && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
            return true;

        // A UTF-8 byte order mark is three bytes long and no part of the text, so the check starts
        // after it.
        if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        {
            data += 3;
            size -= 3;
        }

        return hv::OutsideText::isValidUtf8 (data, size);
    }

    // Saves the processor's state and parses it back, so that two moments can be compared as XML.
    // The result is null when the saved bytes do not parse, which the caller has to test for.
    std::unique_ptr<juce::XmlElement> stateOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int)state.getSize());
    }

    /** Whether every name, value and text the parser made is UTF-8 that every walker steps alike. */
    bool holdsOnlyUtf8 (const juce::XmlElement& element)
    {
        // A text element has no tag name of its own and no children, so its text is all there is
        // to check.
        if (element.isTextElement())
            return hv::OutsideText::isValidUtf8 (element.getText());

        if (!hv::OutsideText::isValidUtf8 (element.getTagName()))
            return false;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            if (!hv::OutsideText::isValidUtf8 (element.getAttributeName (i))
                || !hv::OutsideText::isValidUtf8 (element.getAttributeValue (i)))
                return false;

        // The recursion goes as deep as the document is nested.
        for (auto* child : element.getChildIterator())
            if (!holdsOnlyUtf8 (*child))
                return false;

        return true;
    }

    /** Feeds the bytes to one reader, and says whether what the reader had is as it was. */
    using Reader = std::function<bool (const juce::MemoryBlock&)>;

    // The gain is set before the first snapshot, so the comparison covers a value chosen here.
    // Attribute order counts in the comparison. An input that loads may rightly give false; the
    // test looks at the answer only when something was refused.
    bool restoreIntoProcessor (const juce::MemoryBlock& bytes)
    {
        ToneDialProcessor processor;
        testing_support::setParameter (processor, hv::ids::ampGain.getParamID(), 3.0f);
        const auto before = stateOf (processor);
        processor.setStateInformation (bytes.getData(), (int)bytes.getSize());
        const auto after = stateOf (processor);
        return before != nullptr && after != nullptr && after->isEquivalentTo (before.get(), false);
    }

    // Both ways into the preset manager share one setup and one comparison, which covers the
    // parameters but not the GuiState tree.
    bool loadIntoPresetManager (const juce::MemoryBlock& bytes, bool asPresetFile)
    {
        testing_support::BareProcessor processor;
        juce::UndoManager undo;
        juce::AudioProcessorValueTreeState parameters {
            processor, nullptr, "PARAMETERS", presets_testing::makeLayout()
        };
        // Declared after the parameters and the undo manager it is given, so it is destroyed
        // before them.
        presets_testing::TestPresetManager manager (parameters, undo, juce::ValueTree ("GuiState"));
        auto* gain = parameters.getParameter ("Amp-Gain");
        gain->setValueNotifyingHost (gain->convertTo0to1 (3.0f));
        const auto before = parameters.copyState().toXmlString();

        if (asPresetFile)
        {
            // The file has to be in place before the scan, and the preset is then loaded by its
            // file name without the extension. It is deleted afterwards so that no later test
            // finds it in the user preset folder.
            const auto file = hv::StateAndPresetManager::getUserPresetFolder().getChildFile ("Damaged.xml");
            EXPECT_TRUE (file.getParentDirectory().createDirectory());
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            manager.scanUserPresets();
            manager.loadUserPreset ("Damaged");
            file.deleteFile();
        }
        else
        {
            juce::String name ("Damaged");
            manager.setStateInformation (bytes.getData(), (int)bytes.getSize(), true, name);
        }

        return parameters.copyState().toXmlString() == before;
    }

    /** A refused file is set aside whole; one that loads stays. Either way the user's bytes are kept. */
    bool userBytesKept (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        // The .bad file is looked at first, so one left by an earlier run would be compared in
        // place of the new bytes. That is why the callers delete it before they write the damaged
        // file.
        const auto aside = file.getSiblingFile (file.getFileName() + ".bad");
        juce::MemoryBlock kept;
        return (aside.loadFileAsData (kept) || file.loadFileAsData (kept)) && kept == bytes;
    }

    // The keys are the second column of cases.tsv. The table is built once, and its entries carry
    // nothing from one case to the next in their captures.
    const std::map<juce::String, Reader>& readers()
    {
        static const std::map<juce::String, Reader> table {
            { "hostState", restoreIntoProcessor },
            { "olderState", restoreIntoProcessor },
            { "presetFile", [] (const juce::MemoryBlock& bytes) { return loadIntoPresetManager (bytes, true); } },
            { "fullState", [] (const juce::MemoryBlock& bytes) { return loadIntoPresetManager (bytes, false); } },
            { "settingsXml",
              [] (const juce::MemoryBlock& bytes)
              {
                  // The order matters: reset, write the damaged file, and only then ask for a
                  // setting, whose value is not needed. The reset at the end keeps this instance
                  // from reaching the next case.
                  const auto file = hv::ProductPaths::getSettingsFolder().getChildFile ("Settings.xml");
                  hv::SettingsManager::resetForTests();
                  file.getSiblingFile ("Settings.xml.bad").deleteFile();
                  EXPECT_TRUE (file.getParentDirectory().createDirectory());
                  EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
                  hv::SettingsManager::getInstance()->getBool ("rec-ogg-format");
                  const auto kept = userBytesKept (file, bytes);
                  hv::SettingsManager::resetForTests();
                  return kept;
              } },
            { "propertiesFile",
              [] (const juce::MemoryBlock& bytes)
              {
                  const auto file = testing_support::scratchFile ("damaged.settings");
                  file.getSiblingFile ("damaged.settings.bad").deleteFile();
                  EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
                  juce::HalvaneStandaloneFilterApp::setAsideUnsafePropertiesFile (file);
                  return userBytesKept (file, bytes);
              } },
            { "deviceSetup",
              [] (const juce::MemoryBlock& bytes)
              {
                  // As the value arrives from the properties file: whatever bytes it holds.
                  const auto value =
                      juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int)bytes.getSize());
                  // Has to exist before the holder, which gets its processor from the factory, and
                  // is destroyed after it.
                  testing_support::ScopedPluginFactory factory { [] {
                      return new testing_support::PassThroughProcessor();
                  } };
                  // Lives on the stack and is read again after the holder is built, so it has to
                  // outlive the holder.
                  juce::PropertySet settings;
                  settings.setValue ("audioSetup", value);
                  juce::HalvaneStandalonePluginHolder holder (&settings, false);
                  return holder.processor != nullptr && settings.getValue ("audioSetup") == value;
              } },
            { "impulseResponse",
              [] (const juce::MemoryBlock& bytes)
              {
                  juce::WavAudioFormat format;
                  juce::AudioBuffer<float> ir;
                  if (!readIrFromWav (bytes.getData(), bytes.getSize(), ir, format, 48000, 48000.0))
                      return true;
                  return ir.getNumSamples() <= 48000 && hasOnlyFiniteSamples (ir);
              } },
            { "xmlReader",
              [] (const juce::MemoryBlock& bytes)
              {
                  // Built from the bytes as they are, as the framework keeps them.
                  const auto text =
                      juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int)bytes.getSize());
                  // There is no earlier state to compare here, so the entry always answers true,
                  // and the check that matters is the one on the parsed tree.
                  if (const auto xml = hv::ExternalXmlReader::parse (text, "The damaged document"))
                  {
                      EXPECT_TRUE (holdsOnlyUtf8 (*xml));
                  }
                  return true;
              } },
        };

        return table;
    }
} // namespace

TEST (DamagedInput, EachIsRefusedAndChangesNothingOrLoads)
{
    const auto cases = listedCases();
    ASSERT_FALSE (cases.empty());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file + " (" + c.reader + "): " + c.broke);

        const auto reader = readers().find (c.reader);
        // An ASSERT ends the whole test, so a misspelt reader name also stops the rows after it.
        ASSERT_NE (reader, readers().end()) << "no such reader";

        juce::MemoryBlock bytes;
        ASSERT_TRUE (casesFolder().getChildFile (c.file).loadFileAsData (bytes));

        // A new capture for each case, started just before the reader runs, so a refusal found
        // below belongs to this input.
        testing_support::ScopedLogCapture log;
        const auto unchanged = reader->second (bytes);

        juce::StringArray refusals;
        for (const auto& line : log.lines())
            if (line.startsWith ("Error: ") && line.contains (" was refused: "))
                refusals.add (line);

        // Without a refusal the input has loaded and may have changed the state, so the answer is
        // not looked at.
        if (!refusals.isEmpty())
        {
            EXPECT_TRUE (unchanged) << refusals.joinIntoString ("\n");
        }

        // Here silence is not enough: bytes that are not UTF-8 must produce this very refusal,
        // even if the reader left everything as it was.
        if (!isUtf8Text (textIn (c.reader, bytes)))
        {
            EXPECT_TRUE (refusals.joinIntoString ("\n").contains ("was refused: its text is not valid UTF-8"))
                << log.lines().joinIntoString ("\n");
        }
    }
}
