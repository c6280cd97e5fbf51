/*
 * Turns an XML element into a binary block and back. The framework does the wrapping; unwrapping
 * checks the header, then the text, and parses last, so bad data gives null before the parser sees
 * it.
 */
#include "PresetBinaryFormat.h"

#include "processor/ExternalXmlReader.h"
#include "processor/OutsideText.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace hv
{
    void PresetBinaryFormat::wrap (const juce::XmlElement& element, juce::MemoryBlock& dest)
    {
        dest.reset();
        juce::AudioProcessor::copyXmlToBinary (element, dest);
    }

    std::unique_ptr<juce::XmlElement> PresetBinaryFormat::unwrap (const void* data, size_t sizeInBytes)
    {
        const auto fail = [] (const char* why) -> std::unique_ptr<juce::XmlElement>
        {
            juce::Logger::writeToLog (juce::String ("Preset data ignored: ") + why);
            return {};
        };

        // More than 8 bytes means both header fields can be read and sizeInBytes - 8 below cannot
        // wrap around.
        if (data == nullptr || sizeInBytes <= 8)
            return fail ("8 bytes or fewer");

        if (juce::ByteOrder::littleEndianInt (data) != magic)
            return fail ("not a preset (wrong magic number)");

        const auto length = (size_t)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

        if (length == 0)
            return fail ("empty text");

        // With 108 bytes and a length of 99, 99 are read and the closing zero byte stays out; if
        // only 50 bytes arrived, the same length gives 42.
        const auto available = juce::jmin (length, sizeInBytes - 8);
        const auto text = OutsideText::fromUtf8 (juce::addBytesToPointer (data, 8), available, "The preset data");
        if (!text.has_value() || !ExternalXmlReader::accepts (*text, "The preset data"))
            return {};

        // Accepted, so the parse's own check passes again without a line.
        auto element = ExternalXmlReader::parse (*text, "The preset data");

        if (element == nullptr)
            return fail ("the text is not XML");

        return element;
    }
} // namespace hv
