/*
 * Checks the pitch detector at three levels: whole analyses of generated tones, noise and silence,
 * the peak search and peak refinement alone on hand-set curves, and the heap use of repeated
 * calls. Whole analyses build a frame at half the host's rate, set the detector to that same rate
 * and pass the frame to getPitch(). The narrower tests write nsdf themselves, call one step and
 * read what it leaves in the detector's public fields.
 */
#include "practice/PitchDetector.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    // getPitch() receives a bare pointer, so every frame passed to it here holds this many
    // samples.
    constexpr int frameSize = 2048;

    /** A frame as the capture hands it over: every second sample of the host's stream. */
    std::vector<float> decimatedTone (double hostRate, std::initializer_list<std::pair<double, double>> partials)
    {
        std::vector<float> frame ((size_t)frameSize);
        for (int k = 0; k < frameSize; ++k)
        {
            // Sample k sits at host sample 2k, so the frame spans twice its length in host time:
            // about 85 ms at 48000 Hz.
            const auto t = (double)(2 * k) / hostRate;
            double s = 0.0;
            for (const auto& [hz, gain] : partials)
                s += gain * std::sin (juce::MathConstants<double>::twoPi * hz * t + 0.3);
            // Keeps the loudest case below full scale: gains of 1.0, 0.8 and 0.5 add up to at most
            // 0.92.
            frame[(size_t)k] = (float)(0.4 * s);
        }
        return frame;
    }

    PitchDetector detectorAt (double hostRate)
    {
        PitchDetector detector;
        // Has to agree with the step of 2 in decimatedTone(): 44100 gives 22050. With the full
        // host rate here, each tone would read an octave too high.
        detector.sampleRate = (float)(int)hostRate * 0.5f;
        return detector;
    }
} // namespace

TEST (PitchDetector, TonesAtHalfTheHostRate)
{
    struct Case
    {
        double hostRate;
        // Refers to its pairs without owning them; they live as long as the local array below, so
        // a Case copied out of this test would dangle.
        std::initializer_list<std::pair<double, double>> partials;
        double expected;  // Hz; -1 for no pitch
        double tolerance; // Hz
    };

    // A tolerance of 0.003 times the pitch is about 5 cents. The 43 and 41 Hz rows bracket the
    // lowest pitch reported: periods of about 558 and 585 samples at 24000 Hz.
    const Case cases[] = {
        { 48000.0, { { 110.0, 1.0 } }, 110.0, 0.5 },
        { 44100.0, { { 82.41, 1.0 } }, 82.41, 0.003 * 82.41 },
        { 44100.0, { { 329.63, 1.0 } }, 329.63, 0.003 * 329.63 },
        { 96000.0, { { 329.63, 1.0 } }, 329.63, 0.003 * 329.63 },
        { 48000.0, { { 43.0, 1.0 } }, 43.0, 0.3 },
        { 48000.0, { { 41.0, 1.0 } }, -1.0, 0.0 },
        // A second harmonic as strong as the fundamental: the fundamental, not the octave.
        { 48000.0, { { 110.0, 1.0 }, { 220.0, 1.0 } }, 110.0, 0.5 },
        { 44100.0, { { 146.83, 1.0 }, { 293.66, 0.8 }, { 440.49, 0.5 } }, 146.83, 0.003 * 146.83 },
    };

    for (const auto& c : cases)
    {
        auto detector = detectorAt (c.hostRate);
        const auto frame = decimatedTone (c.hostRate, c.partials);
        const auto f = detector.getPitch (frame.data());

        if (c.expected < 0.0)
            EXPECT_EQ (f, -1.0f) << c.partials.begin()->first << " Hz at " << c.hostRate;
        else
            EXPECT_NEAR (f, c.expected, c.tolerance) << c.partials.begin()->first << " Hz at " << c.hostRate;
    }
}

TEST (PitchDetector, NoiseAndSilenceGiveNoPitch)
{
    auto detector = detectorAt (48000.0);

    std::mt19937 random (7);
    // The seed fixes the generator, but the standard leaves this distribution's algorithm open, so
    // another standard library may give different noise.
    std::normal_distribution<float> gauss (0.0f, 0.2f);
    // Silent edges keep the last lags, where only a few products are summed, from chance correlations.
    std::vector<float> noise ((size_t)frameSize, 0.0f);
    for (int k = 256; k < frameSize - 256; ++k)
        noise[(size_t)k] = gauss (random);

    EXPECT_EQ (detector.getPitch (noise.data()), -1.0f);
    // Without this, an empty list would let the loop below pass having checked nothing.
    ASSERT_FALSE (detector.keyMaxima.isEmpty());
    for (const auto lag : detector.keyMaxima)
        EXPECT_LE (detector.nsdf[lag], 0.5f) << lag;

    // Silence: every value is 0, none is NaN, and there is nothing to find.
    const std::vector<float> zeros ((size_t)frameSize, 0.0f);
    // The same detector still holds the noise results, so this also shows that a new analysis
    // replaces them.
    EXPECT_EQ (detector.getPitch (zeros.data()), -1.0f);
    for (int lag = 0; lag < frameSize; ++lag)
        ASSERT_EQ (detector.nsdf[lag], 0.0f) << lag;
    EXPECT_TRUE (detector.keyMaxima.isEmpty());
}

TEST (PitchDetector, KeyMaximaOnHandMadeCurves)
{
    struct Case
    {
        const char* what;
        std::function<float (int)> curve;
        std::vector<int> expected;
    };

    // Around lag 0 every curve starts with the lobe that the search skips.
    const Case cases[] = {
        { "a lobe that reaches the window's end",
          [] (int lag)
          {
              // The first lobe crosses zero at lag 200. The last one peaks at 2000 and is still
              // about 0.85 at lag 2047, so no falling zero crossing ever closes it.
              return lag < 300 ? 1.0f - (float)lag / 200.0f
                               : (lag < 1900 ? -0.2f : 0.9f - std::abs ((float)lag - 2000.0f) / 1000.0f);
          },
          { 2000 } },
        { "a first lobe that stays positive beyond the first third",
          [] (int lag)
          {
              // Falls only to about 0.3 before the bump, which peaks at 0.5 at lag 800, so no
              // negative value separates the two.
              if (lag < 700)
                  return 1.0f - (float)lag / 1000.0f;
              if (lag < 900)
                  return 0.3f + 0.2f * std::sin (juce::MathConstants<float>::pi * (float)(lag - 700) / 200.0f);
              return -0.1f;
          },
          { 800 } },
        { "one maximum per lobe, the highest, the earliest of equals, the first of a plateau",
          [] (int lag)
          {
              if (lag < 100)
                  return 1.0f - (float)lag / 50.0f;
              // Tested before the 0.4 range, which contains these three lags and would otherwise
              // flatten the peaks.
              if (lag == 300 || lag == 400 || lag == 500)
                  return 0.7f; // three equal peaks in one lobe
              if (lag >= 150 && lag < 600)
                  return 0.4f;
              if (lag >= 700 && lag < 1000)
                  return lag >= 850 ? 0.6f : 0.3f; // a plateau from 850
              return -0.5f;
          },
          { 300, 850 } },
    };

    for (const auto& c : cases)
    {
        PitchDetector detector;
        for (int lag = 0; lag < frameSize; ++lag)
            detector.nsdf.set (lag, c.curve (lag));

        // Runs the search alone on the curve just written; getPitch() would compute nsdf from a
        // frame instead.
        detector.findKeyMaxima();

        std::vector<int> found (detector.keyMaxima.begin(), detector.keyMaxima.end());
        EXPECT_EQ (found, c.expected) << c.what;
    }
}

TEST (PitchDetector, EqualNeighboursKeepTheIntegerLagAndItsHeight)
{
    PitchDetector detector;
    detector.nsdf.set (99, 0.6f);
    detector.nsdf.set (100, 0.9f);
    detector.nsdf.set (101, 0.6f);
    // With equal neighbours the correction is zero, so exact comparison is meant.
    detector.interpolatePeak (100);
    EXPECT_EQ (detector.turningX, 100.0f);
    EXPECT_EQ (detector.turningY, 0.9f);

    // A higher left neighbour pulls the peak left and above the middle sample.
    detector.nsdf.set (99, 0.8f);
    // A parabola through 0.8, 0.9 and 0.6 peaks at lag 99.75 with height 0.9125; only the
    // direction is checked.
    detector.interpolatePeak (100);
    EXPECT_LT (detector.turningX, 100.0f);
    EXPECT_GT (detector.turningY, 0.9f);
}

TEST (PitchDetector, LaterAnalysesAllocateNothing)
{
    auto detector = detectorAt (44100.0);
    const auto frame = decimatedTone (44100.0, { { 82.41, 1.0 }, { 164.82, 0.7 }, { 247.23, 0.5 } });

    // Warm-up: buffers that grow on first use may allocate here, before counting starts.
    for (int i = 0; i < 3; ++i)
        detector.getPitch (frame.data());

    testing_support::ScopedAllocationCount allocations;
    const auto f = detector.getPitch (frame.data());
    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_NEAR (f, 82.41, 0.3);
}
