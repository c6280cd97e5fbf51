#include "SplicedInputStream.h"

#include <algorithm>

namespace hv
{
    SplicedInputStream::SplicedInputStream (std::unique_ptr<juce::InputStream> sourceToUse)
        : source (std::move (sourceToUse))
    {
    }

    void SplicedInputStream::addBytes (const juce::MemoryBlock& bytes)
    {
        if (bytes.isEmpty())
            return;

        pieces.push_back ({ total, (juce::int64)bytes.getSize(), -1, ownBytes.getSize() });
        ownBytes.append (bytes.getData(), bytes.getSize());
        total += (juce::int64)bytes.getSize();
    }

    void SplicedInputStream::addRange (juce::int64 start, juce::int64 length)
    {
        if (length <= 0)
            return;

        if (!pieces.empty() && pieces.back().sourceStart >= 0
            && pieces.back().sourceStart + pieces.back().length == start)
            pieces.back().length += length;
        else
            pieces.push_back ({ total, length, start, 0 });
        total += length;
    }

    juce::int64 SplicedInputStream::getTotalLength()
    {
        return total;
    }

    bool SplicedInputStream::isExhausted()
    {
        return position >= total;
    }

    juce::int64 SplicedInputStream::getPosition()
    {
        return position;
    }

    bool SplicedInputStream::setPosition (juce::int64 newPosition)
    {
        position = juce::jlimit ((juce::int64)0, total, newPosition);
        return true;
    }

    size_t SplicedInputStream::pieceAt (juce::int64 at) const noexcept
    {
        // The last piece starting at or before the position.
        const auto after = std::upper_bound (
            pieces.begin(), pieces.end(), at, [] (juce::int64 p, const Piece& piece) { return p < piece.at; });
        return (size_t)std::distance (pieces.begin(), after) - 1;
    }

    int SplicedInputStream::read (void* destBuffer, int maxBytesToRead)
    {
        auto* dest = static_cast<char*> (destBuffer);
        int done = 0;

        while (done < maxBytesToRead && position < total)
        {
            const auto& piece = pieces[pieceAt (position)];
            const auto into = position - piece.at;
            const auto wanted = (int)juce::jmin ((juce::int64) (maxBytesToRead - done), piece.length - into);

            int got = 0;
            if (piece.sourceStart < 0)
            {
                std::copy_n (static_cast<const char*> (ownBytes.getData()) + piece.ownStart + (size_t)into,
                             (size_t)wanted,
                             dest + done);
                got = wanted;
            }
            else if (source->setPosition (piece.sourceStart + into))
            {
                got = juce::jmax (0, source->read (dest + done, wanted));
            }

            done += got;
            position += got;

            // The source ended early (a file cut while it was open): so does this stream.
            if (got < wanted)
            {
                total = position;
                break;
            }
        }

        return done;
    }
} // namespace hv
