/*
 * Produces the signals and WAV files the recording tests work on, and measures how alike two
 * signals are. Both file builders create a mono 16-bit WAV writer and pass it to the shared
 * writeSine, so a complete take and a cut-short one carry the same audio and differ in their
 * headers. The cut-short take is written under a temporary sibling name and copied to its final
 * name while the writer is still open. Both builders return false as soon as opening, creating or
 * writing fails.
 */
#include "TakeFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>
#include <thread>

namespace take_files
{
    juce::AudioBuffer<float> sineLeftNoiseRight (double sampleRate, int numSamples)
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        // The fixed seed gives the same noise on every run, so correlation thresholds in tests
        // stay repeatable.
        juce::Random random (2024);
        for (int i = 0; i < numSamples; ++i)
        {
            audio.setSample (
                0, i, 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / sampleRate));
            // nextFloat gives values from 0 up to but not including 1, so the shift centres the
            // noise on zero.
            audio.setSample (1, i, random.nextFloat() - 0.5f);
        }
        return audio;
    }

    void writeFromRenderThread (RecordingWriter& writer,
                                const juce::AudioBuffer<float>& audio,
                                int blockSize,
                                int blockPauseMs)
    {
        // Capturing by reference is sound because the join below keeps writer and audio alive
        // until the thread has ended.
        std::thread render (
            [&]
            {
                const float* channels[2] {};
                for (int start = 0; start < audio.getNumSamples(); start += blockSize)
                {
                    // The last block may be short: 1000 samples in blocks of 512 go out as 512 and
                    // 488.
                    const auto n = juce::jmin (blockSize, audio.getNumSamples() - start);
                    for (int ch = 0; ch < audio.getNumChannels() && ch < 2; ++ch)
                        channels[ch] = audio.getReadPointer (ch, start);
                    // Asked again for every block, so blocks that fall outside a recording are
                    // dropped while the pacing goes on.
                    if (writer.isRecording())
                        writer.write (channels, n);
                    if (blockPauseMs > 0)
                        std::this_thread::sleep_for (std::chrono::milliseconds (blockPauseMs));
                }
            });
        render.join();
    }

    namespace
    {
        /** Writes the 220 Hz sine of the test takes through the writer. */
        bool writeSine (juce::AudioFormatWriter& writer, double sampleRate, juce::int64 numSamples)
        {
            juce::AudioBuffer<float> block (1, 65536);
            for (juce::int64 start = 0; start < numSamples; start += block.getNumSamples())
            {
                // The minimum is taken in 64 bits and then narrowed; it cannot exceed the block's
                // 65536 samples, so the cast loses nothing even for very long takes.
                const auto n = (int)juce::jmin<juce::int64> (block.getNumSamples(), numSamples - start);
                // The phase comes from the absolute position start + i, which keeps the sine
                // continuous across block borders.
                for (int i = 0; i < n; ++i)
                    block.setSample (0,
                                     i,
                                     0.25f
                                         * (float)std::sin (juce::MathConstants<double>::twoPi * 220.0
                                                            * (double)(start + i) / sampleRate));
                if (!writer.writeFromAudioSampleBuffer (block, 0, n))
                    return false;
            }
            return true;
        }
    } // namespace

    bool writeMonoTake (const juce::File& file, double sampleRate, juce::int64 numSamples)
    {
        // A FileOutputStream on an existing file appends to it, so an old take has to go first.
        file.deleteFile();
        juce::WavAudioFormat wav;
        auto out = std::make_unique<juce::FileOutputStream> (file);
        if (!out->openedOk())
            return false;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), sampleRate, 1, 16, {}, 0));
        if (writer == nullptr)
            return false;
        // The writer owns the stream once it has been created. Releasing earlier would leak the
        // stream if creation failed; not releasing would delete it twice.
        out.release();
        return writeSine (*writer, sampleRate, numSamples);
    }

    bool writeCutShortMonoTake (const juce::File& file, double sampleRate, juce::int64 numSamples)
    {
        file.deleteFile();
        const auto writing = file.getSiblingFile (file.getFileName() + ".writing");
        writing.deleteFile();
        juce::WavAudioFormat wav;
        auto out = std::make_unique<juce::FileOutputStream> (writing);
        if (!out->openedOk())
            return false;
        // Kept because out gives up the pointer below. It stays valid until writer.reset(), which
        // deletes the stream.
        auto* stream = out.get();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), sampleRate, 1, 16, {}, 0));
        if (writer == nullptr)
            return false;
        out.release();

        if (!writeSine (*writer, sampleRate, numSamples))
            return false;
        // The disk while the writer is still open: the header it wrote first, then the audio.
        stream->flush();
        // The copy has to come before the writer closes, since closing rewrites the header with
        // the final length.
        const auto copied = writing.copyFileTo (file);
        // Closes the temporary file before it is deleted; some platforms refuse to delete an open
        // file.
        writer.reset();
        writing.deleteFile();
        return copied;
    }

    double correlation (const float* a, const float* b, int n)
    {
        double ab = 0, aa = 0, bb = 0;
        for (int i = 0; i < n; ++i)
        {
            ab += (double)a[i] * b[i];
            aa += (double)a[i] * a[i];
            bb += (double)b[i] * b[i];
        }
        // Scale does not matter: {1, 2} against {2, 4} gives 10 / sqrt (5 * 20) = 1. A silent
        // input, or n of 0, gives 0 instead of a division by zero.
        return aa > 0 && bb > 0 ? ab / std::sqrt (aa * bb) : 0.0;
    }
} // namespace take_files
