// The six embedded click sounds: their format, and what makes them usable as metronome clicks.
#include "MetronomeTestSupport.h"
#include "resources/BinaryData.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace metronome_testing;

namespace
{
    // Describes one embedded file by both routes to it: the name used for lookup, and the data
    // pointer and size used directly. The pointers refer to static data, so copies are cheap and
    // own nothing.
    struct SoundFile
    {
        const char* resourceName;
        const char* fileName;
        const char* data;
        int size;
    };

    struct SoundPairCase
    {
        // Becomes the suffix of the generated test name, so it has to be unique and made of
        // letters, digits or underscores.
        const char* name;
        SoundFile click, accent;
    };

    // Needs no members: it only ties the TEST_P cases below to their parameter type.
    class MetronomeSoundPair : public ::testing::TestWithParam<SoundPairCase>
    {
    };

    const SoundPairCase soundPairs[] = {
        { "Knock",
          { "Metronome1_click_wav",
            "Metronome1_click.wav",
            BinaryData::Metronome1_click_wav,
            BinaryData::Metronome1_click_wavSize },
          { "Metronome1_accent_wav",
            "Metronome1_accent.wav",
            BinaryData::Metronome1_accent_wav,
            BinaryData::Metronome1_accent_wavSize } },
        { "Tick",
          { "Metronome2_click_wav",
            "Metronome2_click.wav",
            BinaryData::Metronome2_click_wav,
            BinaryData::Metronome2_click_wavSize },
          { "Metronome2_accent_wav",
            "Metronome2_accent.wav",
            BinaryData::Metronome2_accent_wav,
            BinaryData::Metronome2_accent_wavSize } },
        { "Beep",
          { "Metronome3_click_wav",
            "Metronome3_click.wav",
            BinaryData::Metronome3_click_wav,
            BinaryData::Metronome3_click_wavSize },
          { "Metronome3_accent_wav",
            "Metronome3_accent.wav",
            BinaryData::Metronome3_accent_wav,
            BinaryData::Metronome3_accent_wavSize } },
    };

    float peak (const std::vector<float>& x)
    {
        // Starting from zero makes an empty signal give 0.
        float p = 0.0f;
        for (const float s : x)
            p = std::max (p, std::abs (s));
        return p;
    }

    /** Share of the energy above 2 kHz, from first differences (a rising tilt): brighter sounds
        score higher. */
    double brightness (const std::vector<float>& x)
    {
        double energy = 0.0, slope = 0.0;
        for (size_t i = 1; i < x.size(); ++i)
        {
            energy += (double)x[i] * x[i];
            // A constant level has differences of 0 and scores 0. Samples alternating between +a
            // and -a differ by 2a each time, so slope / energy tends to 4.
            const double d = (double)x[i] - x[i - 1];
            slope += d * d;
        }
        // Silence, or fewer than two samples, has no energy here and scores 0 instead of dividing
        // by zero.
        return energy > 0.0 ? slope / energy : 0.0;
    }
} // namespace

TEST_P (MetronomeSoundPair, AreShortMono16BitClicksThatStartAtOnceAndEndInSilence)
{
    for (const auto& file : { GetParam().click, GetParam().accent })
    {
        SCOPED_TRACE (file.fileName);
        // 9974 samples of two bytes make 19948 bytes; the other 1760 are not sample data.
        EXPECT_EQ (file.size, 21708);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (file.resourceName), file.fileName);
        int size = 0;
        // Compares addresses, not contents: the lookup by name must lead to the very same array.
        EXPECT_EQ (BinaryData::getNamedResource (file.resourceName, size), file.data);

        juce::WavAudioFormat wav;
        // The stream reads the embedded bytes in place (false: no copy). The reader owns the
        // stream, and the final true has it deleted if no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (file.data, (size_t)file.size, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_FALSE (reader->usesFloatingPointData);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        // About 0.23 seconds, shorter than a beat at 240 bpm (0.25 s).
        EXPECT_EQ (reader->lengthInSamples, 9974);

        const auto samples = decodeResource (file.data, file.size);
        // Has to be an ASSERT, since the indexing below relies on this length.
        ASSERT_EQ (samples.size(), 9974u);
        EXPECT_GT (std::abs (samples[0]), 0.1f * peak (samples)); // onset on the first sample
        EXPECT_LT (peak (samples), 0.99f);                        // no clipping
        // The last 500 samples, about 11 ms, must be exactly zero, so the sound ends without a
        // step. The first one that is not ends the test and prints its index.
        for (size_t i = 9974 - 500; i < samples.size(); ++i)
            ASSERT_EQ (samples[i], 0.0f) << i;
    }
}

TEST_P (MetronomeSoundPair, TheAccentIsLouderAndBrighterThanTheClick)
{
    const auto click = decodeResource (GetParam().click.data, GetParam().click.size);
    const auto accent = decodeResource (GetParam().accent.data, GetParam().accent.size);
    EXPECT_GT (peak (accent), 1.4f * peak (click));
    // Scaling a sound multiplies slope and energy by the same factor, so loudness cancels out: an
    // accent that is merely a louder click would fail here.
    EXPECT_GT (brightness (accent), 1.1 * brightness (click));
}

INSTANTIATE_TEST_SUITE_P (Metronome,
                          MetronomeSoundPair,
                          ::testing::ValuesIn (soundPairs),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (MetronomeSounds, TheThreeTimbresDiffer)
{
    const std::vector<float> clicks[] = {
        decodeResource (BinaryData::Metronome1_click_wav, BinaryData::Metronome1_click_wavSize),
        decodeResource (BinaryData::Metronome2_click_wav, BinaryData::Metronome2_click_wavSize),
        decodeResource (BinaryData::Metronome3_click_wav, BinaryData::Metronome3_click_wavSize),
    };
    // Visits the pairs 0-1, 0-2 and 1-2. The gap must exceed a tenth of the larger value: 1.0
    // against 0.85 passes, 1.0 against 0.95 does not.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            EXPECT_GT (std::abs (brightness (clicks[a]) - brightness (clicks[b])),
                       0.1 * std::max (brightness (clicks[a]), brightness (clicks[b])))
                << a << " " << b;
}
