#pragma once

#include "practice/MetronomeEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <vector>

/** Shared by the metronome tests: sound tables made of small synthetic WAVs, and a block loop
    that drives an engine the way the standalone processor does. */
namespace metronome_testing
{
    /** 16-bit mono WAV bytes of the samples at 44.1 kHz. */
    inline juce::MemoryBlock wavBytes (const std::vector<float>& samples, double rate = 44100.0)
    {
        juce::MemoryBlock block;
        {
            auto* stream = new juce::MemoryOutputStream (block, false);
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, rate, 1, 16, {}, 0));
            const float* channel = samples.data();
            writer->writeFromFloatArrays (&channel, 1, (int)samples.size());
        }
        return block;
    }

    /** Holds the bytes of six sounds and hands out the engine's table of them. */
    struct SoundSet
    {
        std::array<juce::MemoryBlock, 6> files;

        MetronomeEngine::SoundTable table() const
        {
            MetronomeEngine::SoundTable t;
            for (size_t i = 0; i < t.size(); ++i)
                t[i] = { files[2 * i].getData(),
                         (int)files[2 * i].getSize(),
                         files[2 * i + 1].getData(),
                         (int)files[2 * i + 1].getSize() };
            return t;
        }
    };

    /** Sound n's click is one sample of 0.1 × (n + 1), its accent one of 0.2 × (n + 1), then silence:
        each tick leaves a marked sample where it starts. */
    inline SoundSet impulseSounds()
    {
        SoundSet set;
        for (int n = 0; n < 3; ++n)
        {
            std::vector<float> click (32, 0.0f), accent (32, 0.0f);
            click[0] = 0.1f * (float)(n + 1);
            accent[0] = 0.2f * (float)(n + 1);
            set.files[(size_t)(2 * n)] = wavBytes (click);
            set.files[(size_t)(2 * n + 1)] = wavBytes (accent);
        }
        return set;
    }

    /** Every sound a steady level for `length` samples: sound n's click 0.1 × (n + 1), its accent
        twice that. For gain ramps and tails. */
    inline SoundSet steadySounds (int length)
    {
        SoundSet set;
        for (int n = 0; n < 3; ++n)
        {
            set.files[(size_t)(2 * n)] = wavBytes (std::vector<float> ((size_t)length, 0.1f * (float)(n + 1)));
            set.files[(size_t)(2 * n + 1)] = wavBytes (std::vector<float> ((size_t)length, 0.2f * (float)(n + 1)));
        }
        return set;
    }

    /** One embedded sound file decoded as it is, at 44.1 kHz. */
    inline std::vector<float> decodeResource (const void* data, int size)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (data, (size_t)size, false), true));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> buffer ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
    }

    /** Drives the engine block by block as the standalone processor does (tap tempo, then the
        clicks while playing) and keeps the first channel of what it rendered. `beforeBlock` runs
        on this thread before each block, with the block's index. */
    struct BlockLoop
    {
        MetronomeEngine& engine;
        int blockSize = 512;
        int numChannels = 2;
        std::vector<float> output;

        void run (int numBlocks, const std::function<void (int)>& beforeBlock = {})
        {
            juce::AudioBuffer<float> buffer (numChannels, blockSize);
            for (int b = 0; b < numBlocks; ++b)
            {
                if (beforeBlock)
                    beforeBlock (b);
                buffer.clear();
                if (engine.isTapTempoActive())
                    engine.processTapTempo (buffer);
                if (engine.isPlaying())
                    engine.process (buffer);
                else
                    buffer.clear();
                const float* left = buffer.getReadPointer (0);
                output.insert (output.end(), left, left + blockSize);
            }
        }
    };

    /** Positions where sound starts after at least `minGap` silent samples (or at the start). */
    inline std::vector<int> onsets (const std::vector<float>& signal, int minGap)
    {
        std::vector<int> found;
        int silent = minGap;
        for (int i = 0; i < (int)signal.size(); ++i)
        {
            if (signal[(size_t)i] != 0.0f)
            {
                if (silent >= minGap)
                    found.push_back (i);
                silent = 0;
            }
            else
            {
                ++silent;
            }
        }
        return found;
    }
} // namespace metronome_testing
