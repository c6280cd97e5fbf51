#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace hv
{
    /** A first-order low- or high-pass from the bilinear transform (no pre-warping beyond the
        transform's own), in transposed direct form, with one state per channel.

        For f and fs: w = 2πf, K = w / tan (w / 2fs), r = K / w; low-pass b0 = b1 = 1 / (1 + r),
        high-pass b0 = r / (1 + r), b1 = -b0; both a1 = (1 - r) / (1 + r). The frequency is held
        between 1 Hz and 0.49 fs so the design never divides by zero.
    */
    class FirstOrderFilter
    {
    public:
        static constexpr int maxChannels = 2;

        void setLowPass (float frequency, float sampleRate) noexcept
        {
            const auto r = ratio (frequency, sampleRate);
            b0 = 1.0f / (1.0f + r);
            b1 = b0;
            a1 = (1.0f - r) / (1.0f + r);
        }

        void setHighPass (float frequency, float sampleRate) noexcept
        {
            const auto r = ratio (frequency, sampleRate);
            b0 = r / (1.0f + r);
            b1 = -b0;
            a1 = (1.0f - r) / (1.0f + r);
        }

        void reset() noexcept { state.fill (0.0f); }

        /** Audio thread. */
        float processSample (float x, int channel) noexcept
        {
            auto& z = state[(size_t)channel];
            const auto y = b0 * x + z;
            z = b1 * x - a1 * y;
            return y;
        }

    private:
        static float ratio (float frequency, float sampleRate) noexcept
        {
            constexpr float twoPi = 6.2831855f;
            const auto f = std::clamp (frequency, 1.0f, 0.49f * sampleRate);
            const auto w = twoPi * f;
            const auto k = w / std::tan (w / (2.0f * sampleRate));
            return k / w;
        }

        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;
        std::array<float, maxChannels> state {};
    };
} // namespace hv
