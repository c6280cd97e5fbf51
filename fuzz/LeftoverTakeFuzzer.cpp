// The take an earlier run left in the product folder ("TmpRec.wav"), as every start and every new
// take handle it: read to see whether it holds audio, walked and mended when the program ended
// mid-take, and kept as a copy in the recordings folder.
#include "FuzzSupport.h"
#include "practice/RecordingFileHandler.h"
#include "settings/ProductPaths.h"

#include <cstring>

namespace
{
    RecordingFileHandler& handler()
    {
        static auto* made = new RecordingFileHandler();
        return *made;
    }

    void putLittleEndian32 (char* at, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = (char)((value >> (8 * i)) & 0xff);
    }

    /** The take as the writer leaves it when the program ends mid-take, its first keptBytes on disk:
        the header it put down first, its data chunk still empty, and the audio behind it. */
    juce::MemoryBlock cutShort (const juce::MemoryBlock& complete, juce::int64 keptBytes)
    {
        juce::MemoryBlock bytes (complete.getData(), (size_t)juce::jmin ((juce::int64)complete.getSize(), keptBytes));
        auto* data = static_cast<char*> (bytes.getData());
        for (size_t at = 12; at + 8 <= bytes.getSize();)
        {
            const auto size = juce::ByteOrder::littleEndianInt (data + at + 4);
            if (std::memcmp (data + at, "data", 4) == 0)
            {
                putLittleEndian32 (data + at + 4, 0);
                putLittleEndian32 (data + 4, (juce::uint32)at);
                break;
            }
            at += 8 + size + (size & 1);
        }
        return bytes;
    }

    fuzzing::Seeds makeSeeds()
    {
        // The shape the recorder writes: mono, 16 bits.
        const auto take = fuzzing::makeWav (1, 4410, 44100.0, 16);
        auto seeds = fuzzing::hostileAudioSeeds ({ "wav" });
        seeds.push_back ({ "take", take });
        seeds.push_back ({ "cut-short", cutShort (take, (juce::int64)take.getSize()) });
        seeds.push_back ({ "cut-short-mid-sample", cutShort (take, (juce::int64)take.getSize() - 301) });
        seeds.push_back ({ "stereo-24-cut-short", cutShort (fuzzing::makeWav (2, 1000, 48000.0, 24), 3000) });
        return seeds;
    }

    void removeKeptTakes()
    {
        for (const auto& folder :
             { RecordingFileHandler::getRecordingsFolder(), hv::ProductPaths::getRecoveredTakesFolder() })
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
                file.deleteFile();
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    fuzzing::initialise (*argc, *argv, makeSeeds);
    handler().getTempFile().getParentDirectory().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& takes = handler();
    const auto take = takes.getTempFile();
    take.replaceWithData (data, size);

    takes.hasTake();
    takes.recoverLeftoverTake();

    // Each input starts from an empty folder: kept copies would make each save search further for
    // a free name.
    removeKeptTakes();
    take.deleteFile();
    fuzzing::pumpMessages();
    return 0;
}
