#pragma once

#include <juce_core/juce_core.h>

/** Forwards to a stream the caller keeps, for a format writer that insists on owning its stream:
    the stream's state can still be read, and the stream still used, after that writer is gone. */
class BorrowedOutputStream : public juce::OutputStream
{
public:
    explicit BorrowedOutputStream (juce::OutputStream& destinationToUse)
        : destination (destinationToUse)
    {
    }

    void flush() override { destination.flush(); }
    bool setPosition (juce::int64 newPosition) override { return destination.setPosition (newPosition); }
    juce::int64 getPosition() override { return destination.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return destination.write (data, numBytes); }

private:
    juce::OutputStream& destination;
};
