// Two bucket-brigade lines popped together share their clock's timing and phases. Against two lines
// popped one by one, the outputs must be the same bits, with the delay moving, the cut-offs
// changing, feedback and the ping-pong cross-feed, and when the clocks part.
#include "dsp/bbd/BBDDelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>

namespace
{
    using Line = hv::BBDDelayLine<65536>;

    std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return bits;
    }

    struct PairCase
    {
        const char* name;
        double sampleRate;
        int numSamples;
        bool pingPong;
        float feedback;
        std::function<float (int)> delayAt;       // samples, both lines
        std::function<float (int)> secondDelayAt; // when set, the second line's own delay
        std::function<float (int)> inputCutoffAt; // Hz, both lines
    };

    void PrintTo (const PairCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class BBDLinePair : public testing::TestWithParam<PairCase>
    {
    };

    TEST_P (BBDLinePair, PoppingTogetherGivesTheBitsOfPoppingOneByOne)
    {
        const auto& c = GetParam();

        // a, b popped together; ra, rb one by one.
        std::unique_ptr<Line> lines[4];
        for (auto& line : lines)
        {
            line = std::make_unique<Line>();
            line->prepare (c.sampleRate);
            line->setOutputFilterFrequency (9500.0f);
        }

        auto& a = *lines[0];
        auto& b = *lines[1];
        auto& ra = *lines[2];
        auto& rb = *lines[3];

        std::mt19937 random (17);
        std::normal_distribution<float> noise (0.0f, 0.4f);
        int mismatches = 0;

        for (int n = 0; n < c.numSamples; ++n)
        {
            const auto delay = c.delayAt (n);
            const auto secondDelay = c.secondDelayAt ? c.secondDelayAt (n) : delay;
            const auto cutoff = c.inputCutoffAt (n);

            for (auto* line : { &a, &ra })
                line->setDelay (delay);
            for (auto* line : { &b, &rb })
                line->setDelay (secondDelay);
            for (auto& line : lines)
                line->setInputFilterFrequency (cutoff);

            const auto [outA, outB] = Line::popSamples (a, b);
            const auto refA = ra.popSample();
            const auto refB = rb.popSample();

            if ((bitsOf (outA) != bitsOf (refA) || bitsOf (outB) != bitsOf (refB)) && ++mismatches <= 3)
                ADD_FAILURE() << "sample " << n << ": " << outA << ", " << outB << " instead of " << refA << ", "
                              << refB;

            const auto left = noise (random);
            const auto right = noise (random);

            if (c.pingPong)
            {
                a.pushSample (c.feedback * outB + left + right);
                b.pushSample (outA);
                ra.pushSample (c.feedback * refB + left + right);
                rb.pushSample (refA);
            }
            else
            {
                a.pushSample (c.feedback * outA + left);
                b.pushSample (c.feedback * outB + right);
                ra.pushSample (c.feedback * refA + left);
                rb.pushSample (c.feedback * refB + right);
            }

            if (n == c.numSamples / 2)
                for (auto& line : lines)
                    line->reset();
        }

        EXPECT_EQ (mismatches, 0);
    }

    const auto steady = [] (int) { return 9000.0f; };

    INSTANTIATE_TEST_SUITE_P (
        Roads,
        BBDLinePair,
        testing::Values (
            PairCase { "stereo, fixed time", 48000.0, 60000, false, 0.6f, [] (int) { return 15840.0f; }, {}, steady },
            PairCase {
                "ping-pong, fixed short time", 48000.0, 40000, true, 0.9f, [] (int) { return 2400.0f; }, {}, steady },
            // A tempo change glides the time; a modulated time sweeps it all the while.
            PairCase { "stereo, gliding time",
                       44100.0,
                       60000,
                       false,
                       0.5f,
                       [] (int n)
                       { return n < 20000 ? 5000.0f : 5000.0f + 0.15f * (float)std::min (n - 20000, 20000); },
                       {},
                       steady },
            PairCase { "ping-pong, swept time and cut-off",
                       48000.0,
                       60000,
                       true,
                       0.7f,
                       [] (int n) { return 3000.0f + 1500.0f * std::sin (0.0004f * (float)n); },
                       {},
                       [] (int n) { return n < 30000 ? 9000.0f : 4000.0f; } },
            // Half-ticks of most of a sample: the phases' arguments reach past a quarter turn.
            PairCase { "ping-pong, long time", 48000.0, 30000, true, 0.8f, [] (int) { return 96000.0f; }, {}, steady },
            PairCase {
                "shortest time at 96 kHz", 96000.0, 30000, true, 0.5f, [] (int) { return 1343.0f; }, {}, steady },
            // Lines on different clocks are popped one by one until a reset joins them again.
            PairCase { "clocks part, then join",
                       48000.0,
                       60000,
                       false,
                       0.4f,
                       [] (int) { return 4000.0f; },
                       [] (int n) { return n >= 10000 && n < 25000 ? 4001.5f : 4000.0f; },
                       steady }),
        [] (const testing::TestParamInfo<PairCase>& caseInfo)
        {
            std::string name (caseInfo.param.name);
            for (auto& ch : name)
                if (!std::isalnum ((unsigned char)ch))
                    ch = '_';
            return name;
        });
} // namespace
