#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace hv
{
    /** The binary wrapper around a preset's or full state's "STATE" element: the magic "VC2!", a
        little-endian length of the XML text (size - 9), the text on one line, and a zero byte. It is
        the framework's own wrapper, read with the checks a preset file from disk needs. */
    struct PresetBinaryFormat
    {
        static constexpr juce::uint32 magic = 0x21324356; // "VC2!" read little-endian

        /** Replaces dest's content with the wrapped element. */
        static void wrap (const juce::XmlElement& element, juce::MemoryBlock& dest);

        /** The element in data, or null (with one diagnostic line) when the data is 8 bytes or fewer,
            has another magic, a length of 0 or text that does not parse. A length beyond the data reads
            what is there. */
        static std::unique_ptr<juce::XmlElement> unwrap (const void* data, size_t sizeInBytes);
    };
} // namespace hv
