#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace hv
{
    /** Text that comes from outside the program: a host's saved state, a file, a name on disk.

        The framework's string walkers trust UTF-8 blindly: stepping over a character skips as many
        bytes as its first byte announces, while decoding one stops at the first byte that does not
        continue it. On bytes that are not UTF-8 the two disagree, and a walk that counts one way and
        moves the other passes the end of the text. So outside bytes are checked before they become a
        juce::String, and a string is checked before anything walks it.

        @code
        if (auto text = hv::OutsideText::decode (data.getData(), data.getSize(), "The settings file"))
            read (*text);
        @endcode
    */
    class OutsideText
    {
    public:
        /** Whether the bytes, up to numBytes or the first zero byte, are well-formed UTF-8: every
            sequence complete, none longer than it needs to be, no surrogate, nothing beyond U+10FFFF. */
        static bool isValidUtf8 (const void* data, size_t numBytes) noexcept;

        /** Whether a string's own bytes step the same way for every walker. Surrogates pass here: the
            framework writes them when it decodes UTF-16 text, and they step like any character. */
        static bool isValidUtf8 (const juce::String& text) noexcept;

        /** The UTF-8 bytes as a string, or nothing after one diagnostic line ("Error: <source> was
            refused: its text is not valid UTF-8"). A zero byte ends the text. */
        static std::optional<juce::String> fromUtf8 (const void* data, size_t numBytes, const juce::String& source);

        /** Decoded as juce::String::createStringFromData does (a UTF-8 byte-order mark skipped, UTF-16
            with its byte-order mark converted), except that bytes which are not UTF-8 are refused as
            fromUtf8 refuses them instead of being read as a Windows code page. */
        static std::optional<juce::String> decode (const void* data, size_t numBytes, const juce::String& source);

        /** The reason given when text is refused. */
        static constexpr const char* notUtf8Reason = "its text is not valid UTF-8";
    };
} // namespace hv
