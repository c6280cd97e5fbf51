#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace hv
{
    /** A stream made of pieces read one after another: bytes of its own (a header made anew) and
        ranges of another stream, which it owns. Nothing of that stream outside the ranges is ever
        read, so a file can be handed to a reader as a new file made of just the parts that were
        chosen, without copying them.

        @code
        hv::SplicedInputStream spliced (std::move (file));
        spliced.addBytes (header);
        spliced.addRange (dataStart, dataLength);
        @endcode
    */
    class SplicedInputStream : public juce::InputStream
    {
    public:
        explicit SplicedInputStream (std::unique_ptr<juce::InputStream> source);

        /** Appends bytes of its own. */
        void addBytes (const juce::MemoryBlock& bytes);
        /** Appends length bytes of the source from start; joined to the piece before when they follow it
            in the source. The range must lie within the source. */
        void addRange (juce::int64 start, juce::int64 length);

        juce::int64 getTotalLength() override;
        bool isExhausted() override;
        int read (void* destBuffer, int maxBytesToRead) override;
        juce::int64 getPosition() override;
        bool setPosition (juce::int64 newPosition) override;

    private:
        struct Piece
        {
            juce::int64 at = 0;           // where it starts in this stream
            juce::int64 length = 0;       //
            juce::int64 sourceStart = -1; // in the source, or -1 for bytes of its own
            size_t ownStart = 0;          // in ownBytes
        };

        size_t pieceAt (juce::int64 position) const noexcept;

        std::unique_ptr<juce::InputStream> source;
        juce::MemoryBlock ownBytes;
        std::vector<Piece> pieces;
        juce::int64 total = 0, position = 0;

        JUCE_DECLARE_NON_COPYABLE (SplicedInputStream)
    };
} // namespace hv
