#pragma once

#include <array>
#include <cmath>

namespace hv
{
    /** The windowed-sinc kernel of the resampler: 8 taps at 32 fractional phases, plus a 33rd row
        (the first one moved by a tap) so that the blend between neighbouring phases never reads past
        the table.

        Row ρ holds the tap weights for a point ρ/32 of a sample past tap 3. Each row is normalised to
        sum to 1, so a constant signal comes out unchanged at every phase.
    */
    class SincInterpolationTable
    {
    public:
        static constexpr int numTaps = 8;
        static constexpr int numPhases = 32;
        static constexpr int numRows = numPhases + 1;

        /** Builds the table; cheap enough for prepare, never called on the audio thread. */
        SincInterpolationTable();

        /** Interpolates at the fractional part of position, between taps[3] and taps[4]: the phase's
            two neighbouring rows are applied and blended linearly. position must not be negative. */
        template <typename PositionType>
        float interpolate (const float* taps, PositionType position) const noexcept
        {
            int row = 0;
            float blend = 0.0f;
            phaseOf (position, row, blend);
            return interpolate (taps, row, blend);
        }

        /** interpolate() at a phase row and blend as phaseOf() gives them. */
        float interpolate (const float* taps, int row, float blend) const noexcept
        {
            const auto& lower = rows[(size_t)row];
            const auto& upper = rows[(size_t)row + 1];

            float a = 0.0f, b = 0.0f;
            for (int k = 0; k < numTaps; ++k)
            {
                a += lower[(size_t)k] * taps[k];
                b += upper[(size_t)k] * taps[k];
            }

            return a + (b - a) * blend;
        }

        /** Four interpolate() calls at once, each output exactly what its own call would give:
            out[j] = interpolate (taps[j], position of phase row rows[j] and blend blends[j]), with
            rows[j] and blends[j] as interpolate() derives them from a position. */
        void interpolateFour (const float* const* taps,
                              const int* rowIndices,
                              const float* blends,
                              float* out) const noexcept;

        /** The row and blend interpolate() uses for a position. */
        template <typename PositionType>
        static void phaseOf (PositionType position, int& row, float& blend) noexcept
        {
            const auto phase = (position - std::trunc (position)) * PositionType (numPhases);
            row = (int)phase;
            blend = (float)(phase - (PositionType)row);
        }

        const std::array<float, numTaps>& getRow (int row) const noexcept { return rows[(size_t)row]; }

    private:
        std::array<std::array<float, numTaps>, numRows> rows {};
    };
} // namespace hv
