// Outside bytes are checked as UTF-8 before they become a string: what passes, what is refused and
// what a refusal says, that byte-order marks and UTF-16 decode as the framework decodes them, and that
// valid text however unusual still loads.
#include "processor/OutsideText.h"
#include "ProcessorTestHelpers.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"
#include "standalone/HalvaneStandaloneFilterApp.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    using hv::OutsideText;

    // Taking int values lets a row list 0 and bytes above 0x7f without a narrowing error. The
    // string keeps its own length, so { 'a', 0, 0xff } gives three bytes, where a literal would
    // end at the zero.
    std::string bytes (std::initializer_list<int> values)
    {
        std::string result;
        for (auto v : values)
            result += (char)v;
        return result;
    }
} // namespace

TEST (OutsideText, AcceptsWellFormedUtf8AndRefusesEveryOtherSequence)
{
    // The refused rows follow from what the bytes would decode to: c0 af and e0 80 af both give
    // 0x2f, a '/' that fits in one byte; ed a0 80 gives U+D800; f4 90 80 80 gives U+110000, one
    // past the f4 8f bf bf that passes. When adding a row, remember that a \x escape swallows
    // every hex digit after it, so the next character must not be 0-9 or a-f.
    const struct
    {
        const char* what;
        std::string data;
        bool valid;
    } cases[] = {
        { "ASCII", "<r a=\"1\"/>", true },
        { "nothing", "", true },
        { "two, three and four bytes", "\xc3\xa9 \xe3\x83\x88\xe3\x83\xb3 \xf0\x9f\x8e\xb8", true },
        { "the last character there is", "\xf4\x8f\xbf\xbf", true },
        { "the text ends at a zero byte", bytes ({ 'a', 0, 0xff }), true },
        { "a lead byte cut off by the end", "abc\xe3\x83", false },
        { "a lead byte cut off by a zero byte", bytes ({ 0xe3, 0x83, 0 }), false },
        { "a lead byte before a '>'", "</r\xf0>", false },
        { "a stray continuation byte", "a\x80z", false },
        { "a Windows code page character", "caf\xe9.", false },
        { "an overlong '/'", "\xc0\xaf", false },
        { "an overlong three-byte form", "\xe0\x80\xaf", false },
        { "an overlong four-byte form", "\xf0\x80\x80\xaf", false },
        { "a surrogate", "\xed\xa0\x80", false },
        { "beyond U+10FFFF", "\xf4\x90\x80\x80", false },
        { "a five-byte lead", "\xf8\x88\x80\x80\x80", false },
        { "0xff", "\xff", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (OutsideText::isValidUtf8 (c.data.data(), c.data.size()), c.valid);

        // Made anew for each row and before the call, so a refusal logged for an earlier row
        // cannot count for this one.
        testing_support::ScopedLogCapture log;
        // The optional tells refused text from empty text: the "nothing" row must come back as a
        // string that holds no characters.
        const auto text = OutsideText::fromUtf8 (c.data.data(), c.data.size(), "The test file");
        EXPECT_EQ (text.has_value(), c.valid);

        // The whole list is compared, so a refusal logs exactly one line, which begins with the
        // name the caller passed.
        if (c.valid)
            EXPECT_TRUE (log.lines().isEmpty());
        else
            EXPECT_EQ (log.lines(),
                       juce::StringArray ("Error: The test file was refused: its text is not valid UTF-8"));
    }
}

TEST (OutsideText, ChecksOnlyTheBytesItIsGiven)
{
    // A complete character whose bytes run beyond the size given is refused, not read.
    const std::string data ("ab\xc3\xa9");
    // The data is 61 62 c3 a9. Three bytes end just after c3, a lead byte that needs one more.
    EXPECT_FALSE (OutsideText::isValidUtf8 (data.data(), 3));
    EXPECT_TRUE (OutsideText::isValidUtf8 (data.data(), 4));
    // An empty optional equals no string, so this also fails if the text is refused.
    EXPECT_EQ (OutsideText::fromUtf8 (data.data(), 4, "x"), juce::String (juce::CharPointer_UTF8 ("ab\xc3\xa9")));
}

TEST (OutsideText, ChecksAStringBuiltFromAnyBytes)
{
    // The framework keeps such bytes as they are; the check sees them there.
    const std::string broken ("<r></r\xf0>");
    // f0 announces three more bytes, but only '>' follows before the end.
    EXPECT_FALSE (OutsideText::isValidUtf8 (juce::String::fromUTF8 (broken.data(), (int)broken.size())));
    EXPECT_TRUE (OutsideText::isValidUtf8 (juce::String (juce::CharPointer_UTF8 ("\xe3\x83\x88 \xf0\x9f\x8e\xb8"))));
    EXPECT_TRUE (OutsideText::isValidUtf8 (juce::String()));
}

TEST (OutsideText, DecodesByteOrderMarksAsTheFrameworkDoes)
{
    // Writes one 16-bit unit for each character, so it suits only text below U+10000; a four-byte
    // character would lose its upper bits in the cast.
    const auto utf16 = [] (bool bigEndian, const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeByte (bigEndian ? (char)0xfe : (char)0xff);
        out.writeByte (bigEndian ? (char)0xff : (char)0xfe);
        // The first Japanese character, U+30C8, is written as 30 c8 big-endian and as c8 30
        // little-endian.
        for (auto c : text)
            bigEndian ? out.writeShortBigEndian ((short)c) : out.writeShort ((short)c);
        return out.getMemoryBlock();
    };

    const juce::String japanese (juce::CharPointer_UTF8 ("<r n=\"\xe3\x83\x88\xe3\x83\xb3\"/>"));
    const auto withMark = "\xef\xbb\xbf" + japanese.toStdString();

    const struct
    {
        const char* what;
        juce::MemoryBlock data;
    } cases[] = {
        { "UTF-8 with its mark", juce::MemoryBlock (withMark.data(), withMark.size()) },
        { "UTF-16, big-endian", utf16 (true, japanese) },
        { "UTF-16, little-endian", utf16 (false, japanese) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto text = OutsideText::decode (c.data.getData(), c.data.getSize(), "x");
        // The lines below dereference the optional, so the test has to stop here if it is empty.
        ASSERT_TRUE (text.has_value());
        EXPECT_EQ (*text, japanese);
        // Compared with the known text above and with the framework's own decoding here, so a
        // change in either one shows.
        EXPECT_EQ (*text, juce::String::createStringFromData (c.data.getData(), (int)c.data.getSize()));
    }

    // Where the framework would guess a Windows code page, the text is refused.
    const std::string latin ("<r n=\"caf\xe9\"/>");
    testing_support::ScopedLogCapture log;
    // Without a mark the bytes are taken as UTF-8, where e9 needs two continuation bytes and finds
    // a quotation mark.
    EXPECT_FALSE (OutsideText::decode (latin.data(), latin.size(), "The settings file").has_value());
    EXPECT_TRUE (log.contains ("Error: The settings file was refused: its text is not valid UTF-8"));
}

TEST (OutsideText, UnusualButValidTextStillLoadsThroughTheReaders)
{
    // Japanese, a four-byte character, written as raw UTF-8 where the program itself would escape them.
    const juce::String path (
        juce::CharPointer_UTF8 ("/home/\xe3\x82\xae\xe3\x82\xbf\xe3\x83\xbc/\xf0\x9f\x8e\xb8 cab.wav"));
    const std::string bom ("\xef\xbb\xbf");
    // One capture spans all three blocks below; the loop at the end looks through everything they
    // logged.
    testing_support::ScopedLogCapture log;

    // A host's saved state.
    {
        ToneDialProcessor source;
        testing_support::setParameter (source, hv::ids::ampGain.getParamID(), 6.0f);
        juce::MemoryBlock saved;
        source.getStateInformation (saved);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
        ASSERT_NE (xml, nullptr);
        // A placeholder goes in first because the XML writer would turn the path's characters into
        // numeric escapes. The replacement is case-sensitive, so the "Path" in the attribute's
        // name stays.
        xml->setAttribute ("customIrPath", "PATH");
        const auto text = xml->toString().replace ("PATH", path);

        juce::MemoryOutputStream state;
        state.writeInt (0x21324356);
        // The length counts UTF-8 bytes, not characters, and leaves out the closing zero byte.
        state.writeInt ((int)text.getNumBytesAsUTF8());
        state.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        state.writeByte (0);

        ToneDialProcessor processor;
        processor.setStateInformation (state.getData(), (int)state.getDataSize());
        EXPECT_EQ (processor.getCustomIrPath(), path);
        auto* gain = processor.parameters.getParameter (hv::ids::ampGain.getParamID());
        EXPECT_FLOAT_EQ (gain->convertFrom0to1 (gain->getValue()), 6.0f);
    }

    // The settings file, with a byte-order mark.
    {
        const auto file = hv::ProductPaths::getSettingsFolder().getChildFile ("Settings.xml");
        // Drops any instance made earlier, so that the next getInstance call starts afresh with
        // the file written below.
        hv::SettingsManager::resetForTests();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        const auto text = bom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TonedialVesperVovi rec-folder=\""
                          + path.toStdString() + "\" rec-ogg-format=\"1\"/>\n";
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        EXPECT_EQ (hv::SettingsManager::getInstance()->getString ("rec-folder"), path);
        EXPECT_TRUE (hv::SettingsManager::getInstance()->getBool ("rec-ogg-format"));
        EXPECT_FALSE (file.getSiblingFile ("Settings.xml.bad").exists());
        // Keeps the settings read here from reaching later tests in the same run.
        hv::SettingsManager::resetForTests();
    }

    // The application's properties file, with a byte-order mark: left where it is.
    {
        const auto file = testing_support::scratchFile ("unusual.settings");
        const auto text =
            bom + "<PROPERTIES><VALUE name=\"lastFile\" val=\"" + path.toStdString() + "\"/></PROPERTIES>";
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        juce::HalvaneStandaloneFilterApp::setAsideUnsafePropertiesFile (file);
        EXPECT_TRUE (file.existsAsFile());
    }

    // Other log lines are allowed; only a refusal fails the test, and it is printed with the
    // failure.
    for (const auto& line : log.lines())
        EXPECT_FALSE (line.contains ("was refused")) << line;
}
