// The reader every outside XML document goes through: the nesting its linear pass measures agrees
// with what the framework's parser builds, what it refuses, and each reader of the program handed a
// document nested far beyond what the parser's recursion survives.
#include "processor/ExternalXmlReader.h"
#include "ProcessorTestHelpers.h"
#include "presets/PresetTestSupport.h"
#include "processor/OutsideText.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"
#include "standalone/HalvaneStandaloneFilterApp.h"
#include "standalone/StandaloneTestSupport.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
    using hv::ExternalXmlReader;
    using Verdict = ExternalXmlReader::Verdict;

    // A count of zero gives an empty string, which the random documents further down rely on when
    // they draw no closing tags.
    juce::String repeated (const juce::String& text, int times)
    {
        // (appending to a juce::String measures it each time)
        std::string result;
        for (int i = 0; i < times; ++i)
            result += text.toStdString();
        return juce::String (result);
    }

    /** levels elements nested within each other under the given root tag. */
    juce::String nested (int levels, const juce::String& rootTag = "r", const juce::String& rootAttributes = {})
    {
        // The root is one of the levels, so nested (3) gives "<r><a><a></a></a></r>" and nested
        // (64) holds the root and 63 inner elements. rootAttributes is pasted straight after the
        // tag name and must bring its own leading space.
        return "<" + rootTag + rootAttributes + ">" + repeated ("<a>", levels - 1) + repeated ("</a>", levels - 1)
               + "</" + rootTag + ">";
    }

    // Deep enough that the framework's parser runs out of an 8 MB stack.
    constexpr int crashingDepth = 200000;

    /** Wrapped as the framework wraps a processor's XML state. */
    juce::MemoryBlock binaryWrapped (const juce::String& text)
    {
        // Written by hand because the framework's copyXmlToBinary takes a finished XmlElement
        // tree, and a document of crashingDepth levels cannot be parsed into one.
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        // The count is in UTF-8 bytes, not characters, and leaves out the zero byte that follows
        // the text.
        out.writeInt ((int)text.getNumBytesAsUTF8());
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // Counts levels the way the reader's check does: an element is one level plus its deepest
    // child element, and text adds nothing. "<r><a>t</a></r>" gives 1 for a, then 2 for r. It
    // recurses once per level itself, so it is only for trees the parser has already managed to
    // build.
    int treeDepth (const juce::XmlElement& element)
    {
        int deepest = 0;
        for (auto* child : element.getChildIterator())
            if (!child->isTextElement())
                deepest = juce::jmax (deepest, treeDepth (*child));
        return deepest + 1;
    }
} // namespace

// Calls check alone and never the parser, so the table can hold documents the parser would recurse
// through too deeply or never return from. The texts pair an accepted document with its nearest
// refused neighbour where a limit is involved: 64 levels against 65, 63 late escapes against 64,
// nine exponent digits against ten.
TEST (ExternalXmlReader, MeasuresNestingAsTheParserReadsIt)
{
    // The escape rows weigh each escape by how far into its value it stands. Sixty-four escapes
    // behind 1048576 characters come to over 67,108,864 and are refused. The row with forty values
    // has 40 x 32 = 1280 escapes behind 65536 characters each, about 83.9 million together, while
    // a single one of those values reaches only about 2.1 million. It is refused only because the
    // cost is added up over the whole document.
    const struct
    {
        const char* what;
        // Number limits sit at the edges of the integer types: 2147483648 is one more than a
        // signed 32-bit integer holds, and 4294967296 is one more than an unsigned one holds.
        // Leading zeros of an exponent do not count as digits, so "e-000000000999999999" has nine
        // and passes.
        juce::String text;
        Verdict verdict;
        // The deepest level reached when the check stopped, for refused documents too. The
        // document with 1000 unclosed elements reports 65, not 1001, because measuring ends at the
        // first level past 64. A document type or broken UTF-8 is refused before the root counts,
        // hence 0.
        int depth;
    } cases[] = {
        { "an empty root", "<r/>", Verdict::accepted, 1 },
        { "a header and leaves",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><a><b/><c x='1'/></a>t</r>",
          Verdict::accepted,
          3 },
        { "the deepest accepted", nested (64), Verdict::accepted, 64 },
        { "one level more", nested (65), Verdict::tooDeep, 65 },
        { "a leaf one level too deep", "<r>" + repeated ("<a>", 63) + "<b/>", Verdict::tooDeep, 65 },
        { "never closed", "<r>" + repeated ("<a>", 1000), Verdict::tooDeep, 65 },
        // Each of these would fool a pass that only counts angle brackets.
        { "'/>' in text closes nothing", "<r>" + repeated ("<a>x/>", 100), Verdict::tooDeep, 65 },
        { "closing tags inside attribute values",
          "<r>" + repeated ("<a v=\"</a>/>\" w='</a>'>", 100),
          Verdict::tooDeep,
          65 },
        { "a gap after '<' still opens an element", "<r>" + repeated ("< a>", 100), Verdict::tooDeep, 65 },
        { "tags inside a comment", "<r><!--" + repeated ("<a>", 100) + "--></r>", Verdict::accepted, 1 },
        { "tags inside CDATA", "<r><![CDATA[" + repeated ("<a>", 100) + "]]></r>", Verdict::accepted, 1 },
        { "tags inside an attribute's entity, which runs to its ';'",
          "<r a=\"&x\">" + repeated ("<a>", 100) + ";\"/>",
          Verdict::accepted,
          1 },
        { "a processing instruction between elements", "<r><?pi <a><a> ?><a/></r>", Verdict::accepted, 2 },
        { "markup hidden in an entity", "<r>&<a><b/></a>;</r>", Verdict::markupInEntity, 1 },
        { "predefined and numeric entities", "<r>&lt;a&gt; &#60;a&#x3e; &amp;</r>", Verdict::accepted, 1 },
        { "a document type", "<!DOCTYPE r [<!ENTITY e \"&e;\">]><r>&e;</r>", Verdict::documentType, 0 },
        { "a character reference cut off at the end", "<r>&#x", Verdict::runsPastEnd, 1 },
        { "a processing instruction before text", "<r><a/> <?p ?>text</r>", Verdict::endless, 2 },
        { "bytes that are not UTF-8, before the pass's first step",
          juce::String::fromUTF8 ("<r></r\xf0>", 8),
          Verdict::notUtf8,
          0 },
        { "a character beyond Unicode in text", "<r>&#x110000;</r>", Verdict::noSuchCharacter, 1 },
        { "a character beyond Unicode in an attribute", "<r a='&#4294967295;'/>", Verdict::noSuchCharacter, 1 },
        { "the last character there is", "<r a='&#1114111;'>&#x10FFFF;</r>", Verdict::accepted, 1 },
        { "a decimal code the parser wraps round to nothing", "<r>&#4294967296;</r>", Verdict::accepted, 1 },
        { "a hexadecimal code the parser cuts at eight digits", "<r>&#x0000000110000;</r>", Verdict::accepted, 1 },
        { "an exponent the number reader overflows on", "<r v=\"1e2147483648\"/>", Verdict::numberOutOfRange, 1 },
        { "a long exponent after blanks, sign and zeros",
          "<r v=' -3.5E+0000012345678901'/>",
          Verdict::numberOutOfRange,
          1 },
        { "a long exponent in text", "<r><a>0e9999999999</a></r>", Verdict::numberOutOfRange, 2 },
        { "nine digits of exponent", "<r v='1e999999999' w='.5e-000000000999999999'/>", Verdict::accepted, 1 },
        { "a long exponent after the start of a value",
          "<r name='Lead 3e1234567890'>x 1e1234567890</r>",
          Verdict::accepted,
          1 },
        { "a long exponent without a number before it", "<r v='e1234567890'>.e1234567890</r>", Verdict::accepted, 1 },
        // Each escape costs the parser a copy of the value so far: 1 MB then 63 escapes is the most.
        { "escapes far into a long attribute value",
          "<r v=\"" + repeated ("x", 1 << 20) + repeated ("&amp;", 64) + "\"/>",
          Verdict::slowAttributes,
          1 },
        { "as many such escapes as are taken",
          "<r v=\"" + repeated ("x", 1 << 20) + repeated ("&amp;", 63) + "\"/>",
          Verdict::accepted,
          1 },
        { "4,000 escapes from the start of a value",
          "<r v=\"" + repeated ("&lt;", 4000) + "\"/>",
          Verdict::accepted,
          1 },
        { "6,000 escapes from the start of a value",
          "<r v=\"" + repeated ("&lt;", 6000) + "\"/>",
          Verdict::slowAttributes,
          1 },
        { "escapes spread over values, counted together",
          "<r>" + repeated ("<a v=\"" + repeated ("x", 1 << 16) + repeated ("&lt;", 32) + "\"/>", 40) + "</r>",
          Verdict::slowAttributes,
          2 },
        { "text only", "no markup here", Verdict::accepted, 0 },
        { "nothing", "", Verdict::accepted, 0 },
    };

    for (const auto& c : cases)
    {
        // The expectations below share their lines between the rows, so the trace is what names
        // the failing one.
        SCOPED_TRACE (c.what);
        const auto check = ExternalXmlReader::check (c.text);
        EXPECT_EQ (check.verdict, c.verdict);
        EXPECT_EQ (check.depth, c.depth);
    }
}

TEST (ExternalXmlReader, AgreesWithTheParserOnEveryDocumentItBuilds)
{
    // Fragments that move the parser between text, tags, attributes, comments and entities.
    const juce::StringArray fragments {
        "<a>",
        "</a>",
        "<b/>",
        "< c x='1'>",
        "</c>",
        "text",
        " ",
        "&amp;",
        "&lt;",
        "&#62;",
        "&#x3C;",
        "&x;",
        "<!-- <a> -->",
        "<![CDATA[<a></a>]]>",
        "/>",
        ">",
        "\"",
        "'",
        "<d v=\"</a>\">",
        "</d>",
        "<e w='&y;'/>",
        "<?p <a> ?>",
        "\r\n",
        "=",
    };

    // The fixed seed makes every run build the same documents, so a failure can be repeated.
    juce::Random random (20261217);
    int compared = 0;

    for (int round = 0; round < 20000; ++round)
    {
        juce::String text ("<r>");
        // One to 40 fragments, none of which opens more than one element. With the root that is at
        // most 41 levels, so the limit of 64 never comes into play here.
        const auto length = 1 + random.nextInt (40);
        for (int i = 0; i < length; ++i)
            text << fragments[random.nextInt (fragments.size())];
        // Up to five extra closing tags help to balance elements the fragments left open; without
        // them fewer documents would be well formed and comparable.
        text << repeated ("</a>", random.nextInt (6)) << "</r>";

        // The parser never returns from those: they are only measured.
        const auto check = ExternalXmlReader::check (text);
        if (check.verdict == Verdict::endless)
            continue;

        // Accepted does not mean well formed: the check refuses only what would harm the parser,
        // and plain syntax errors are left for the parser to report. The assertion stops at the
        // first disagreement and prints the document that caused it.
        ASSERT_EQ (check.verdict, Verdict::accepted) << text;

        // A null result is a document with a syntax error. There is no tree to measure then, so
        // only the verdict above has been tested.
        if (auto parsed = juce::parseXML (text))
        {
            ++compared;
            ASSERT_EQ (check.depth, treeDepth (*parsed)) << text;
        }
    }

    // Enough of the random documents parse for the comparison to mean something.
    EXPECT_GT (compared, 2000);
}

// The first half pins down the parser's own behaviour and the second the reader's answer to it. If
// the parser ever began to reject such references itself, the first half would fail and show that
// the refusal had lost its reason.
TEST (ExternalXmlReader, RefusesWhatTheParserWouldTurnIntoTextThatIsNotUtf8)
{
    // Why a character beyond Unicode is refused: the parser writes it as such bytes.
    const auto parsed = juce::parseXML ("<r a='&#xFFFFFFFF;'/>");
    // The parser reports no error for this reference, so a caller could not tell from the result
    // that the attribute is broken.
    ASSERT_NE (parsed, nullptr);
    EXPECT_FALSE (hv::OutsideText::isValidUtf8 (parsed->getStringAttribute ("a")));

    const struct
    {
        // The second text is 8 bytes long: 0xf0 announces a four-byte character, but the '>' after
        // it cannot continue one.
        juce::String text;
        const char* line;
    } cases[] = {
        { "<r a='&#xFFFFFFFF;'/>", "Error: The test document was refused: it refers to a character beyond Unicode" },
        { juce::String::fromUTF8 ("<r></r\xf0>", 8),
          "Error: The test document was refused: its text is not valid UTF-8" },
    };

    for (const auto& c : cases)
    {
        testing_support::ScopedLogCapture log;
        // The second argument names the document in the log line, so each caller's refusals can be
        // told apart.
        EXPECT_EQ (ExternalXmlReader::parse (c.text, "The test document"), nullptr);
        // Comparing the whole list also proves that the refusal is logged once and that nothing
        // else is.
        EXPECT_EQ (log.lines(), juce::StringArray (c.line));
    }
}

// Proves that the refusal itself needs no stack per level. A pass that recursed would overflow
// here just as the parser does, and the test program would crash instead of failing.
TEST (ExternalXmlReader, RefusesADeepDocumentOnASmallStackAndSaysWhy)
{
    const auto deep = nested (crashingDepth);

    struct SmallStackParse : juce::Thread
    {
        // 256 KB shared between 200000 levels is about 1.3 bytes a level, less than any function
        // call needs.
        explicit SmallStackParse (const juce::String& t)
            : juce::Thread ("small stack", 256 * 1024)
            , text (t)
        {
        }

        // Only the outcome is kept. The test thread reads it after the thread has exited, so the
        // plain bool needs no lock.
        void run() override { parsed = ExternalXmlReader::parse (text, "The test document") != nullptr; }

        juce::String text;
        // Starts as true, so that a thread whose run never got this far fails the expectation
        // instead of passing it.
        bool parsed = true;
    };

    // In place before the thread starts, since the line it waits for is logged from that thread.
    testing_support::ScopedLogCapture log;
    SmallStackParse thread (deep);
    ASSERT_TRUE (thread.startThread());
    // Has to succeed before parsed is read. The limit is in milliseconds, one minute.
    ASSERT_TRUE (thread.waitForThreadToExit (60000));

    EXPECT_FALSE (thread.parsed);
    ASSERT_EQ (log.lines().size(), 1);
    EXPECT_EQ (log.lines()[0], "Error: The test document was refused: it nests elements deeper than 64 levels");

    // A document of the same kind within the bound parses.
    EXPECT_NE (ExternalXmlReader::parse (nested (64), "The test document"), nullptr);
}

// Each row hands one entry point of the program a document of crashingDepth levels, then checks
// that the old values survived. Reaching the end of a row is part of the proof, because a reader
// that went to the parser directly would take the whole test program down.
TEST (ExternalXmlReader, EveryReaderRefusesADeepDocumentAndKeepsWhatItHad)
{
    const auto gainId = hv::ids::ampGain.getParamID();

    // Parameters hold values from 0 to 1; converting back to the parameter's own range lets the
    // rows compare against a plain 3.
    const auto gainOf = [gainId] (ToneDialProcessor& processor)
    {
        auto* gain = processor.parameters.getParameter (gainId);
        return gain->convertFrom0to1 (gain->getValue());
    };

    // A processor at gain 3 given the state keeps gain 3.
    const auto restoreKeepsTheGain = [&] (const juce::MemoryBlock& state)
    {
        // A new processor for each state, so no row depends on what an earlier one left behind.
        ToneDialProcessor processor;
        testing_support::setParameter (processor, gainId, 3.0f);
        processor.setStateInformation (state.getData(), (int)state.getSize());
        EXPECT_FLOAT_EQ (gainOf (processor), 3.0f);
    };

    struct Row
    {
        const char* reader;
        // Each reader needs its own setup, hence a function. An ASSERT inside it leaves only that
        // function: the loop at the end still checks the log and goes on to the next row.
        std::function<void()> run;
    };

    const Row rows[] = {
        { "a host's saved state",
          [&]
          { restoreKeepsTheGain (binaryWrapped (nested (crashingDepth, "ToneDialState", " versionNumber=\"1\""))); } },
        { "an older state without a version",
          [&] { restoreKeepsTheGain (binaryWrapped (nested (crashingDepth, "OldState"))); } },
        { "a module's state inside a saved project",
          [&]
          {
              // Starts from a real saved state and swaps one module's part, so that everything
              // around the deep document is genuine. The gain of 8 would show up in place of 3 if
              // any of the project's parameters were applied.
              ToneDialProcessor source;
              testing_support::setParameter (source, gainId, 8.0f);
              juce::MemoryBlock saved;
              source.getStateInformation (saved);
              auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
              ASSERT_NE (xml, nullptr);
              auto* filter = xml->getChildByName ("FILTERGRAPH")->getChildByName ("FILTER");
              ASSERT_NE (filter, nullptr);
              const auto deep = nested (crashingDepth, "Amp");
              auto* state = filter->getChildByName ("STATE");
              ASSERT_NE (state, nullptr);
              // addTextElement appends, so the module's real state has to go first or the two
              // encodings would run together.
              state->deleteAllTextElements();
              // Encoded like this the deep document is plain text to the outer one, whose own
              // nesting stays shallow. The depth appears only once the module's state has been
              // decoded, so checking the outer document alone would miss it.
              state->addTextElement (juce::MemoryBlock (deep.toRawUTF8(), deep.getNumBytesAsUTF8()).toBase64Encoding());
              juce::MemoryBlock crafted;
              juce::AudioProcessor::copyXmlToBinary (*xml, crafted);

              // The whole project is refused, its parameters with it.
              restoreKeepsTheGain (crafted);
          } },
        { "a preset file, and a full state",
          [&]
          {
              testing_support::BareProcessor processor;
              juce::UndoManager undo;
              juce::AudioProcessorValueTreeState parameters {
                  processor, nullptr, "PARAMETERS", presets_testing::makeLayout()
              };
              presets_testing::TestPresetManager manager (parameters, undo, juce::ValueTree ("GuiState"));
              auto* gain = parameters.getParameter ("Amp-Gain");
              // setValueNotifyingHost takes a value from 0 to 1, so the 3 has to be converted
              // first.
              gain->setValueNotifyingHost (gain->convertTo0to1 (3.0f));

              const auto bytes = binaryWrapped (nested (crashingDepth, "STATE"));
              // The same bytes go in twice, first as a user preset file and then as a full state.
              // One gain check at the end covers both, since either of them could have changed it.
              const auto file = hv::StateAndPresetManager::getUserPresetFolder().getChildFile ("Deep.xml");
              ASSERT_TRUE (file.getParentDirectory().createDirectory());
              ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
              // The scan has to come after the file is written, so that the preset is there to be
              // found by its name without the extension.
              manager.scanUserPresets();
              manager.loadUserPreset ("Deep");

              juce::String name ("Deep");
              manager.setStateInformation (bytes.getData(), (int)bytes.getSize(), true, name);
              EXPECT_FLOAT_EQ (gain->convertFrom0to1 (gain->getValue()), 3.0f);
              // Removed so that later tests scanning the same folder do not meet it.
              file.deleteFile();
          } },
        { "the settings file",
          [&]
          {
              const auto file = hv::ProductPaths::getSettingsFolder().getChildFile ("Settings.xml");
              // Dropped first, so that the next getInstance reads the crafted file instead of
              // answering from settings loaded earlier.
              hv::SettingsManager::resetForTests();
              ASSERT_TRUE (file.getParentDirectory().createDirectory());
              ASSERT_TRUE (
                  file.replaceWithText (nested (crashingDepth, "TonedialVesperVovi", " rec-ogg-format=\"1\"")));
              // The root carries this setting as 1, so false means that not even the attributes of
              // the refused document were used.
              EXPECT_FALSE (hv::SettingsManager::getInstance()->getBool ("rec-ogg-format"));
              // The user's file is kept aside, and a fresh one takes its place.
              EXPECT_TRUE (file.getSiblingFile ("Settings.xml.bad").existsAsFile());
              // The crafted file has about 1.4 million bytes, 7 for each of its 199999 inner
              // elements, so a small size means it was replaced.
              EXPECT_LT (file.getSize(), 1000);
              // Later tests must not get the instance that was built from this file.
              hv::SettingsManager::resetForTests();
          } },
        { "the application's properties file",
          [&]
          {
              const auto file = testing_support::scratchFile ("app.settings");
              const auto deep = nested (crashingDepth, "PROPERTIES");
              ASSERT_TRUE (file.replaceWithText (deep));
              juce::HalvaneStandaloneFilterApp::setAsideUnsafePropertiesFile (file);
              EXPECT_FALSE (file.exists());
              // The file is renamed with its content intact, so the user loses nothing and can
              // still look into it.
              EXPECT_EQ (file.getSiblingFile ("app.settings.bad").loadFileAsString(), deep);

              // One that is fine stays where it is.
              ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>"));
              juce::HalvaneStandaloneFilterApp::setAsideUnsafePropertiesFile (file);
              EXPECT_TRUE (file.existsAsFile());
          } },
        { "the application's stored device setup",
          [&]
          {
              // The holder gets its processor from this factory, so it has to be installed before
              // the holder is built.
              testing_support::ScopedPluginFactory factory { []
                                                             { return new testing_support::PassThroughProcessor(); } };
              // Declared before the holder, which is given its address, so that it outlives it.
              juce::PropertySet settings;
              settings.setValue ("audioSetup", nested (crashingDepth, "DEVICESETUP"));
              juce::HalvaneStandalonePluginHolder holder (&settings, false);
              // There is no earlier device setup to keep here. What counts is that the holder
              // finishes building and still has its processor.
              EXPECT_NE (holder.processor, nullptr);
          } },
        { "a state file loaded from the Options menu, and the stored state",
          [&]
          {
              testing_support::ScopedPluginFactory factory { [] { return new ToneDialProcessor(); } };
              const auto state = binaryWrapped (nested (crashingDepth, "ToneDialState", " versionNumber=\"1\""));
              juce::PropertySet settings;
              settings.setValue ("filterState", state.toBase64Encoding());
              juce::HalvaneStandalonePluginHolder holder (&settings, false);
              // Stops the audio callback, so that nothing else runs the processor while the test
              // changes it.
              holder.deviceManager.closeAudioDevice();
              auto& processor = dynamic_cast<ToneDialProcessor&> (*holder.processor);
              // Set after the holder was built with the stored state, so the gain checked at the
              // end tells about the load from the menu.
              testing_support::setParameter (processor, gainId, 3.0f);

              const auto file = testing_support::scratchFile ("deep-state.bin");
              ASSERT_TRUE (file.replaceWithData (state.getData(), state.getSize()));
              // Answers the file dialog at once with the crafted file. No window opens, and the
              // callback has run by the time the chooser returns.
              holder.dialogs.chooseFile =
                  [file] (const juce::String&, const juce::File&, const juce::String&, bool, auto done)
              { done (file); };
              // Swallows the warning, which would otherwise need somebody to close it.
              holder.dialogs.showWarning = [] (const juce::String&, const juce::String&) {};
              holder.askUserToLoadState();
              EXPECT_FLOAT_EQ (gainOf (processor), 3.0f);
          } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.reader);
        // A fresh capture for each row, so that one reader's refusal cannot satisfy the check of
        // the next.
        testing_support::ScopedLogCapture log;
        row.run();

        bool said = false;
        // Looks for the shared part of the message, because each reader puts its own document name
        // in front and may log other lines as well.
        for (const auto& line : log.lines())
            said = said || line.contains ("was refused: it nests elements deeper than 64 levels");
        EXPECT_TRUE (said) << log.lines().joinIntoString ("\n");
    }
}
