#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class ToneDialProcessor;

// libFuzzer's entry points, which every target defines.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

/** What every fuzz target shares: the process set-up, the seed files and small helpers.

    Each target is a libFuzzer program: LLVMFuzzerInitialize calls fuzzing::initialise with the
    target's seed maker, LLVMFuzzerTestOneInput hands the input to one of the product's readers.
    Started with "--seeds=<folder>", a target writes its seeds (real files the product writes) there
    and ends; scripts/fuzz.sh does this before each run. */
namespace fuzzing
{
    /** One seed file: its name in the corpus folder and its bytes. */
    struct Seed
    {
        juce::String name;
        juce::MemoryBlock bytes;
    };

    using Seeds = std::vector<Seed>;

    /** Gives the process a HOME of its own, empty (/tmp/tonedial-fuzz/<program name>-<pid>), JUCE's
        message loop, and a logger that drops the product's diagnostic lines unless TONEDIAL_FUZZ_LOG
        is 1. With "--seeds=<folder>" among the arguments, writes the seeds into that folder and ends
        the process. */
    void initialise (int argc, char** argv, const std::function<Seeds()>& makeSeeds);

    /** The product's processor, made on first use and kept for the whole run: a fresh one per
        input would spend the time building its graph instead of reading. */
    ToneDialProcessor& processor();

    /** Sets a host parameter by its plain value, as a host would. */
    void setParameter (ToneDialProcessor& processor, const juce::String& id, float plainValue);

    /** The processor's state as a host saves it. */
    juce::MemoryBlock hostState (ToneDialProcessor& processor);

    /** Delivers the async calls earlier inputs queued, every 64th call, so the queue stays short. */
    void pumpMessages();

    /** A file under the process's HOME, its folder made. */
    juce::File scratchFile (const juce::String& relativePath);

    /** A decaying noise burst of that shape as the bytes of a WAV file. */
    juce::MemoryBlock makeWav (int channels, int samples, double sampleRate, int bitsPerSample);

    /** The same burst in a format of the framework's (WAV, AIFF, FLAC, Ogg Vorbis). */
    juce::MemoryBlock makeAudio (juce::AudioFormat& format, int channels, int samples, double sampleRate, int bits);

    /** The tests' hostile audio files (tests/support/HostileAudio.h): each a little under 1 MB,
        holding a little audio behind headers that once cost the framework's readers far more than
        their size. Only those of the given extensions ("wav", "aiff", "flac", "ogg"), or all. */
    Seeds hostileAudioSeeds (const juce::StringArray& extensions = {});

    /** The extension a file of these bytes is given where the product opens audio files by their
        name: the format its first bytes announce (".wav" for RIFF and RF64, ".aiff" for FORM, ".flac",
        ".ogg"), else one of those four picked by the size, so that each reader also meets bytes of no
        known kind. */
    juce::String audioExtension (const std::uint8_t* data, std::size_t size);

    /** Writes the bytes to the scratch file <stem><audioExtension>, removing the stem's files of the
        other extensions; the file written. */
    juce::File writeAudioFile (const juce::String& stem, const std::uint8_t* data, std::size_t size);

    /** The first four bytes of the framework's binary block, "VC2!" read little-endian. */
    constexpr juce::uint32 xmlBlockMagic = 0x21324356;

    /** XML text in the framework's binary block (AudioProcessor::copyXmlToBinary's layout): the
        magic, the text's length, the text and a zero byte. */
    juce::MemoryBlock wrapXmlText (const void* text, size_t size);

    /** The text of a document as the product writes it into a binary block. */
    juce::String singleLineText (const juce::XmlElement& element);

    inline juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }
} // namespace fuzzing
