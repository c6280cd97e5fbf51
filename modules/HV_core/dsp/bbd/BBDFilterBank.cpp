#include "BBDFilterBank.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>

namespace hv
{
    namespace
    {
        // The build targets baseline x86-64, so this is SSE2's four floats unless a unit is compiled
        // for more; every table below is padded to a multiple of any width.
        using Batch = xsimd::batch<float>;
        constexpr int lanes = (int)Batch::size;
        static_assert (BBDFilterBank::maxTicksPerSample % lanes == 0);
        static_assert (lanes >= 4);
    } // namespace

    const BBDFilterBank::Prototype BBDFilterBank::inputPrototype {
        9900.0,
        { std::complex<double> (-10329.2715, -329.848), std::complex<double> (366.990557, -1811.4318) },
        { std::complex<double> (-55482.0, -25082.0), std::complex<double> (-26292.0, -59437.0) },
    };

    const BBDFilterBank::Prototype BBDFilterBank::outputPrototype {
        9500.0,
        { std::complex<double> (-11256.0, -99566.0), std::complex<double> (-13802.0, -24606.0) },
        { std::complex<double> (-51468.0, -21437.0), std::complex<double> (-26276.0, -59699.0) },
    };

    BBDFilterBank::BBDFilterBank (const Prototype& p) noexcept
        : prototype (p)
        , cutoffHz ((float)p.referenceHz)
    {
        updateCoefficients();
    }

    void BBDFilterBank::prepare (double newSampleRate) noexcept
    {
        if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
            sampleRate = newSampleRate;

        updateCoefficients();
        reset();
    }

    void BBDFilterBank::reset() noexcept
    {
        state = {};
        pending = {};
    }

    void BBDFilterBank::setCutoff (float hz) noexcept
    {
        if (!(hz > 0.0f) || !std::isfinite (hz))
            return;

        // Far beyond any musical use, and keeps the scaled gains and exponents well inside float.
        hz = std::clamp (hz, 10.0f, 200000.0f);
        if (hz == cutoffHz)
            return;

        cutoffHz = hz;
        updateCoefficients();
    }

    void BBDFilterBank::setTickInterval (double samples) noexcept
    {
        if (!(samples > 0.0) || !std::isfinite (samples) || samples == tickInterval)
            return;

        tickInterval = samples;
        updateTickPowers();
    }

    void BBDFilterBank::updateCoefficients() noexcept
    {
        const auto scale = (double)cutoffHz / prototype.referenceHz;
        const auto period = 1.0 / sampleRate;
        double sumOfRatios = 0.0;

        for (size_t m = 0; m < 2; ++m)
        {
            const auto pole = prototype.poles[m] * scale;
            const auto residue = prototype.residues[m] * scale;

            polePerSample[m] = pole * period;
            exponentRe[m] = (float)polePerSample[m].real();
            exponentIm[m] = (float)polePerSample[m].imag();

            const auto a = std::exp (polePerSample[m]);
            perSample[m] = { (float)a.real(), (float)a.imag() };

            // A host sample is an impulse of area T; the conjugate section doubles the real part.
            const auto b = 2.0 * residue * period;
            inputGain[m] = { (float)b.real(), (float)b.imag() };

            // The step response of r / (s - p) is (r / p) (exp (p t) - 1): the exponential part
            // lives in the state, the constant part is the held value's share H0.
            const auto ratio = residue / pole;
            outputGain[m] = { (float)(2.0 * ratio.real()), (float)(2.0 * ratio.imag()) };
            sumOfRatios += 2.0 * ratio.real();
        }

        holdGain = (float)-sumOfRatios;
        updateTickPowers();
    }

    void BBDFilterBank::updateTickPowers() noexcept
    {
        // Events of one kind in a sample: at most floor (1 / interval) + 1.
        const auto needed = std::floor (1.0 / tickInterval) + 2.0;
        numPowers = (int)std::min ((double)maxTicksPerSample, needed);

        for (size_t m = 0; m < 2; ++m)
        {
            const auto step = std::exp (polePerSample[m] * tickInterval);
            std::complex<double> power (1.0, 0.0);

            // |step| < 1, so the powers only shrink. Entries beyond numPowers keep older finite
            // values; they only ever meet zero padding or unused lanes.
            std::complex<double> previous (0.0, 0.0);

            for (int k = 0; k < numPowers; ++k)
            {
                powerRe[m][k] = (float)power.real();
                powerIm[m][k] = (float)power.imag();

                const auto weight = k == 0 ? power : power - previous;
                readWeightRe[m][maxTicksPerSample - 1 - k] = (float)weight.real();
                readWeightIm[m][maxTicksPerSample - 1 - k] = (float)weight.imag();

                previous = power;
                power *= step;
            }
        }
    }

    void BBDFilterBank::computePhases (const BBDFilterBank& input,
                                       float inputTime,
                                       const BBDFilterBank& output,
                                       float outputTime,
                                       Phase& inputPhase,
                                       Phase& outputPhase) noexcept
    {
        alignas (64) float re[lanes] = {};
        alignas (64) float im[lanes] = {};

        re[0] = input.exponentRe[0] * inputTime;
        re[1] = input.exponentRe[1] * inputTime;
        re[2] = output.exponentRe[0] * outputTime;
        re[3] = output.exponentRe[1] * outputTime;
        im[0] = input.exponentIm[0] * inputTime;
        im[1] = input.exponentIm[1] * inputTime;
        im[2] = output.exponentIm[0] * outputTime;
        im[3] = output.exponentIm[1] * outputTime;

        const auto magnitude = xsimd::exp (Batch::load_aligned (re));
        const auto sinCos = xsimd::sincos (Batch::load_aligned (im));
        (magnitude * sinCos.second).store_aligned (re);
        (magnitude * sinCos.first).store_aligned (im);

        inputPhase.re = { re[0], re[1] };
        inputPhase.im = { im[0], im[1] };
        outputPhase.re = { re[2], re[3] };
        outputPhase.im = { im[2], im[3] };
    }

    void BBDFilterBank::writeTicks (const Phase& firstTick, int numTicks, float* out) const noexcept
    {
        // Each event's value is Re (sum of c × power[k]) with c the section's state, moved to the
        // first event and weighted by its input gain: one complex factor per section per sample.
        std::array<Complex, 2> c;
        for (size_t m = 0; m < 2; ++m)
            c[m] = multiply (multiply (inputGain[m], state[m]), { firstTick.re[m], firstTick.im[m] });

        const Batch c0re (c[0].re), c0im (c[0].im), c1re (c[1].re), c1im (c[1].im);

        for (int k = 0; k < numTicks; k += lanes)
        {
            const auto v = c0re * Batch::load_aligned (powerRe[0] + k) - c0im * Batch::load_aligned (powerIm[0] + k)
                           + c1re * Batch::load_aligned (powerRe[1] + k) - c1im * Batch::load_aligned (powerIm[1] + k);
            v.store_aligned (out + k);
        }
    }

    void BBDFilterBank::exciteTicks (const float* bucketsOldestFirst,
                                     int numTicks,
                                     float previousValue,
                                     const Phase& newestTick) noexcept
    {
        // The output is driven by the steps between reads, each weighted by how far its section has
        // decayed by the newest read: sum of (b[k] - b[k - 1]) power[newest - k]. Regrouped per
        // read, that is a dot product of the reads with the weight table, less the value held
        // before them times power[numTicks - 1]. Reading the buckets straight from the line saves
        // forming the steps one by one.
        const auto first = maxTicksPerSample - numTicks;
        Batch sum0re (0.0f), sum0im (0.0f), sum1re (0.0f), sum1im (0.0f);

        for (int k = 0; k < numTicks; k += lanes)
        {
            const auto b = Batch::load_unaligned (bucketsOldestFirst + k);
            sum0re = xsimd::fma (b, Batch::load_unaligned (readWeightRe[0] + first + k), sum0re);
            sum0im = xsimd::fma (b, Batch::load_unaligned (readWeightIm[0] + first + k), sum0im);
            sum1re = xsimd::fma (b, Batch::load_unaligned (readWeightRe[1] + first + k), sum1re);
            sum1im = xsimd::fma (b, Batch::load_unaligned (readWeightIm[1] + first + k), sum1im);
        }

        Batch rows[lanes] = { sum0re, sum0im, sum1re, sum1im };
        for (int row = 4; row < lanes; ++row)
            rows[row] = Batch (0.0f);

        alignas (64) float sums[lanes];
        xsimd::haddp (rows).store_aligned (sums);

        const auto oldest = numTicks - 1;

        for (size_t m = 0; m < 2; ++m)
        {
            const Complex total { sums[2 * m] - previousValue * powerRe[m][oldest],
                                  sums[2 * m + 1] - previousValue * powerIm[m][oldest] };
            const auto e = multiply (total, { newestTick.re[m], newestTick.im[m] });
            pending[m].re += e.re;
            pending[m].im += e.im;
        }
    }
} // namespace hv
