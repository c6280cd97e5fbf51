#include "dsp/SincInterpolationTable.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    using Table = hv::SincInterpolationTable;

    TEST (SincInterpolationTableTest, EveryRowSumsToOne)
    {
        const Table table;

        for (int row = 0; row < Table::numRows; ++row)
        {
            double sum = 0.0;
            for (auto v : table.getRow (row))
                sum += v;

            EXPECT_NEAR (sum, 1.0, 1.0e-6) << "row " << row;
        }
    }

    TEST (SincInterpolationTableTest, FirstRowHitsTapThreeAndLastRowTapFour)
    {
        const Table table;
        const auto& first = table.getRow (0);
        const auto& last = table.getRow (Table::numPhases);

        for (int k = 0; k < Table::numTaps; ++k)
            EXPECT_NEAR (first[(size_t)k], k == 3 ? 1.0f : 0.0f, 1.0e-6f) << "tap " << k;

        EXPECT_EQ (last[0], 0.0f);
        for (int k = 1; k < Table::numTaps; ++k)
            EXPECT_EQ (last[(size_t)k], first[(size_t)k - 1]) << "tap " << k;
    }

    // Positions just short of a whole number use the last phase and blend towards the extra row;
    // anything read past the table would break the constant.
    TEST (SincInterpolationTableTest, ConstantComesBackAtEveryPhase)
    {
        const Table table;
        const float taps[Table::numTaps] = { 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f };

        for (int i = 0; i <= 4 * Table::numPhases; ++i)
        {
            const auto position = 100.0 + i / (4.0 * Table::numPhases);
            EXPECT_NEAR (table.interpolate (taps, position), 0.75f, 1.0e-6f) << position;
            EXPECT_NEAR (table.interpolate (taps, (float)position), 0.75f, 1.0e-6f) << position;
        }

        EXPECT_NEAR (table.interpolate (taps, std::nextafter (101.0, 0.0)), 0.75f, 1.0e-6f);
        EXPECT_NEAR (table.interpolate (taps, std::nextafter (101.0f, 0.0f)), 0.75f, 1.0e-6f);
    }

    TEST (SincInterpolationTableTest, SlowSineIsInterpolatedBetweenTapsThreeAndFour)
    {
        const Table table;
        const double w = juce::MathConstants<double>::twoPi * 0.05; // a tenth of Nyquist

        for (int i = 0; i < 64; ++i)
        {
            const auto fraction = i / 64.0;
            const auto phase = 0.3 + 0.1 * i;

            float taps[Table::numTaps];
            for (int k = 0; k < Table::numTaps; ++k)
                taps[k] = (float)std::sin (w * (k - 3) + phase);

            EXPECT_NEAR (table.interpolate (taps, 7.0 + fraction), std::sin (w * fraction + phase), 2.0e-3) << fraction;
        }
    }
} // namespace

namespace
{
    // Four at once must give each of the four single calls' results bit for bit, at any phases.
    TEST (SincInterpolationTableTest, FourAtOnceMatchesFourSingleCalls)
    {
        const hv::SincInterpolationTable table;
        std::mt19937 random (17);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        std::uniform_real_distribution<double> fraction (0.0, 1.0);

        std::vector<float> signal (64);
        for (auto& x : signal)
            x = sample (random);
        signal[20] = 0.0f; // zeros and tiny values in the taps too
        signal[21] = 1.0e-30f;

        for (int trial = 0; trial < 2000; ++trial)
        {
            const float* taps[4];
            int rows[4];
            float blends[4];
            float expected[4];

            for (int j = 0; j < 4; ++j)
            {
                // Phases on the row boundaries as well as between them.
                const auto position = trial % 7 == 0 ? (trial + j) % 33 / 32.0 : fraction (random);
                taps[j] = signal.data() + (trial * 3 + j * 11) % 56;
                hv::SincInterpolationTable::phaseOf (position, rows[j], blends[j]);
                expected[j] = table.interpolate (taps[j], position);
            }

            float actual[4];
            table.interpolateFour (taps, rows, blends, actual);
            for (int j = 0; j < 4; ++j)
                ASSERT_EQ (actual[j], expected[j]) << "trial " << trial << ", lane " << j;
        }
    }
} // namespace
