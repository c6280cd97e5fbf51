#include "SincInterpolationTable.h"

#include <juce_core/juce_core.h>

#include <limits>

namespace hv
{
    SincInterpolationTable::SincInterpolationTable()
    {
        // The sinc takes π in single precision, the cos² window π in double; the product is formed in
        // double and stored as float.
        const auto sincPi = (double)juce::MathConstants<float>::pi;
        const auto windowPi = juce::MathConstants<double>::pi;

        for (int row = 0; row < numPhases; ++row)
        {
            for (int k = 0; k < numTaps; ++k)
            {
                const auto d = 3.0 - k + row / (double)numPhases;

                if (d == 0.0)
                {
                    rows[(size_t)row][(size_t)k] = 1.0f;
                    continue;
                }

                const auto x = sincPi * d;
                const auto window = std::cos (windowPi * d / 8.0);
                rows[(size_t)row][(size_t)k] = (float)(std::sin (x) / x * window * window);
            }
        }

        // Phase 32/32 is phase 0 one tap further on.
        const auto& first = rows[0];
        rows[numPhases] = { 0.0f, first[0], first[1], first[2], 1.0f, first[4], first[5], first[6] };

        for (auto& r : rows)
        {
            double sum = 0.0;
            for (auto v : r)
                sum += (double)v;

            for (auto& v : r)
            {
                const auto normalised = (float)((double)v / sum);
                v = std::abs (normalised) < std::numeric_limits<float>::min() ? 0.0f : normalised;
            }
        }
    }
} // namespace hv
