// The file at a take's name when the take stopped because the disk refused it: read as WAV, whatever
// it holds, to say how many seconds of the take are kept. The disk may have taken the header and less
// audio than it counts, or another file may have taken the name.
#include "FuzzSupport.h"
#include "practice/RecordingWriter.h"

#include <algorithm>

namespace
{
    /** The take with its first keptBytes on disk, as a full disk leaves it: the header the writer
        completed counts every sample it was given. */
    juce::MemoryBlock refusedAfter (const juce::MemoryBlock& take, size_t keptBytes)
    {
        return { take.getData(), juce::jmin (take.getSize(), keptBytes) };
    }

    fuzzing::Seeds makeSeeds()
    {
        // The shape the recorder writes: mono, 16 bits.
        const auto take = fuzzing::makeWav (1, 4800, 48000.0, 16);
        auto seeds = fuzzing::hostileAudioSeeds ({ "wav" });
        seeds.push_back ({ "take", take });
        seeds.push_back ({ "refused-mid-take", refusedAfter (take, take.getSize() / 2) });
        seeds.push_back ({ "refused-mid-sample", refusedAfter (take, take.getSize() / 2 + 1) });
        const auto* bytes = static_cast<const char*> (take.getData());
        const char tag[] = "data";
        const auto* data = std::search (bytes, bytes + take.getSize(), tag, tag + 4);
        seeds.push_back ({ "refused-after-header", refusedAfter (take, (size_t)(data - bytes) + 8) });
        return seeds;
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    fuzzing::initialise (*argc, *argv, makeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto file = fuzzing::scratchFile ("takes/take.wav");
    file.replaceWithData (data, size);
    RecordingWriter::framesKept (file);
    return 0;
}
