// Audio files from outside on every path that reads them: each crafted hostile file of
// tests/support/HostileAudio (each under 1 MB), one more shaped as a take cut short, and, to compare,
// well-formed files of about 1 MB (and one tiny WAV, the fixed cost of each path), opened and read once
// as the product does it. Named OutsideAudio/<file>/<path>. Paths: a response chosen in the cabinet
// menu (chosen_response), named by an older project (older_project), embedded in a project
// (project_wav) or in a preset of unknown rate (preset_slot); the leftover take kept at start
// (leftover_take_wav) or saved as Ogg Vorbis (leftover_take_ogg); the dummy device's input
// (dummy_input); the length of a finished take after a write failure (finished_take). Responses are
// read by their extension; the other paths take WAV only.
//
// Each iteration runs in a child process of its own: what the path needs (a processor, a handler, a
// device) is made first, then the heap is trimmed, the peak resident size reset (/proc/self/clear_refs)
// and the resident size read (/proc/self/statm); then the one operation runs. Reported: the time (the
// operation's wall time, the mean of the iterations), max_ms (the longest), cpu_ms (the most CPU time
// the process used in it, which a loaded machine does not inflate), peak_MB (the most memory it added:
// getrusage's ru_maxrss after it minus the resident size before), frames (what the path kept; -1 where
// it keeps nothing to count), error_lines (diagnostic lines written) and file_kB. The CPU column is the
// parent's, which only waits.
//
// Run: build/bench/tonedial_bench --benchmark_filter=OutsideAudio
#include "BenchSupport.h"
#include "practice/RecordingFileHandler.h"
#include "practice/RecordingWriter.h"
#include "presets/StateAndPresetManagerWithExternalIR.h"
#include "processor/OutsideAudio.h"
#include "processor/ToneDialProcessor.h"
#include "settings/SettingsManager.h"
#include "standalone/DummyAudioIODevice.h"
#include "support/BareProcessor.h"
#include "support/HostileAudio.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int childTimeoutSeconds = 120;

    struct AudioCase
    {
        std::string label;
        juce::String extension;
        juce::MemoryBlock bytes;
    };

    std::string labelOf (const juce::String& name)
    {
        std::string label;
        for (auto c : name.toStdString())
            if (std::isalnum ((unsigned char)c))
                label += c;
            else if (c == ' ' && !label.empty() && label.back() != '_')
                label += '_';
        return label;
    }

    /** Seeded noise through the format's writer, as many frames as make about targetBytes, but never
        more than 14.5 s so a response path takes it whole (Ogg Vorbis needs two channels for that). */
    juce::MemoryBlock plainFile (juce::AudioFormat& format, size_t targetBytes, int channels = 1, int quality = 0)
    {
        const auto encode = [&] (int frames)
        {
            juce::MemoryBlock block;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
                new juce::MemoryOutputStream (block, false), rate, (unsigned int)channels, 16, {}, quality));
            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (bench_support::makeNoise (channels, frames), 0, frames);
            writer.reset();
            return block;
        };

        constexpr int trial = 48000;
        const auto trialSize = juce::jmax ((size_t)1, encode (trial).getSize());
        const auto frames = (int)juce::jmin (14.5 * rate, (double)trial * (double)targetBytes / (double)trialSize);
        return encode (frames);
    }

    const std::vector<AudioCase>& audioCases()
    {
        static const auto cases = []
        {
            std::vector<AudioCase> all;
            for (auto& hostile : testing_support::hostileAudioFiles())
            {
                // The same chunks before a take the program never closed (its data chunk still empty,
                // the samples behind it): the shape the leftover take's path looks for and mends.
                if (hostile.name == "WAV of empty sampler chunks")
                {
                    auto cutShort = hostile.bytes;
                    const auto sizeAt = cutShort.getSize() - (size_t)hostile.frames * 2 - 4;
                    cutShort.copyFrom ("\0\0\0\0", (int)sizeAt, 4);
                    all.push_back ({ "WAV_cut_short_after_empty_sampler_chunks", "wav", std::move (cutShort) });
                }
                all.push_back ({ labelOf (hostile.name), hostile.extension, std::move (hostile.bytes) });
            }

            constexpr size_t megabyte = 1000 * 1000;
            juce::WavAudioFormat wav;
            juce::AiffAudioFormat aiff;
            juce::FlacAudioFormat flac;
            juce::OggVorbisAudioFormat ogg;
            all.push_back ({ "plain_WAV_1MB", "wav", plainFile (wav, megabyte) });
            all.push_back ({ "plain_AIFF_1MB", "aiff", plainFile (aiff, megabyte) });
            all.push_back ({ "plain_FLAC_1MB", "flac", plainFile (flac, megabyte) });
            all.push_back (
                { "plain_Ogg_Vorbis_1MB", "ogg", plainFile (ogg, megabyte, 2, ogg.getQualityOptions().size() - 1) });
            all.push_back ({ "plain_WAV_of_4800_frames", "wav", testing_support::plainWav (4800) });
            return all;
        }();
        return cases;
    }

    //==============================================================================
    /** Counts the diagnostic lines of a failure and writes nothing. */
    struct CountingLogger : juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            if (message.startsWith ("Error") || message.containsIgnoreCase ("cannot")
                || message.containsIgnoreCase ("refused") || message.containsIgnoreCase ("no usable"))
                ++errorLines;
        }

        int errorLines = 0;
    };

    /** What a path made ready in the child: the one operation to measure, and what it kept after. */
    struct Prepared
    {
        std::function<void()> run;
        std::function<juce::int64()> framesKept = [] { return (juce::int64)-1; };
    };

    using Preparation = Prepared (*) (const juce::File& file);

    juce::MemoryBlock olderProjectNaming (const juce::File& file)
    {
        juce::XmlElement old ("MYPLUGINSETTINGS");
        old.setAttribute ("cabIrValue", 2);
        old.setAttribute ("customIrPath", file.getFullPathName());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (old, block);
        return block;
    }

    Prepared chosenResponse (const juce::File& file)
    {
        auto processor = std::make_shared<ToneDialProcessor>();
        return { [processor, file] { processor->setCustomIRPath (file.getFullPathName()); },
                 [processor] { return (juce::int64)processor->customIrBuffer.getNumSamples(); } };
    }

    Prepared olderProject (const juce::File& file)
    {
        auto processor = std::make_shared<ToneDialProcessor>();
        auto state = std::make_shared<juce::MemoryBlock> (olderProjectNaming (file));
        return { [processor, state] { processor->setStateInformation (state->getData(), (int)state->getSize()); },
                 [processor] { return (juce::int64)processor->customIrBuffer.getNumSamples(); } };
    }

    Prepared projectWav (const juce::File& file)
    {
        // A project the product saved with a response of its own, its audio replaced by the file.
        auto processor = std::make_shared<ToneDialProcessor>();
        const auto small = file.getSiblingFile ("saved-response.wav");
        small.replaceWithData (testing_support::plainWav (2000).getData(), testing_support::plainWav (2000).getSize());
        processor->setCustomIRPath (small.getFullPathName());
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        auto document = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        document->setAttribute ("customIrWavData", bytes.toBase64Encoding());
        auto state = std::make_shared<juce::MemoryBlock>();
        juce::AudioProcessor::copyXmlToBinary (*document, *state);

        processor = std::make_shared<ToneDialProcessor>();
        return { [processor, state] { processor->setStateInformation (state->getData(), (int)state->getSize()); },
                 [processor] { return (juce::int64)processor->customIrBuffer.getNumSamples(); } };
    }

    struct PresetSlot
    {
        struct Manager : hv::StateAndPresetManagerWithExternalIR
        {
            using StateAndPresetManagerWithExternalIR::StateAndPresetManagerWithExternalIR;
            bool loadBuiltInPreset (const juce::String&) override { return false; }
        };

        static juce::AudioProcessorValueTreeState::ParameterLayout layout()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout parameters;
            parameters.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID { "Amp-Gain", 1 }, "Gain", 0.0f, 10.0f, 5.0f));
            return parameters;
        }

        testing_support::BareProcessor processor;
        juce::UndoManager undoManager;
        juce::AudioProcessorValueTreeState parameters { processor, nullptr, "PARAMETERS", layout() };
        Manager manager { parameters, undoManager, juce::ValueTree ("GuiState") };
        std::unique_ptr<juce::XmlElement> state = std::make_unique<juce::XmlElement> ("STATE");
        hv::ImpulseResponseSlotTable table;
        juce::AudioBuffer<float> audio;
    };

    Prepared presetSlot (const juce::File& file)
    {
        // No rate stored: the slot takes the file's own, which opens the file once more.
        auto slot = std::make_shared<PresetSlot>();
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        slot->state->setAttribute (hv::StateAndPresetManagerWithExternalIR::nameAttribute (0), "Room");
        slot->state->setAttribute (hv::StateAndPresetManagerWithExternalIR::directoryAttribute (0), "/irs");
        slot->state->setAttribute (hv::StateAndPresetManagerWithExternalIR::bufferAttribute (0),
                                   bytes.toBase64Encoding());
        return { [slot] { slot->manager.readImpulseResponseSlot (slot->state, slot->table, 0, slot->audio); },
                 [slot] { return (juce::int64)slot->audio.getNumSamples(); } };
    }

    /** A handler as the next start makes it, with the file left in the temporary take and an empty
        recordings folder. */
    std::shared_ptr<RecordingFileHandler> leftoverTake (const juce::File& file, bool ogg)
    {
        auto& settings = *hv::SettingsManager::getInstance();
        const auto folder = file.getSiblingFile ("recordings");
        folder.deleteRecursively();
        folder.createDirectory();
        settings.setString ("rec-folder-dir", folder.getFullPathName());
        settings.setBool ("rec-ogg-format", ogg);

        auto handler = std::make_shared<RecordingFileHandler>();
        handler->getTempFile().getParentDirectory().createDirectory();
        file.copyFileTo (handler->getTempFile());
        return handler;
    }

    juce::int64 framesOfWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        const auto opened = hv::OutsideAudio::open (file.createInputStream(), wav, "The saved take");
        return opened.reader != nullptr ? hv::OutsideAudio::framesHeld (*opened.reader, file.getSize()) : 0;
    }

    Prepared leftoverTakeWav (const juce::File& file)
    {
        auto handler = leftoverTake (file, false);
        auto kept = std::make_shared<juce::File>();
        return { [handler, kept]
                 {
                     if (handler->hasLeftoverTake())
                         if (const auto result = handler->recoverLeftoverTake(); result && result->saved)
                             *kept = result->file;
                 },
                 [kept] { return kept->existsAsFile() ? framesOfWav (*kept) : (juce::int64)0; } };
    }

    Prepared leftoverTakeOgg (const juce::File& file)
    {
        auto handler = leftoverTake (file, true);
        auto kept = std::make_shared<juce::File>();
        return { [handler, kept]
                 {
                     if (handler->hasLeftoverTake())
                         if (const auto result = handler->saveRecording ("take"); result.saved)
                             *kept = result.file;
                 },
                 [kept]
                 {
                     juce::OggVorbisAudioFormat ogg;
                     std::unique_ptr<juce::AudioFormatReader> reader (
                         kept->existsAsFile() ? ogg.createReaderFor (kept->createInputStream().release(), true)
                                              : nullptr);
                     return reader != nullptr ? reader->lengthInSamples : (juce::int64)0;
                 } };
    }

    Prepared dummyInput (const juce::File& file)
    {
        hv::DummyAudioOptions options;
        options.inputFile = file;
        auto device = std::make_shared<hv::DummyAudioIODevice> ("Dummy", "Dummy", "Dummy", options);
        return { [device] { device->open (3, 3, rate, 256); } };
    }

    Prepared finishedTake (const juce::File& file)
    {
        // What RecordingWriter::finishTake reads of a take whose writing failed.
        auto kept = std::make_shared<juce::int64> (0);
        return { [file, kept] { *kept = RecordingWriter::framesKept (file); }, [kept] { return *kept; } };
    }

    struct Path
    {
        const char* label;
        Preparation prepare;
        bool wavOnly;
    };

    const Path paths[] = {
        { "chosen_response", chosenResponse, false },
        { "older_project", olderProject, false },
        { "project_wav", projectWav, true },
        { "preset_slot", presetSlot, true },
        { "leftover_take_wav", leftoverTakeWav, true },
        { "leftover_take_ogg", leftoverTakeOgg, true },
        { "dummy_input", dummyInput, true },
        { "finished_take", finishedTake, true },
    };

    //==============================================================================
    struct Measured
    {
        double wallMs = 0.0, cpuMs = 0.0, peakMB = 0.0;
        juce::int64 frames = -1;
        int errorLines = 0;
        bool peakReset = false;
    };

    double nowMs (clockid_t clock)
    {
        timespec t {};
        clock_gettime (clock, &t);
        return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1.0e6;
    }

    double residentMB()
    {
        long pages = 0, resident = 0;
        if (auto* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose (statm);
        }
        return (double)resident * (double)::sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
    }

    /** Sets the peak resident size to the resident size now; false where the system does not allow it. */
    bool resetPeak()
    {
        auto* clearRefs = std::fopen ("/proc/self/clear_refs", "w");
        if (clearRefs == nullptr)
            return false;
        const auto written = std::fputs ("5", clearRefs) >= 0;
        return std::fclose (clearRefs) == 0 && written;
    }

    /** In the child: prepares, measures the one operation and writes what it measured to fd. */
    [[noreturn]] void measureInChild (const Path& path, const juce::File& file, int fd)
    {
        CountingLogger logger;
        juce::Logger::setCurrentLogger (&logger);
        hv::SettingsManager::resetForTests();

        auto prepared = path.prepare (file);
        logger.errorLines = 0;

        Measured measured;
        ::malloc_trim (0);
        measured.peakReset = resetPeak();
        const auto before = residentMB();
        const auto cpuStart = nowMs (CLOCK_PROCESS_CPUTIME_ID);
        const auto wallStart = nowMs (CLOCK_MONOTONIC);

        prepared.run();

        measured.wallMs = nowMs (CLOCK_MONOTONIC) - wallStart;
        measured.cpuMs = nowMs (CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        rusage usage {};
        ::getrusage (RUSAGE_SELF, &usage);
        measured.peakMB = (double)usage.ru_maxrss / 1024.0 - before;
        measured.errorLines = logger.errorLines;
        measured.frames = prepared.framesKept();

        const auto written = ::write (fd, &measured, sizeof (measured));

        // The message queue's wake-up socket is the parent's too, and nobody else reads what the
        // child's messages wrote to it: left there, they fill it over a few hundred children, and a
        // child then blocks posting a message.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        ::_exit (written == (ssize_t)sizeof (measured) ? 0 : 1);
    }

    /** Runs the measurement in a child; an empty string on success, else what went wrong. */
    std::string measure (const Path& path, const juce::File& file, Measured& measured)
    {
        int fds[2];
        if (::pipe (fds) != 0)
            return "no pipe";

        const auto child = ::fork();
        if (child < 0)
            return "no fork";
        if (child == 0)
        {
            ::close (fds[0]);
            measureInChild (path, file, fds[1]);
        }
        ::close (fds[1]);

        pollfd waiting { fds[0], POLLIN, 0 };
        const auto ready = ::poll (&waiting, 1, childTimeoutSeconds * 1000);
        const auto got = ready > 0 ? ::read (fds[0], &measured, sizeof (measured)) : 0;
        ::close (fds[0]);
        if (ready <= 0)
            ::kill (child, SIGKILL);

        int status = 0;
        ::waitpid (child, &status, 0);
        if (ready <= 0)
            return "did not finish within " + std::to_string (childTimeoutSeconds) + " s";
        if (WIFSIGNALED (status))
            return "the child ended by signal " + std::to_string (WTERMSIG (status));
        if (got != (ssize_t)sizeof (measured))
            return "the child reported nothing (exit status " + std::to_string (WEXITSTATUS (status)) + ")";
        return {};
    }

    void openAndRead (benchmark::State& state, const AudioCase& audio, const Path& path)
    {
        // A HOME of its own for the product's folders and settings; the real one stays untouched.
        const auto previousHome = juce::String (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "");
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("tonedial-bench-outside-audio", {}, false);
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        const auto file = home.getChildFile ("outside." + audio.extension);
        file.replaceWithData (audio.bytes.getData(), audio.bytes.getSize());

        Measured most;
        bool failed = false;
        for (auto _ : state)
        {
            Measured measured;
            if (const auto failure = measure (path, file, measured); !failure.empty())
            {
                state.SkipWithError (failure.c_str());
                failed = true;
                break;
            }
            state.SetIterationTime (measured.wallMs / 1000.0);
            most.wallMs = juce::jmax (most.wallMs, measured.wallMs);
            most.cpuMs = juce::jmax (most.cpuMs, measured.cpuMs);
            most.peakMB = juce::jmax (most.peakMB, measured.peakMB);
            most.frames = measured.frames;
            most.errorLines = measured.errorLines;
            most.peakReset = measured.peakReset;
        }

        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
        if (failed)
            return;

        state.counters["max_ms"] = most.wallMs;
        state.counters["cpu_ms"] = most.cpuMs;
        state.counters["peak_MB"] = most.peakMB;
        state.counters["frames"] = (double)most.frames;
        state.counters["error_lines"] = most.errorLines;
        state.counters["file_kB"] = (double)audio.bytes.getSize() / 1000.0;
        if (!most.peakReset)
            state.SetLabel ("peak not reset: includes the set-up");
    }

    [[maybe_unused]] const bool registered = []
    {
        for (const auto& audio : audioCases())
            for (const auto& path : paths)
                if (!path.wavOnly || audio.extension == "wav")
                    benchmark::RegisterBenchmark (("OutsideAudio/" + audio.label + "/" + path.label).c_str(),
                                                  [&audio, &path] (benchmark::State& state)
                                                  { openAndRead (state, audio, path); })
                        ->UseManualTime()
                        ->Iterations (5)
                        ->Unit (benchmark::kMillisecond);
        return true;
    }();
} // namespace
