#include "dsp/SincInterpolationTable.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>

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
