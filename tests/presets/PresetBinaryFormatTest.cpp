/*
 * Checks that an XML element wrapped into a memory block has a fixed byte layout and survives
 * unwrapping, and that damaged blocks are refused. One helper builds a good block from XML text,
 * another overwrites its length field, and the tests unwrap the results. A wrong magic or text
 * that does not parse must give null, while a length that is merely too large must not.
 */
#include "presets/PresetBinaryFormat.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock wrapped (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        hv::PresetBinaryFormat::wrap (*juce::parseXML (xmlText), block);
        return block;
    }

    juce::MemoryBlock withLength (juce::MemoryBlock block, juce::uint32 length)
    {
        const auto le = juce::ByteOrder::swapIfBigEndian (length);
        // The length field is bytes 4 to 7, right after the magic. The block came in by value, so
        // the caller's own block keeps its length.
        block.copyFrom (&le, 4, 4);
        return block;
    }
} // namespace

TEST (PresetBinaryFormat, WrapsTheElementAsMagicLengthTextAndZero)
{
    const auto block = wrapped ("<STATE><PARAMETERS PresetName=\"Crunch\"/></STATE>");
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length counts the text alone: the 9 bytes left out are 4 of magic, 4 of length and the
    // closing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int)block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <STATE>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto element = hv::PresetBinaryFormat::unwrap (block.getData(), block.getSize());
    ASSERT_NE (element, nullptr);
    EXPECT_TRUE (element->hasTagName ("STATE"));
    EXPECT_EQ (element->getChildByName ("PARAMETERS")->getStringAttribute ("PresetName"), "Crunch");
}

TEST (PresetBinaryFormat, RejectsDataThatIsNoWrappedElement)
{
    const auto good = wrapped ("<STATE/>");
    auto otherMagic = good;
    static_cast<char*> (otherMagic.getData())[3] = '?';
    juce::MemoryBlock notXml;
    {
        const juce::String text ("this is not xml <<<");
        juce::MemoryOutputStream out (notXml, false);
        out.writeInt ((int)hv::PresetBinaryFormat::magic);
        // Magic, length and closing zero are all right in this block, so only the text itself can
        // be the reason for the refusal.
        out.writeInt (text.getNumBytesAsUTF8());
        out << text;
        out.writeByte (0);
    }

    const struct
    {
        const char* what;
        juce::MemoryBlock data;
    } cases[] = {
        { "nothing", {} },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "another magic", otherMagic },
        { "length zero", withLength (good, 0) },
        { "text that does not parse", notXml },
    };

    for (const auto& c : cases)
    {
        testing_support::ScopedLogCapture log;
        EXPECT_EQ (hv::PresetBinaryFormat::unwrap (c.data.getData(), c.data.getSize()), nullptr) << c.what;
        EXPECT_EQ (log.lines().size(), 1) << c.what;
    }
}

TEST (PresetBinaryFormat, ALengthBeyondTheDataReadsWhatIsThere)
{
    // The field claims 1073741824 bytes of text where only a few follow.
    const auto block = withLength (wrapped ("<STATE a=\"1\"/>"), 1u << 30);
    const auto element = hv::PresetBinaryFormat::unwrap (block.getData(), block.getSize());

    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getIntAttribute ("a"), 1);
}
