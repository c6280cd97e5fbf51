// The standalone application's take holds what the player hears minus the metronome: the clicks
// reach the output but never the take.
#include "TakeFiles.h"
#include "practice/RecordingFileHandler.h"
#include "processor/ProcessorTestHelpers.h"
#include "processor/ToneDialProcessor.h"
#include "resources/BinaryData.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Sets the wrapper type that the next constructed processor picks up, and puts it back to
    // undefined at the end of the scope so later tests are not affected. It has to be declared
    // before the processor it is meant for.
    struct WrapperTypeScope
    {
        explicit WrapperTypeScope (juce::AudioProcessor::WrapperType type)
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        }
        ~WrapperTypeScope()
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        }
    };

    // Decodes the first channel of a WAV file held in memory, or returns an empty vector if it
    // cannot be read. The stream refers to data without copying it, and the reader deletes the
    // stream; the true argument also has it deleted when no reader can be made.
    std::vector<float> decodeWav (const void* data, int size)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (data, (size_t)size, false), true));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> buffer (1, (int)reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
    }

    /** The normalised cross-correlation of the sound's attack with the signal at every lag: near 1
        where the signal carries the sound, near 0 where it does not. */
    std::vector<double> correlationByLag (const std::vector<float>& signal, const std::vector<float>& sound)
    {
        // The first 2048 samples at most stand for the sound, which bounds the work done at every
        // lag.
        const auto length = juce::jmin<size_t> (sound.size(), 2048);
        std::vector<double> result;
        // Also guards the unsigned subtraction below, which would wrap round for a signal shorter
        // than the sound.
        if (length == 0 || signal.size() < length)
            return result;
        // One entry for each position where the whole window fits: 88200 samples and a window of
        // 2048 give 86153 lags.
        result.resize (signal.size() - length + 1, 0.0);

        double soundEnergy = 0, windowEnergy = 0;
        for (size_t i = 0; i < length; ++i)
        {
            soundEnergy += (double)sound[i] * sound[i];
            windowEnergy += (double)signal[i] * signal[i];
        }

        for (size_t lag = 0; lag < result.size(); ++lag)
        {
            if (lag > 0)
            {
                // The window's energy slides along instead of being summed afresh: for a window of
                // 3 over {1, 2, 3, 4} it goes from 14 to 14 - 1 + 16 = 29. This has to happen
                // before the quiet-window test below, or skipped lags would leave the sum wrong.
                // The clamp catches rounding that would take it below zero.
                const double leaving = signal[lag - 1], entering = signal[lag + length - 1];
                windowEnergy = juce::jmax (0.0, windowEnergy - leaving * leaving + entering * entering);
            }
            // Near-silent windows keep their 0, as dividing by almost no energy would turn
            // rounding noise into a correlation.
            if (windowEnergy < 1.0e-9 || soundEnergy <= 0)
                continue;
            double dot = 0;
            for (size_t i = 0; i < length; ++i)
                dot += (double)signal[lag + i] * sound[i];
            result[lag] = dot / std::sqrt (windowEnergy * soundEnergy);
        }
        return result;
    }

    /** The lags where the correlation peaks above the threshold, at least minGap apart. */
    std::vector<size_t> peaks (const std::vector<double>& correlation, double threshold, size_t minGap)
    {
        std::vector<size_t> found;
        for (size_t lag = 0; lag < correlation.size(); ++lag)
        {
            if (correlation[lag] < threshold)
                continue;
            // Within minGap of the last peak, the higher lag replaces it, so a cluster yields one
            // entry. With threshold 0.8 and minGap 100, values of 0.85 at lag 10, 0.95 at 12 and
            // 0.9 at 200 give the peaks 12 and 200.
            if (!found.empty() && lag - found.back() < minGap)
            {
                if (correlation[lag] > correlation[found.back()])
                    found.back() = lag;
                continue;
            }
            found.push_back (lag);
        }
        return found;
    }

    // The highest correlation within radius of the lag, cut off at both ends of the data: lag 10
    // with radius 64 searches 0 to 74. The comparison before the subtraction stops the unsigned
    // value from wrapping. Starting from 0 means negative correlations count as none.
    double largestNear (const std::vector<double>& correlation, size_t lag, size_t radius)
    {
        double best = 0;
        for (auto i = lag > radius ? lag - radius : 0; i <= lag + radius && i < correlation.size(); ++i)
            best = juce::jmax (best, correlation[i]);
        return best;
    }

    // Creates the folder on first use, so callers can write to the returned file at once.
    juce::File artefactFile (const juce::String& name)
    {
        const auto folder = juce::File (TONEDIAL_BINARY_DIR).getChildFile ("test-artefacts");
        folder.createDirectory();
        return folder.getChildFile (name);
    }

    /** The output's first channel beside the take, for a person to listen to. */
    void keepOutput (const std::vector<float>& samples, double rate, const juce::String& name)
    {
        const auto file = artefactFile (name);
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 16, {}, 0));
        if (writer == nullptr)
            return;
        // The writer has owned the stream since its creation succeeded; on the early return above,
        // stream still deletes it.
        stream.release();
        const float* channel = samples.data();
        writer->writeFromFloatArrays (&channel, 1, (int)samples.size());
    }
} // namespace

// Runs two seconds through a standalone processor while recording, then checks the clicks in two
// ways: by searching output and take for the click sounds at the same lags, and by subtracting the
// take from the output and counting what remains.
TEST (TakeWithMetronome, TheOutputCarriesTheClicksAndTheTakeDoesNot)
{
    constexpr double rate = 44100.0; // the click sounds' own rate: no resampling blurs them
    constexpr int blockSize = 512;
    constexpr int length = 2 * 44100;

    WrapperTypeScope standalone (juce::AudioProcessor::wrapperType_Standalone);
    ToneDialProcessor processor;
    testing_support::bypassTheSoundingModules (processor);
    processor.prepareToPlay (rate, blockSize);

    // A quiet guitar under the metronome, so the take is not trivially silent.
    auto input = testing_support::pluckedPhrase (rate, 2, length);
    // Normalised correlation falls as other sound fills the window, so a loud guitar could hide
    // clicks from the 0.8 threshold below.
    input.applyGain (0.1f);

    processor.metronome.setBpm (120);
    processor.metronome.start();
    RecordingFileHandler handler;
    handler.setWriter (&processor.recorder);
    // No block is processed between this start and the loop, nor between the loop and the stop, so
    // take and output cover the same samples.
    ASSERT_TRUE (handler.startRecording()) << handler.getStartFailureMessage();

    std::vector<float> output;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += blockSize)
    {
        // 88200 samples make 172 full blocks and a last one of 136.
        const auto n = juce::jmin (blockSize, length - start);
        block.setSize (2, n, false, false, true);
        // processBlock works in place, so the input is copied and the block then holds the output.
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);
        processor.processBlock (block, midi);
        output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
    }
    EXPECT_EQ (handler.stopRecording(), 0);
    processor.metronome.stop();

    const auto take = take_files::parseWav (handler.getTempFile());
    ASSERT_TRUE (take.valid);
    // Equal length lets one index mean the same moment in both signals, which the lag comparison
    // and the subtraction below rely on.
    ASSERT_EQ (take.samples.size(), output.size());
    handler.getTempFile().copyFileTo (artefactFile ("take_without_click.wav"));
    keepOutput (output, rate, "output_with_click.wav");

    const auto click = decodeWav (BinaryData::Metronome1_click_wav, BinaryData::Metronome1_click_wavSize);
    const auto accent = decodeWav (BinaryData::Metronome1_accent_wav, BinaryData::Metronome1_accent_wavSize);
    ASSERT_FALSE (click.empty());
    ASSERT_FALSE (accent.empty());

    // Four beats at 120 bpm in two seconds, each with its click or accent in the output; at the
    // same places the take holds only the guitar.
    size_t clicksFound = 0;
    for (const auto* sound : { &click, &accent })
    {
        const auto inOutput = correlationByLag (output, *sound);
        const auto inTake = correlationByLag (take.samples, *sound);
        // A quarter of a second is 11025 samples, half the 22050 between beats at 120 bpm:
        // neighbouring beats stay separate, and one beat's ringing is not counted twice.
        for (auto lag : peaks (inOutput, 0.8, (size_t)(0.25 * rate)))
        {
            ++clicksFound;
            EXPECT_LT (largestNear (inTake, lag, 64), 0.2) << "at " << lag;
        }
    }
    // Without a minimum, an output with no clicks at all would pass, since the loop body above
    // would never run.
    EXPECT_GE (clicksFound, 3u);

    // The take is the output without the clicks.
    std::vector<float> difference (output.size());
    // The guitar cancels out here, leaving the clicks and small rounding differences, which is why
    // the threshold below can be as strict as 0.95.
    for (size_t i = 0; i < output.size(); ++i)
        difference[i] = output[i] - take.samples[i];
    size_t clicksInDifference = 0;
    for (const auto* sound : { &click, &accent })
        clicksInDifference += peaks (correlationByLag (difference, *sound), 0.95, (size_t)(0.25 * rate)).size();
    // Fewer clicks here than in the output would mean that some were also in the take and
    // cancelled out.
    EXPECT_EQ (clicksInDifference, clicksFound);
}
