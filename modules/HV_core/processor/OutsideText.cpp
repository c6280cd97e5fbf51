#include "OutsideText.h"

#include <climits>
#include <cstring>
#include <limits>

namespace hv
{
    namespace
    {
        bool isContinuation (juce::uint8 byte) noexcept
        {
            return (byte & 0xc0) == 0x80;
        }

        /** RFC 3629's table of well-formed sequences, with surrogates let through on request. */
        bool wellFormed (const juce::uint8* bytes, size_t numBytes, bool allowSurrogates) noexcept
        {
            size_t i = 0;

            while (i < numBytes && bytes[i] != 0)
            {
                const auto lead = bytes[i];

                if (lead < 0x80)
                {
                    ++i;
                    continue;
                }

                size_t extra = 0;
                juce::uint8 low = 0x80, high = 0xbf; // the range of the byte after the lead

                if (lead >= 0xc2 && lead <= 0xdf)
                    extra = 1;
                else if (lead >= 0xe0 && lead <= 0xef)
                {
                    extra = 2;
                    if (lead == 0xe0)
                        low = 0xa0; // shorter forms are overlong
                    else if (lead == 0xed && !allowSurrogates)
                        high = 0x9f; // 0xa0 and above are U+D800 to U+DFFF
                }
                else if (lead >= 0xf0 && lead <= 0xf4)
                {
                    extra = 3;
                    if (lead == 0xf0)
                        low = 0x90;
                    else if (lead == 0xf4)
                        high = 0x8f; // beyond U+10FFFF
                }
                else
                    return false; // a stray continuation byte, an overlong lead, or beyond U+10FFFF

                if (numBytes - i <= extra)
                    return false;

                if (bytes[i + 1] < low || bytes[i + 1] > high)
                    return false;

                for (size_t k = 2; k <= extra; ++k)
                    if (!isContinuation (bytes[i + k]))
                        return false;

                i += extra + 1;
            }

            return true;
        }

        void logRefusal (const juce::String& source)
        {
            juce::Logger::writeToLog ("Error: " + source + " was refused: " + OutsideText::notUtf8Reason);
        }
    } // namespace

    bool OutsideText::isValidUtf8 (const void* data, size_t numBytes) noexcept
    {
        return data == nullptr || wellFormed (static_cast<const juce::uint8*> (data), numBytes, false);
    }

    bool OutsideText::isValidUtf8 (const juce::String& text) noexcept
    {
        const auto* bytes = reinterpret_cast<const juce::uint8*> (text.getCharPointer().getAddress());
        return wellFormed (bytes, std::numeric_limits<size_t>::max(), true);
    }

    std::optional<juce::String> OutsideText::fromUtf8 (const void* data, size_t numBytes, const juce::String& source)
    {
        if (data == nullptr || numBytes == 0)
            return juce::String();

        if (!isValidUtf8 (data, numBytes))
        {
            logRefusal (source);
            return std::nullopt;
        }

        // Cut at the first zero byte, as the string would end there anyway.
        const auto* start = static_cast<const char*> (data);
        const auto* end = static_cast<const char*> (std::memchr (start, 0, numBytes));
        return juce::String (juce::CharPointer_UTF8 (start),
                             juce::CharPointer_UTF8 (end != nullptr ? end : start + numBytes));
    }

    std::optional<juce::String> OutsideText::decode (const void* data, size_t numBytes, const juce::String& source)
    {
        if (data == nullptr || numBytes == 0)
            return juce::String();

        // The framework converts UTF-16 one unit at a time, by index: nothing there can overrun.
        if (numBytes >= 2
            && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
            return juce::String::createStringFromData (data, (int)juce::jmin (numBytes, (size_t)INT_MAX));

        if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
            return fromUtf8 (juce::addBytesToPointer (data, 3), numBytes - 3, source);

        return fromUtf8 (data, numBytes, source);
    }
} // namespace hv
