/*
 * Sets up a fuzzing process and makes the inputs its targets start from. Initialisation moves HOME
 * first, then starts JUCE, and only then calls the target's seed maker, because the processor and
 * the scratch files a seed maker uses look up their folders through HOME. A seeding run ends
 * inside that call; a fuzzing run returns from it and goes on to feed inputs to the one shared
 * processor. The remaining helpers build audio and state blocks in memory or put input bytes on
 * disk under the name a reader expects.
 */
#include "FuzzSupport.h"

#include "processor/ToneDialProcessor.h"
#include "support/HostileAudio.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace fuzzing
{
    namespace
    {
        struct SilentLogger : juce::Logger
        {
            void logMessage (const juce::String&) override {}
        };

        // Returns what follows the first argument that begins with name, so "--seeds=corpus" gives
        // "corpus". The result is empty both when no argument matches and when nothing follows the
        // prefix. The search starts at 1 to pass over the program name.
        juce::String argumentValue (int argc, char** argv, const juce::String& name)
        {
            for (int i = 1; i < argc; ++i)
                if (juce::String (argv[i]).startsWith (name))
                    return juce::String (argv[i]).substring (name.length());
            return {};
        }

        // A seed replaces any file already under its name. One failed write ends the process with
        // status 1, so a caller can tell a partial seed folder from a full one.
        void writeSeeds (const juce::File& folder, const Seeds& seeds)
        {
            folder.createDirectory();
            for (const auto& seed : seeds)
            {
                const auto file = folder.getChildFile ("seed-" + seed.name);
                if (!file.replaceWithData (seed.bytes.getData(), seed.bytes.getSize()))
                {
                    std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
                    std::exit (1);
                }
            }
            std::printf ("%d seeds in %s\n", (int)seeds.size(), folder.getFullPathName().toRawUTF8());
        }
    } // namespace

    void initialise (int argc, char** argv, const std::function<Seeds()>& makeSeeds)
    {
        // Everything JUCE derives from HOME (settings, presets, documents) lands in a folder of this
        // process's own, so a run never touches the user's files and two runs never share one, even
        // of the same target from two checkouts; removed when the process ends normally.
        const auto program = juce::File::createFileWithoutCheckingPath (argv[0]).getFileName();
        // Static so that the exit handler below, a lambda without captures, can still use it after
        // this function has returned.
        static const auto home =
            juce::File ("/tmp/tonedial-fuzz").getChildFile (program + "-" + juce::String ((int)::getpid()));
        // Process ids are reused, so a run that was killed may have left a folder of this very
        // name.
        home.deleteRecursively();
        home.createDirectory();
        std::atexit ([] { home.deleteRecursively(); });
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_DATA_HOME");
        ::unsetenv ("XDG_DOCUMENTS_DIR");
        ::setenv ("XDG_DATA_DIRS", home.getChildFile ("system-share").getFullPathName().toRawUTF8(), 1);

        // Held until the process ends: libFuzzer leaves through exit().
        static auto* juceRunning = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (juceRunning);

        // Any value but exactly "1", unset included, silences the log.
        if (juce::SystemStats::getEnvironmentVariable ("TONEDIAL_FUZZ_LOG", {}) != "1")
            juce::Logger::setCurrentLogger (new SilentLogger());

        const auto seedFolder = argumentValue (argc, argv, "--seeds=");
        if (seedFolder.isNotEmpty())
        {
            // A relative folder is resolved against the directory the program was started in, not
            // against the new HOME.
            writeSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (seedFolder), makeSeeds());
            // _Exit runs no exit handlers and flushes no streams, so the output and the folder are
            // dealt with by hand first.
            std::fflush (stdout);
            home.deleteRecursively();
            std::_Exit (0);
        }
    }

    ToneDialProcessor& processor()
    {
        // Never deleted: libFuzzer leaves through exit(), after which nothing should run its destructor.
        static auto* product = new ToneDialProcessor();
        return *product;
    }

    // The plain value is mapped to the parameter's 0 to 1 range before it is set. An unknown id is
    // only reported, and the run goes on.
    void setParameter (ToneDialProcessor& p, const juce::String& id, float plainValue)
    {
        if (auto* parameter = p.parameters.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        else
            std::fprintf (stderr, "no parameter %s\n", id.toRawUTF8());
    }

    juce::MemoryBlock hostState (ToneDialProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    void pumpMessages()
    {
        static int calls = 0;
        // Calls 1 to 63 return at once; the 64th runs the message loop for a millisecond.
        if (++calls % 64 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // Makes the parent folder but not the file itself.
    juce::File scratchFile (const juce::String& relativePath)
    {
        const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        return file;
    }

    juce::MemoryBlock makeWav (int channels, int samples, double sampleRate, int bitsPerSample)
    {
        juce::WavAudioFormat format;
        return makeAudio (format, channels, samples, sampleRate, bitsPerSample);
    }

    juce::MemoryBlock makeAudio (juce::AudioFormat& format, int channels, int samples, double sampleRate, int bits)
    {
        juce::AudioBuffer<float> audio (channels, samples);
        // Seeded with the length, so the same shape gives the same samples on each run. The
        // envelope falls from 1 to about exp(-8), or 0.0003, at the end.
        juce::Random random (samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                audio.setSample (
                    c, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-8.0f * (float)i / (float)samples));

        // The inner scope destroys the writer before bytes is returned: that completes the header
        // and trims the block to what was written.
        juce::MemoryBlock bytes;
        {
            // A writer that is created owns the stream; when creation fails, the stream is still
            // ours to delete.
            auto* stream = new juce::MemoryOutputStream (bytes, false);
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format.createWriterFor (stream, sampleRate, (unsigned int)channels, bits, {}, 0));
            if (writer == nullptr)
            {
                delete stream;
                std::fprintf (stderr, "no %s writer for that shape\n", format.getFormatName().toRawUTF8());
                return {};
            }
            writer->writeFromAudioSampleBuffer (audio, 0, samples);
        }
        return bytes;
    }

    Seeds hostileAudioSeeds (const juce::StringArray& extensions)
    {
        Seeds seeds;
        for (auto& file : testing_support::hostileAudioFiles())
        {
            // These extensions carry no dot, unlike those audioExtension returns.
            if (!extensions.isEmpty() && !extensions.contains (file.extension))
                continue;

            // "WAV labels claiming 4 GB each" is kept as "hostile-wav-labels-claiming-4-gb-each.wav".
            juce::String name;
            for (const auto c : file.name.toLowerCase())
                name << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : "-");
            // One pass can leave a pair behind: "---" becomes "--", then "-".
            while (name.contains ("--"))
                name = name.replace ("--", "-");
            seeds.push_back ({ "hostile-" + name + "." + file.extension, std::move (file.bytes) });
        }
        return seeds;
    }

    namespace
    {
        // The order decides which extension unrecognised bytes get.
        const juce::StringArray audioExtensions { ".wav", ".aiff", ".flac", ".ogg" };
    } // namespace

    juce::String audioExtension (const std::uint8_t* data, std::size_t size)
    {
        const auto startsWith = [&] (const char* magic) { return size >= 4 && std::memcmp (data, magic, 4) == 0; };

        if (startsWith ("RIFF") || startsWith ("RF64"))
            return ".wav";
        if (startsWith ("FORM"))
            return ".aiff";
        if (startsWith ("fLaC"))
            return ".flac";
        if (startsWith ("OggS"))
            return ".ogg";
        // Depends on the size alone, so an input gets the same extension when replayed: 10 bytes
        // give 10 % 4 = 2, ".flac", and an empty input gives ".wav".
        return audioExtensions[(int)(size % (std::size_t)audioExtensions.size())];
    }

    // At most one file of the stem remains, so no reader can meet an earlier input's bytes under
    // another extension. For an empty input, replaceWithData leaves no file at the returned path.
    juce::File writeAudioFile (const juce::String& stem, const std::uint8_t* data, std::size_t size)
    {
        const auto extension = audioExtension (data, size);
        for (const auto& other : audioExtensions)
            if (other != extension)
                scratchFile (stem + other).deleteFile();

        const auto file = scratchFile (stem + extension);
        file.replaceWithData (data, size);
        return file;
    }

    // The stored length leaves out the closing zero byte, so 100 bytes of text make a block of 4 +
    // 4 + 100 + 1 = 109. writeInt stores both numbers little-endian.
    juce::MemoryBlock wrapXmlText (const void* text, size_t size)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int)xmlBlockMagic);
        out.writeInt ((int)size);
        out.write (text, size);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::String singleLineText (const juce::XmlElement& element)
    {
        return element.toString (juce::XmlElement::TextFormat().singleLine());
    }
} // namespace fuzzing
