#include "modules/delay/engine/DravinDelayDSP.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using hv::DravinDelayDSP;

    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    struct Stereo
    {
        std::vector<float> left, right;
    };

    /** An engine as the module sets it up: echoes only (mix 1, dry level -200 dB). */
    std::unique_ptr<DravinDelayDSP> makeEchoEngine (double sampleRate, float delayMs, int blockSize = 128)
    {
        auto engine = std::make_unique<DravinDelayDSP>();
        engine->setDelayTime (delayMs);
        engine->setMix (1.0f);
        engine->setDryLevelDecibels (-200.0f);
        engine->prepareToPlay (sampleRate, blockSize);
        engine->reset();
        return engine;
    }

    /** Processes the signal in place, block by block. */
    void processStereo (DravinDelayDSP& engine, Stereo& signal, int blockSize = 128)
    {
        const auto total = (int)signal.left.size();
        for (int start = 0; start < total; start += blockSize)
        {
            const auto n = std::min (blockSize, total - start);
            engine.processStereo (signal.left.data() + start, signal.right.data() + start, n);
        }
    }

    void processMono (DravinDelayDSP& engine, std::vector<float>& signal, int blockSize = 128)
    {
        const auto total = (int)signal.size();
        for (int start = 0; start < total; start += blockSize)
            engine.processMono (signal.data() + start, std::min (blockSize, total - start));
    }

    Stereo silence (size_t length)
    {
        return { std::vector<float> (length, 0.0f), std::vector<float> (length, 0.0f) };
    }

    /** An impulse at sample 0 on the chosen sides. */
    Stereo impulse (size_t length, float left, float right)
    {
        auto s = silence (length);
        s.left[0] = left;
        s.right[0] = right;
        return s;
    }

    Stereo noise (size_t length, float amplitude, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
        auto s = silence (length);
        for (size_t i = 0; i < length; ++i)
        {
            s.left[i] = uniform (random);
            s.right[i] = uniform (random);
        }
        return s;
    }

    /** Index of the largest magnitude in [from, to). */
    size_t peakIndex (const std::vector<float>& y, size_t from, size_t to)
    {
        to = std::min (to, y.size());
        size_t best = from;
        for (auto i = from; i < to; ++i)
            if (std::abs (y[i]) > std::abs (y[best]))
                best = i;
        return best;
    }

    float peakIn (const std::vector<float>& y, size_t from, size_t to)
    {
        return std::abs (y[peakIndex (y, from, to)]);
    }

    bool allFinite (const std::vector<float>& y)
    {
        return std::all_of (y.begin(), y.end(), [] (float v) { return std::isfinite (v); });
    }

    size_t samplesOf (double seconds, double sampleRate)
    {
        return (size_t)std::lround (seconds * sampleRate);
    }

    //==============================================================================
    struct EchoCase
    {
        double sampleRate;
        float delayMs;
    };

    class DravinDelayEcho : public ::testing::TestWithParam<EchoCase>
    {
    };

    // Mix 1 with the dry path off: an impulse comes back once per channel, its peak within 2 % of
    // the set time, and with no feedback nothing comes back after it.
    TEST_P (DravinDelayEcho, StereoEchoPeaksAtTheSetTime)
    {
        const auto c = GetParam();
        auto engine = makeEchoEngine (c.sampleRate, c.delayMs);
        const auto t = (double)c.delayMs * 0.001 * c.sampleRate;

        auto s = impulse ((size_t)(3.0 * t), 1.0f, 0.0f);
        processStereo (*engine, s);

        const auto peak = peakIndex (s.left, 0, s.left.size());
        EXPECT_NEAR ((double)peak, t, 0.02 * t);

        const auto echo = std::abs (s.left[peak]);
        EXPECT_GT (echo, 0.02f);
        EXPECT_LT (peakIn (s.left, (size_t)(1.5 * t), s.left.size()), 1.0e-4f * echo) << "a second echo";
        EXPECT_EQ (peakIn (s.right, 0, s.right.size()), 0.0f) << "each channel has its own line";
    }

    // The same in the ping-pong road: the input passes line 0 and then line 1, so even without
    // feedback there are two echoes, at T on the left and 2T on the right (width 1).
    TEST_P (DravinDelayEcho, PingPongEchoesAtOneAndTwoDelays)
    {
        const auto c = GetParam();
        auto engine = makeEchoEngine (c.sampleRate, c.delayMs);
        engine->setPingPong (true);
        engine->setWidth (1.0f);
        engine->prepareToPlay (c.sampleRate, 128);
        const auto t = (double)c.delayMs * 0.001 * c.sampleRate;

        auto s = impulse ((size_t)(4.0 * t), 0.5f, 0.5f);
        processStereo (*engine, s);

        EXPECT_NEAR ((double)peakIndex (s.left, 0, s.left.size()), t, 0.02 * t);
        EXPECT_NEAR ((double)peakIndex (s.right, 0, s.right.size()), 2.0 * t, 0.02 * 2.0 * t);

        const auto first = peakIn (s.left, 0, s.left.size());
        EXPECT_LT (peakIn (s.right, (size_t)(2.5 * t), s.right.size()), 1.0e-4f * first) << "a third echo";
    }

    INSTANTIATE_TEST_SUITE_P (RatesAndTimes,
                              DravinDelayEcho,
                              ::testing::Values (EchoCase { 44100.0, 50.0f },
                                                 EchoCase { 44100.0, 910.0f },
                                                 EchoCase { 48000.0, 30.0f },
                                                 EchoCase { 48000.0, 330.0f },
                                                 EchoCase { 48000.0, 910.0f },
                                                 EchoCase { 96000.0, 50.0f },
                                                 EchoCase { 96000.0, 330.0f },
                                                 EchoCase { 48000.0, 4000.0f }));

    //==============================================================================
    struct SaturationCase
    {
        float amplitude;
        float minimumGain; // echo peak ÷ input amplitude
        float maximumGain;
    };

    class DravinDelaySaturation : public ::testing::TestWithParam<SaturationCase>
    {
    };

    // Each line's output passes tanh (0.75 x): quiet echoes come back at about 0.75 × the line's
    // gain (0.94) × the loop filters at 200 Hz, loud ones are held below the tanh's ceiling (plus
    // the high-pass's overshoot on a squared wave).
    TEST_P (DravinDelaySaturation, LineOutputIsSoftClipped)
    {
        const auto c = GetParam();
        constexpr double rate = 48000.0;
        auto engine = makeEchoEngine (rate, 50.0f);

        auto s = silence (samplesOf (0.4, rate));
        for (size_t i = 0; i < s.left.size(); ++i)
            s.left[i] = c.amplitude * (float)std::sin (6.283185307 * 200.0 * (double)i / rate);
        processStereo (*engine, s);

        const auto gain = peakIn (s.left, samplesOf (0.2, rate), s.left.size()) / c.amplitude;
        EXPECT_GT (gain, c.minimumGain);
        EXPECT_LT (gain, c.maximumGain);
    }

    INSTANTIATE_TEST_SUITE_P (Levels,
                              DravinDelaySaturation,
                              ::testing::Values (SaturationCase { 0.01f, 0.57f, 0.65f },
                                                 SaturationCase { 1.0f, 0.50f, 0.58f },
                                                 SaturationCase { 10.0f, 0.0f, 0.18f }));

    //==============================================================================
    struct SpreadCase
    {
        float width;
        float rightOffsetDb;
    };

    class DravinDelayPingPongSpread : public ::testing::TestWithParam<SpreadCase>
    {
    };

    // With m = 0.5 + 0.5 × width, line 0's echo (at T) goes m to the left and 1 - m to the right,
    // line 1's (at 2T) the other way round, times the right offset; the static low-pass is the
    // same on both sides, so the peaks keep those ratios. Width 1 keeps the lines apart.
    TEST_P (DravinDelayPingPongSpread, EchoesAreSharedByWidthAndOffset)
    {
        const auto c = GetParam();
        constexpr double rate = 48000.0;
        const auto t = (size_t)(0.1 * rate);

        const auto runWith = [&] (float rightOffsetDb)
        {
            auto engine = makeEchoEngine (rate, 100.0f);
            engine->setPingPong (true);
            engine->setWidth (c.width);
            engine->setPingPongRightOffsetDecibels (rightOffsetDb);
            engine->prepareToPlay (rate, 128);
            auto s = impulse (3 * t, 1.0f, 0.0f);
            processStereo (*engine, s);
            return s;
        };

        const auto s = runWith (c.rightOffsetDb);
        const auto m = 0.5f + 0.5f * c.width;
        const auto firstWindow = std::make_pair (t / 2, 3 * t / 2);
        const auto secondWindow = std::make_pair (3 * t / 2, 5 * t / 2);

        const auto firstLeft = peakIn (s.left, firstWindow.first, firstWindow.second);
        const auto firstRight = peakIn (s.right, firstWindow.first, firstWindow.second);
        const auto secondLeft = peakIn (s.left, secondWindow.first, secondWindow.second);
        const auto secondRight = peakIn (s.right, secondWindow.first, secondWindow.second);

        ASSERT_GT (firstLeft, 0.02f);
        ASSERT_GT (secondRight, 0.002f);
        EXPECT_NEAR (firstRight, firstLeft * (1.0f - m) / m, 1.0e-4f * firstLeft);
        EXPECT_NEAR (secondLeft, secondRight * (1.0f - m) / m, 1.0e-4f * secondRight);

        // The right offset scales line 1's share only.
        const auto plain = runWith (0.0f);
        const auto q = std::pow (10.0f, c.rightOffsetDb / 20.0f);
        EXPECT_NEAR (firstLeft, peakIn (plain.left, firstWindow.first, firstWindow.second), 1.0e-6f);
        EXPECT_NEAR (
            secondRight, q * peakIn (plain.right, secondWindow.first, secondWindow.second), 1.0e-4f * secondRight);
    }

    INSTANTIATE_TEST_SUITE_P (Widths,
                              DravinDelayPingPongSpread,
                              ::testing::Values (SpreadCase { 1.0f, 0.0f },
                                                 SpreadCase { 1.0f, -6.0f },
                                                 SpreadCase { 0.7f, -1.8f },
                                                 SpreadCase { 0.3f, 3.0f },
                                                 SpreadCase { 0.0f, 0.0f }));

    // The ping-pong offset scales both sides; the stereo road ignores both offsets.
    TEST (DravinDelayDSPTest, PingPongOffsetScalesOnlyThePingPongRoad)
    {
        constexpr double rate = 48000.0;
        const auto t = (size_t)(0.05 * rate);

        const auto run = [&] (bool pingPong, float offsetDb)
        {
            auto engine = makeEchoEngine (rate, 50.0f);
            engine->setPingPong (pingPong);
            engine->setPingPongOffsetDecibels (offsetDb);
            engine->setPingPongRightOffsetDecibels (offsetDb);
            engine->prepareToPlay (rate, 128);
            auto s = impulse (3 * t, 1.0f, 1.0f);
            processStereo (*engine, s);
            return s;
        };

        const auto plainPingPong = run (true, 0.0f);
        const auto quieter = run (true, -6.0f);
        const auto p = std::pow (10.0f, -6.0f / 20.0f);
        EXPECT_NEAR (peakIn (quieter.left, 0, t * 3 / 2), p * peakIn (plainPingPong.left, 0, t * 3 / 2), 1.0e-6f);

        const auto plainStereo = run (false, 0.0f);
        const auto offsetStereo = run (false, -6.0f);
        EXPECT_EQ (plainStereo.left, offsetStereo.left);
        EXPECT_EQ (plainStereo.right, offsetStereo.right);
    }

    //==============================================================================
    struct SwitchCase
    {
        bool fromPingPong;
        bool useFadeOutAndClear; // instead of a road change
    };

    class DravinDelayRoadSwitch : public ::testing::TestWithParam<SwitchCase>
    {
    };

    // A road change (or fadeOutAndClear) fades the input out over the transition time, empties the
    // lines and filters, and fades back in: echoes still ringing are cut, and with silent input the
    // output is exactly silent from then on.
    TEST_P (DravinDelayRoadSwitch, TransitionEmptiesTheLines)
    {
        const auto c = GetParam();
        constexpr double rate = 48000.0;
        constexpr int block = 128;

        auto engine = makeEchoEngine (rate, 60.0f, block);
        engine->setFeedback (0.81f);
        engine->setPingPong (c.fromPingPong);
        engine->prepareToPlay (rate, block);

        auto burst = noise (samplesOf (0.3, rate), 0.5f, 7u);
        processStereo (*engine, burst, block);

        auto ringing = silence (samplesOf (0.2, rate));
        processStereo (*engine, ringing, block);
        ASSERT_GT (peakIn (ringing.left, ringing.left.size() - block, ringing.left.size()), 0.01f) << "echoes ring on";
        ASSERT_TRUE (engine->isTransitionDone());

        if (c.useFadeOutAndClear)
            engine->fadeOutAndClear();
        else
            engine->setPingPong (!c.fromPingPong);

        // Fade-out 0.05 s (2400 samples), clear, fade-in 0.05 s.
        int blocksUntilDone = 0;
        for (; blocksUntilDone < 200; ++blocksUntilDone)
        {
            auto s = silence (block);
            engine->processStereo (s.left.data(), s.right.data(), block);
            if (engine->isTransitionDone())
                break;
            if (blocksUntilDone == 0)
            {
                EXPECT_FALSE (engine->isTransitionDone());
            }
        }
        EXPECT_GE (blocksUntilDone + 1, 2 * 2400 / block);
        EXPECT_LE (blocksUntilDone + 1, 2 * 2400 / block + 3);

        auto after = silence (samplesOf (1.0, rate));
        processStereo (*engine, after, block);
        EXPECT_EQ (peakIn (after.left, 0, after.left.size()), 0.0f);
        EXPECT_EQ (peakIn (after.right, 0, after.right.size()), 0.0f);

        // The road now in use: a ping-pong line 1 echo shows on the right at 2T (width 0.3
        // default spreads it on both sides); the stereo road keeps a left impulse on the left.
        const bool nowPingPong = c.useFadeOutAndClear ? c.fromPingPong : !c.fromPingPong;
        engine->setFeedback (0.0f);
        auto probe = impulse (samplesOf (0.2, rate), 1.0f, 0.0f);
        processStereo (*engine, probe, block);
        if (nowPingPong)
            EXPECT_GT (peakIn (probe.right, 0, probe.right.size()), 0.01f);
        else
            EXPECT_EQ (peakIn (probe.right, 0, probe.right.size()), 0.0f);
    }

    INSTANTIATE_TEST_SUITE_P (Directions,
                              DravinDelayRoadSwitch,
                              ::testing::Values (SwitchCase { false, false },
                                                 SwitchCase { true, false },
                                                 SwitchCase { false, true },
                                                 SwitchCase { true, true }));

    // Preparing ends a road fade under way, and a road change or a clear asked for between
    // preparing and the first block needs no fade: the lines are empty. The engine then plays, bit
    // for bit, as one prepared with that road.
    TEST (DravinDelayDSPTest, AfterPreparingTheRequestedRoadPlaysWithoutAFade)
    {
        constexpr double rate = 48000.0;
        constexpr int block = 128;
        const auto input = noise (samplesOf (0.5, rate), 0.5f, 3u);

        for (const bool pingPong : { false, true })
        {
            SCOPED_TRACE (pingPong ? "to ping-pong" : "to stereo");

            auto reference = makeEchoEngine (rate, 60.0f, block);
            reference->setFeedback (0.5f);
            reference->setPingPong (pingPong);
            reference->prepareToPlay (rate, block);
            auto expected = input;
            processStereo (*reference, expected, block);

            auto engine = makeEchoEngine (rate, 60.0f, block);
            engine->setFeedback (0.5f);
            engine->setPingPong (pingPong);
            auto played = input;
            processStereo (*engine, played, block);

            engine->setPingPong (!pingPong);
            auto fading = noise (block, 0.5f, 4u);
            processStereo (*engine, fading, block);
            ASSERT_FALSE (engine->isTransitionDone());

            engine->prepareToPlay (rate, block);
            engine->setPingPong (pingPong);
            engine->fadeOutAndClear();

            auto output = input;
            processStereo (*engine, output, block);
            EXPECT_TRUE (engine->isTransitionDone());
            EXPECT_EQ (output.left, expected.left);
            EXPECT_EQ (output.right, expected.right);
        }
    }

    //==============================================================================
    struct GainCase
    {
        float mix;
        float dryDb;
    };

    class DravinDelayMix : public ::testing::TestWithParam<GainCase>
    {
    };

    // Dry gain √(1 - mix²) × dry level, wet gain sin (mix × π/2): read before the first echo (the
    // dry part alone) and at the echo (against the same echo at mix 1). Both gains glide in from 0
    // over 0.05 s after construction.
    TEST_P (DravinDelayMix, DryAndWetFollowTheConstantPowerLaw)
    {
        const auto c = GetParam();
        constexpr double rate = 48000.0;
        const auto echoAt = samplesOf (0.2, rate);

        const auto run = [&] (float mix, float dryDb, float level)
        {
            auto engine = std::make_unique<DravinDelayDSP>();
            engine->setDelayTime (200.0f);
            engine->setMix (mix);
            engine->setDryLevelDecibels (dryDb);
            engine->prepareToPlay (rate, 128);
            Stereo s { std::vector<float> (echoAt + 2000, level), std::vector<float> (echoAt + 2000, level) };
            s.left[0] = s.right[0] = 0.0f; // a step at sample 1, echoing at the delay
            processStereo (*engine, s);
            return s;
        };

        const auto dryTarget =
            std::sqrt (1.0f - c.mix * c.mix) * (c.dryDb > -100.0f ? std::pow (10.0f, c.dryDb / 20.0f) : 0.0f);
        const auto s = run (c.mix, c.dryDb, 0.25f);

        // The glide: k samples in, k / 2400 of the way.
        for (const size_t k : { (size_t)600, (size_t)1200, (size_t)2400, (size_t)5000, echoAt - 10 })
            EXPECT_NEAR (s.left[k - 1], 0.25f * dryTarget * std::min (1.0f, (float)k / 2400.0f), 2.0e-6f)
                << "sample " << k;

        // The echo of the step, less the dry part, scales with sin (mix × π/2).
        const auto wetOnly = run (1.0f, -200.0f, 0.25f);
        const auto wet = s.left[echoAt + 1500] - 0.25f * dryTarget;
        EXPECT_NEAR (wet, std::sin (c.mix * 1.5707964f) * wetOnly.left[echoAt + 1500], 1.0e-5f);
    }

    INSTANTIATE_TEST_SUITE_P (Laws,
                              DravinDelayMix,
                              ::testing::Values (GainCase { 0.0f, 0.0f },
                                                 GainCase { 0.3f, 0.0f },
                                                 GainCase { 0.5f, -6.0f },
                                                 GainCase { 1.0f, 0.0f },
                                                 GainCase { 0.0f, -99.0f },
                                                 GainCase { 0.0f, -100.0f },
                                                 GainCase { 0.4f, -200.0f }));

    //==============================================================================
    struct MonoCase
    {
        bool monoOnly;
    };

    class DravinDelayMono : public ::testing::TestWithParam<MonoCase>
    {
    };

    // The mono road (used by a one-channel graph, whether prepared for one channel or two): one
    // echo at the set time, no static low-pass, and the ping-pong switch changes nothing.
    TEST_P (DravinDelayMono, MonoEchoIgnoresPingPong)
    {
        constexpr double rate = 44100.0;
        const auto t = (double)samplesOf (0.25, rate);

        const auto run = [&] (bool pingPong)
        {
            auto engine = std::make_unique<DravinDelayDSP>();
            engine->setMonoOnly (GetParam().monoOnly);
            engine->setDelayTime (250.0f);
            engine->setMix (1.0f);
            engine->setDryLevelDecibels (-200.0f);
            engine->setPingPong (pingPong);
            engine->prepareToPlay (rate, 256);
            std::vector<float> x ((size_t)(3 * t), 0.0f);
            x[0] = 1.0f;
            processMono (*engine, x, 256);
            return x;
        };

        const auto plain = run (false);
        EXPECT_NEAR ((double)peakIndex (plain, 0, plain.size()), t, 0.02 * t);
        EXPECT_LT (peakIn (plain, (size_t)(1.5 * t), plain.size()), 1.0e-4f * peakIn (plain, 0, plain.size()));
        EXPECT_EQ (plain, run (true));
    }

    INSTANTIATE_TEST_SUITE_P (Preparations, DravinDelayMono, ::testing::Values (MonoCase { false }, MonoCase { true }));

    //==============================================================================
    struct LongRunCase
    {
        bool pingPong;
        bool mono;
        float delayMs;
    };

    class DravinDelayLongRun : public ::testing::TestWithParam<LongRunCase>
    {
    };

    // 60 s of loud noise at the module's maximum feedback (0.81) with the widest loop filters: the
    // saturation keeps every sample finite and bounded, and the tail doesn't grow.
    TEST_P (DravinDelayLongRun, MaximumFeedbackStaysBounded)
    {
        const auto c = GetParam();
        constexpr double rate = 48000.0;
        constexpr int block = 480;

        auto engine = makeEchoEngine (rate, c.delayMs, block);
        engine->setFeedback (0.81f);
        engine->setCutoff (5000.0f);
        engine->setStaticCutoff (5000.0f);
        engine->setHighPass (10.0f);
        engine->setPingPong (c.pingPong);
        engine->prepareToPlay (rate, block);

        std::vector<double> secondRms;
        auto s = noise (samplesOf (1.0, rate), 1.0f, 11u);
        const auto source = s;

        for (int second = 0; second < 60; ++second)
        {
            s = source;
            if (c.mono)
                processMono (*engine, s.left, block);
            else
                processStereo (*engine, s, block);

            double sum = 0.0;
            for (size_t i = 0; i < s.left.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (s.left[i]) && std::isfinite (s.right[i])) << "second " << second;
                ASSERT_LT (std::abs (s.left[i]), 4.0f) << "second " << second;
                ASSERT_LT (std::abs (s.right[i]), 4.0f) << "second " << second;
                sum += (double)s.left[i] * s.left[i];
            }
            secondRms.push_back (std::sqrt (sum / (double)s.left.size()));
        }

        EXPECT_GT (secondRms.back(), 0.01);
        EXPECT_LT (secondRms.back(), 1.5 * secondRms[10]);
    }

    INSTANTIATE_TEST_SUITE_P (Roads,
                              DravinDelayLongRun,
                              ::testing::Values (LongRunCase { false, false, 30.0f },
                                                 LongRunCase { true, false, 30.0f },
                                                 LongRunCase { true, false, 910.0f },
                                                 LongRunCase { false, true, 50.0f }));

    //==============================================================================
    // No heap allocation in any process call: both roads, a gliding delay and cut-off, a road
    // switch, fadeOutAndClear, reset, blocks longer than prepared, and the mono road.
    TEST (DravinDelayDSPTest, ProcessingAllocatesNothing)
    {
        constexpr double rate = 48000.0;
        auto engine = makeEchoEngine (rate, 100.0f, 256);
        engine->setFeedback (0.6f);
        auto s = noise (4096, 0.5f, 3u);
        std::vector<float> mono (s.left);

        testing_support::ScopedAllocationCount allocations;

        processStereo (*engine, s, 256);
        engine->setDelayTime (300.0f);
        engine->setCutoff (1200.0f);
        processStereo (*engine, s, 200);
        engine->setPingPong (true);
        engine->setPanEnabled (true);
        engine->setPan (0.2f);
        processStereo (*engine, s, 256);
        processStereo (*engine, s, 256);
        engine->fadeOutAndClear();
        processStereo (*engine, s, 256);
        engine->reset();
        engine->processStereo (s.left.data(), s.right.data(), (int)s.left.size()); // longer than prepared
        processMono (*engine, mono, 256);

        EXPECT_EQ (allocations.count(), 0u);
        EXPECT_TRUE (allFinite (s.left) && allFinite (s.right) && allFinite (mono));
    }

    // reset() empties lines and filters: silence in gives exactly silence out.
    TEST (DravinDelayDSPTest, ResetEmptiesTheLines)
    {
        constexpr double rate = 48000.0;
        auto engine = makeEchoEngine (rate, 80.0f);
        engine->setFeedback (0.7f);
        auto s = noise (samplesOf (0.3, rate), 0.5f, 5u);
        processStereo (*engine, s);

        engine->reset();
        auto after = silence (samplesOf (1.0, rate));
        processStereo (*engine, after);
        EXPECT_EQ (peakIn (after.left, 0, after.left.size()), 0.0f);
        EXPECT_EQ (peakIn (after.right, 0, after.right.size()), 0.0f);
    }

    // A new delay time glides there over 0.08 s; then an impulse comes back at the new time.
    TEST (DravinDelayDSPTest, DelayChangeReachesTheNewTime)
    {
        constexpr double rate = 48000.0;
        auto engine = makeEchoEngine (rate, 100.0f);
        auto s = noise (samplesOf (0.2, rate), 0.3f, 9u);
        processStereo (*engine, s);

        engine->setDelayTime (420.0f);
        auto glide = noise (samplesOf (0.1, rate), 0.3f, 10u);
        processStereo (*engine, glide);
        EXPECT_TRUE (allFinite (glide.left) && allFinite (glide.right));

        auto quiet = silence (samplesOf (0.5, rate));
        processStereo (*engine, quiet);

        auto probe = impulse (samplesOf (0.8, rate), 1.0f, 0.0f);
        processStereo (*engine, probe);
        const auto t = 0.42 * rate;
        EXPECT_NEAR ((double)peakIndex (probe.left, 0, probe.left.size()), t, 0.02 * t);
    }

    //==============================================================================
    // Values a multiplicative smoother can't take (0, negative, not finite) are refused: the
    // cut-off in force stays, so the output is the same as if the call never happened. NaN delay
    // times likewise.
    TEST (DravinDelayDSPTest, UnusableCutOffsAndNaNDelayAreRefused)
    {
        constexpr double rate = 48000.0;
        auto input = noise (samplesOf (0.6, rate), 0.5f, 21u);

        const auto run = [&] (const std::function<void (DravinDelayDSP&)>& badCall)
        {
            auto engine = makeEchoEngine (rate, 50.0f);
            engine->setCutoff (1800.0f);
            engine->setFeedback (0.5f);
            auto s = input;
            Stereo first { std::vector<float> (s.left.begin(), s.left.begin() + 9600),
                           std::vector<float> (s.right.begin(), s.right.begin() + 9600) };
            processStereo (*engine, first);
            if (badCall)
                badCall (*engine);
            Stereo rest { std::vector<float> (s.left.begin() + 9600, s.left.end()),
                          std::vector<float> (s.right.begin() + 9600, s.right.end()) };
            processStereo (*engine, rest);
            return rest;
        };

        const auto reference = run (nullptr);
        for (const auto bad : { 0.0f, -300.0f, nan, inf, -inf })
        {
            const auto withCutoff = run ([bad] (DravinDelayDSP& e) { e.setCutoff (bad); });
            EXPECT_EQ (withCutoff.left, reference.left) << "cut-off " << bad;
            EXPECT_EQ (withCutoff.right, reference.right) << "cut-off " << bad;
        }

        const auto withDelay = run ([] (DravinDelayDSP& e) { e.setDelayTime (nan); });
        EXPECT_EQ (withDelay.left, reference.left);
    }

    struct ClampCase
    {
        float requestedMs;
        double expectedSamples; // at 48 kHz; 0 for "no echo within the run"
    };

    class DravinDelayTimeClamp : public ::testing::TestWithParam<ClampCase>
    {
    };

    // Delay times the line can't hold never reach it: 0 and below give its shortest delay
    // (0.02 × 65536 samples), infinity its longest (10 s); the output stays finite.
    TEST_P (DravinDelayTimeClamp, TimeIsHeldToTheLine)
    {
        const auto c = GetParam();
        constexpr double rate = 48000.0;
        auto engine = makeEchoEngine (rate, c.requestedMs);

        auto probe = impulse (samplesOf (1.5, rate), 1.0f, 0.0f);
        processStereo (*engine, probe);
        ASSERT_TRUE (allFinite (probe.left) && allFinite (probe.right));

        if (c.expectedSamples == 0.0)
        {
            EXPECT_EQ (peakIn (probe.left, 0, probe.left.size()), 0.0f);
            return;
        }

        EXPECT_NEAR ((double)peakIndex (probe.left, 0, probe.left.size()), c.expectedSamples, 0.02 * c.expectedSamples);
    }

    INSTANTIATE_TEST_SUITE_P (Requests,
                              DravinDelayTimeClamp,
                              ::testing::Values (ClampCase { 0.0f, 1310.72 },
                                                 ClampCase { -50.0f, 1310.72 },
                                                 ClampCase { -inf, 1310.72 },
                                                 ClampCase { 10.0f, 1310.72 },
                                                 ClampCase { 30.0f, 1440.0 },
                                                 ClampCase { inf, 0.0 },
                                                 ClampCase { 1.0e12f, 0.0 }));

    //==============================================================================
    struct Setter
    {
        std::string name;
        std::function<void (DravinDelayDSP&, float)> call;
    };

    class DravinDelayBadValues : public ::testing::TestWithParam<Setter>
    {
    };

    // Whatever a setter is given, nothing unusable reaches the lines: with feedback on and signal
    // flowing, the output stays finite and bounded in both roads.
    TEST_P (DravinDelayBadValues, OutputStaysFinite)
    {
        constexpr double rate = 48000.0;

        for (const bool pingPong : { false, true })
        {
            for (const auto bad : { nan, inf, -inf, 0.0f, -1.0f, 1.0e30f, -1.0e30f })
            {
                auto engine = makeEchoEngine (rate, 40.0f);
                engine->setFeedback (0.6f);
                engine->setPingPong (pingPong);
                engine->setPanEnabled (true);
                engine->prepareToPlay (rate, 128);

                auto s = noise (samplesOf (0.1, rate), 0.5f, 13u);
                processStereo (*engine, s);
                GetParam().call (*engine, bad);
                s = noise (samplesOf (0.4, rate), 0.5f, 14u);
                processStereo (*engine, s);

                const auto finiteAndBounded = [] (const std::vector<float>& y) {
                    return std::all_of (
                        y.begin(), y.end(), [] (float v) { return std::isfinite (v) && std::abs (v) < 4.0f; });
                };

                EXPECT_TRUE (finiteAndBounded (s.left) && finiteAndBounded (s.right))
                    << GetParam().name << " (" << bad << ")" << (pingPong ? " ping-pong" : " stereo");
            }
        }
    }

    INSTANTIATE_TEST_SUITE_P (
        Setters,
        DravinDelayBadValues,
        ::testing::Values (
            Setter { "DelayTime", [] (DravinDelayDSP& e, float v) { e.setDelayTime (v); } },
            Setter { "Cutoff", [] (DravinDelayDSP& e, float v) { e.setCutoff (v); } },
            Setter { "StaticCutoff", [] (DravinDelayDSP& e, float v) { e.setStaticCutoff (v); } },
            Setter { "HighPass", [] (DravinDelayDSP& e, float v) { e.setHighPass (v); } },
            Setter { "Width", [] (DravinDelayDSP& e, float v) { e.setWidth (v); } },
            Setter { "Feedback", [] (DravinDelayDSP& e, float v) { e.setFeedback (v); } },
            Setter { "Mix", [] (DravinDelayDSP& e, float v) { e.setMix (v); } },
            Setter { "DryLevel", [] (DravinDelayDSP& e, float v) { e.setDryLevelDecibels (v); } },
            Setter { "WetLevel", [] (DravinDelayDSP& e, float v) { e.setWetLevelDecibels (v); } },
            Setter { "PingPongOffset", [] (DravinDelayDSP& e, float v) { e.setPingPongOffsetDecibels (v); } },
            Setter { "PingPongRightOffset", [] (DravinDelayDSP& e, float v) { e.setPingPongRightOffsetDecibels (v); } },
            Setter { "Pan", [] (DravinDelayDSP& e, float v) { e.setPan (v); } },
            Setter { "TransitionTime",
                     [] (DravinDelayDSP& e, float v)
                     {
                         e.setTransitionTime (v);
                         e.prepareToPlay (48000.0, 128);
                         e.setPingPong (true);
                     } }),
        [] (const ::testing::TestParamInfo<Setter>& testInfo) { return testInfo.param.name; });

    //==============================================================================
    // The module's listeners call the setters from the message thread while the audio thread
    // processes: every setting is a single atomic, taken at the start of a block. (Run under
    // ThreadSanitizer to see the absence of races; here the output must stay sane.)
    TEST (DravinDelayDSPTest, SettersFromAnotherThreadWhileProcessing)
    {
        constexpr double rate = 48000.0;
        auto engine = makeEchoEngine (rate, 60.0f, 64);
        engine->setFeedback (0.7f);

        std::atomic<bool> stop { false };
        std::thread writer (
            [&]
            {
                std::mt19937 random (17u);
                std::uniform_real_distribution<float> unit (0.0f, 1.0f);
                while (!stop.load())
                {
                    engine->setDelayTime (30.0f + 900.0f * unit (random));
                    engine->setCutoff (500.0f + 4500.0f * unit (random));
                    engine->setStaticCutoff (500.0f + 4500.0f * unit (random));
                    engine->setHighPass (10.0f + 240.0f * unit (random));
                    engine->setWidth (0.3f + 0.7f * unit (random));
                    engine->setFeedback (0.81f * unit (random));
                    engine->setPingPong (unit (random) > 0.5f);
                    engine->setPingPongOffsetDecibels (-6.0f + 12.0f * unit (random));
                    engine->setPingPongRightOffsetDecibels (unit (random) > 0.9f ? nan : -3.0f);
                    engine->setMix (unit (random));
                    engine->setDryLevelDecibels (unit (random) > 0.5f ? -200.0f : 0.0f);
                    if (unit (random) > 0.99f)
                        engine->fadeOutAndClear();
                    (void)engine->isTransitionDone();
                }
            });

        bool sane = true;
        for (int i = 0; i < 200 && sane; ++i)
        {
            auto s = noise (1024, 0.5f, (unsigned)i);
            processStereo (*engine, s, 64);
            sane = std::all_of (
                s.left.begin(), s.left.end(), [] (float v) { return std::isfinite (v) && std::abs (v) < 4.0f; });
        }

        stop = true;
        writer.join();
        EXPECT_TRUE (sane);
    }
} // namespace
