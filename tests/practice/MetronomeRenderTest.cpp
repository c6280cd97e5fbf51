// Four seconds of each sound at 120 bpm, as the standalone application would play them, kept as WAV
// files for a person to listen to and checked for an even beat with a clear accent.
#include "MetronomeTestSupport.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace metronome_testing;

namespace
{
    bool saveAudioArtefact (const std::vector<float>& samples, double rate, const juce::String& fileName)
    {
        const auto folder = juce::File (TONEDIAL_BINARY_DIR).getChildFile ("test-artefacts");
        folder.createDirectory();
        const auto file = folder.getChildFile (fileName);
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        if (!stream->openedOk())
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 16, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();
        const float* channel = samples.data();
        return writer->writeFromFloatArrays (&channel, 1, (int)samples.size());
    }

    float peakAfter (const std::vector<float>& x, int start, int length)
    {
        float peak = 0.0f;
        for (int i = start; i < start + length && i < (int)x.size(); ++i)
            peak = std::max (peak, std::abs (x[(size_t)i]));
        return peak;
    }
} // namespace

TEST (MetronomeRender, FourSecondsOfEachSoundAt120Bpm)
{
    constexpr double rate = 48000.0;
    for (int sound = 0; sound < MetronomeEngine::numSounds; ++sound)
    {
        SCOPED_TRACE (sound);
        MetronomeEngine engine;
        engine.setSampleRate (rate);
        for (int i = 0; i < sound; ++i)
            engine.cycleSound();
        engine.setBpm (120);
        engine.start();

        BlockLoop loop { engine, 512 };
        loop.run ((int)(4.0 * rate) / 512);
        EXPECT_TRUE (
            saveAudioArtefact (loop.output, rate, "metronome_sound" + juce::String (sound + 1) + "_120bpm.wav"));

        const auto found = onsets (loop.output, 256);
        ASSERT_EQ (found.size(), 8u);
        for (size_t k = 1; k < found.size(); ++k)
            EXPECT_EQ (found[k] - found[k - 1], 24000);

        // Bars of four: the accent opens each bar, clearly louder; the clicks are all alike.
        const float accent = peakAfter (loop.output, found[0], 2000);
        const float click = peakAfter (loop.output, found[1], 2000);
        EXPECT_GT (accent, 1.4f * click);
        EXPECT_FLOAT_EQ (peakAfter (loop.output, found[4], 2000), accent);
        for (const size_t k : { 2u, 3u, 5u, 6u, 7u })
            EXPECT_FLOAT_EQ (peakAfter (loop.output, found[k], 2000), click);
        EXPECT_LT (accent, 1.0f);
    }
}
