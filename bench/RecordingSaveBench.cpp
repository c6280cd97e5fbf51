// The message thread while the save window writes a 10-minute take as Ogg Vorbis: the longest time it
// is held at once, as the longest gap between the ticks of a 1 ms timer (longest_stall_ms), and the
// longest piece of work it ran (longest_work_ms: its own CPU time between two ticks, which a loaded
// machine does not inflate). The idle_ counters are the same loop, for as long, without a save. The product's
// editor (off screen) and its own timers run as they would.
#include "editor/ToneDialEditor.h"
#include "identifiers/CoreIdentifiers.h"
#include "processor/ToneDialProcessor.h"
#include "settings/SettingsManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace
{
    constexpr double takeRate = 48000.0;
    constexpr double takeSeconds = 600.0;

    /** A fresh HOME for the product's folders and settings while alive; the real ones stay untouched. */
    struct ScratchHome
    {
        ScratchHome()
        {
            if (const auto* home = std::getenv ("HOME"))
                previous = home;
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("tonedial-bench-home", {}, false);
            folder.createDirectory();
            ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
            hv::SettingsManager::resetForTests();
        }

        ~ScratchHome()
        {
            hv::SettingsManager::resetForTests();
            ::setenv ("HOME", previous.toRawUTF8(), 1);
            folder.deleteRecursively();
        }

        juce::String previous;
        juce::File folder;
    };

    /** CPU time the calling thread has used, in milliseconds. */
    double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1.0e6;
    }

    /** Ticks every millisecond on the message thread. The longest wall-clock gap between two ticks is
        how long the thread was unavailable at most, whatever held it (a busy machine included); the
        most CPU time the thread itself used between two ticks is the longest piece of work it ran. */
    struct GapTimer : juce::Timer
    {
        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            const auto cpu = threadCpuMs();
            if (last > 0.0)
            {
                longestGap = juce::jmax (longestGap, now - last);
                longestWork = juce::jmax (longestWork, cpu - lastCpu);
            }
            last = now;
            lastCpu = cpu;
        }

        double last = 0.0, lastCpu = 0.0;
        double longestGap = 0.0, longestWork = 0.0;
    };

    /** Ten minutes of a mono 16-bit take, as the recorder leaves it. */
    bool writeTake (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        auto out = std::make_unique<juce::FileOutputStream> (file);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), takeRate, 1, 16, {}, 0));
        if (writer == nullptr)
            return false;
        out.release();

        const auto total = (juce::int64) (takeSeconds * takeRate);
        juce::AudioBuffer<float> block (1, 48000);
        juce::Random random (7);
        for (juce::int64 start = 0; start < total; start += block.getNumSamples())
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (
                    0, i, 0.3f * (float)std::sin (0.0576 * (double)(start + i)) + 0.05f * (random.nextFloat() - 0.5f));
            if (!writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()))
                return false;
        }
        return true;
    }

    void oggSaveMessageThreadStall (benchmark::State& state)
    {
        ScratchHome home;
        auto& settings = *hv::SettingsManager::getInstance();
        settings.setBool (hv::ids::recOggFormat, true);
        const auto recordings = home.folder.getChildFile ("recordings");
        settings.setString (hv::ids::recFolderDir, recordings.getFullPathName());

        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        ToneDialProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor.prepareToPlay (takeRate, 512);

        auto editor = std::make_unique<ToneDialEditor> (processor);
        editor->setSize (1200, (int)(1200.0f * editor->aspectRatio));
        auto& window = editor->recordingPopupWindow;
        auto& handler = editor->recordingFileHandler;
        if (!writeTake (handler.getTempFile()))
        {
            state.SkipWithError ("the take could not be written");
            return;
        }

        // Past the editor's start-up (first timer ticks, fades, image rescaling), which is not the save's.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (3000);

        GapTimer saving;
        double savingMs = 0.0;
        for (auto _ : state)
        {
            // The save window as the stop button leaves it, then "Save".
            window.setVisible (true);
            window.onWindowOpen();

            const auto started = juce::Time::getMillisecondCounterHiRes();
            saving.last = 0.0;
            saving.startTimer (1);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

            const auto clicked = juce::Time::getMillisecondCounterHiRes();
            window.saveRecordingClicked ("bench take");
            saving.longestGap = juce::jmax (saving.longestGap, juce::Time::getMillisecondCounterHiRes() - clicked);

            while (handler.isSaving())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            saving.stopTimer();
            savingMs += juce::Time::getMillisecondCounterHiRes() - started;

            if (!recordings.getChildFile ("bench take.ogg").existsAsFile() || window.isVisible())
            {
                state.SkipWithError ("the take was not saved");
                break;
            }
            recordings.deleteRecursively();
        }

        // The same loop for as long without a save: what the machine and the editor's own timers cost.
        GapTimer idle;
        idle.startTimer (1);
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int)savingMs);
        idle.stopTimer();

        state.counters["longest_stall_ms"] = saving.longestGap;
        state.counters["longest_work_ms"] = saving.longestWork;
        state.counters["idle_longest_stall_ms"] = idle.longestGap;
        state.counters["idle_longest_work_ms"] = idle.longestWork;
    }
} // namespace

BENCHMARK (oggSaveMessageThreadStall)->Iterations (2)->Unit (benchmark::kSecond)->UseRealTime();
