#include "PitchDetector.h"

#include <xsimd/xsimd.hpp>

#include <limits>

PitchDetector::PitchDetector()
{
    nsdf.insertMultiple (0, 0.0f, windowSize);
}

float PitchDetector::getPitch (const float* frame)
{
    keyMaxima.clearQuick();
    periods.clearQuick();
    amplitudes.clearQuick();

    computeNsdf (frame);
    findKeyMaxima();

    auto highest = std::numeric_limits<float>::lowest();

    for (const auto lag : keyMaxima)
    {
        highest = juce::jmax (highest, nsdf.getUnchecked (lag));

        if (nsdf.getUnchecked (lag) > 0.5f)
        {
            interpolatePeak (lag);
            amplitudes.add (turningY);
            periods.add (turningX);
            highest = juce::jmax (highest, turningY);
        }
    }

    if (periods.isEmpty())
        return -1.0f;

    const auto threshold = (float)(0.93 * (double)highest);
    auto period = periods.getFirst();

    for (int i = 0; i < periods.size(); ++i)
    {
        if (amplitudes.getUnchecked (i) >= threshold)
        {
            period = periods.getUnchecked (i);
            break;
        }
    }

    const auto frequency = sampleRate / period;
    return frequency > 42.0f ? frequency : -1.0f;
}

void PitchDetector::computeNsdf (const float* x)
{
    using Batch = xsimd::batch<float>;
    constexpr auto width = (int)Batch::size;

    const auto n = windowSize;
    auto* out = nsdf.getRawDataPointer();

    // Direct sums over j = 0 ... n-1-lag; the lanes keep separate partial sums, so the result may differ
    // from a plain loop in the last bits.
    for (int lag = 0; lag < n; ++lag)
    {
        const auto count = n - lag;
        const auto* a = x;
        const auto* b = x + lag;

        Batch acfLanes (0.0f), energyLanes (0.0f);
        int j = 0;

        for (; j + width <= count; j += width)
        {
            const auto va = Batch::load_unaligned (a + j);
            const auto vb = Batch::load_unaligned (b + j);
            acfLanes = xsimd::fma (va, vb, acfLanes);
            energyLanes = xsimd::fma (va, va, xsimd::fma (vb, vb, energyLanes));
        }

        auto acf = xsimd::hadd (acfLanes);
        auto energy = xsimd::hadd (energyLanes);

        for (; j < count; ++j)
        {
            acf += a[j] * b[j];
            energy += a[j] * a[j] + b[j] * b[j];
        }

        // A silent stretch has no shape to compare: 0 instead of 0/0.
        out[lag] = energy > 0.0f ? 2.0f * acf / energy : 0.0f;
    }
}

void PitchDetector::findKeyMaxima()
{
    const auto n = windowSize;
    const auto* v = nsdf.getRawDataPointer();

    int pos = 0;

    // Skip the positive lobe around lag 0, but never beyond the first third of the window.
    while (pos < (n - 1) / 3 && v[pos] > 0.0f)
        ++pos;

    while (pos < n - 1 && v[pos] <= 0.0f)
        ++pos;

    if (pos == 0)
        pos = 1;

    int current = 0;

    while (pos < n - 1)
    {
        if (v[pos] > v[pos - 1] && v[pos] >= v[pos + 1] && (current == 0 || v[pos] > v[current]))
            current = pos;

        ++pos;

        if (pos < n - 1 && v[pos] <= 0.0f)
        {
            if (current > 0)
            {
                keyMaxima.add (current);
                current = 0;
            }

            while (pos < n - 1 && v[pos] <= 0.0f)
                ++pos;
        }
    }

    // The last positive lobe counts even when no zero crossing closes it.
    if (current > 0)
        keyMaxima.add (current);
}

void PitchDetector::interpolatePeak (int lag)
{
    const auto a = nsdf.getUnchecked (lag - 1);
    const auto b = nsdf.getUnchecked (lag);
    const auto c = nsdf.getUnchecked (lag + 1);
    // Negative at every key maximum: b > a and b >= c.
    const auto bottom = a + c - 2.0f * b;

    turningX = (float)lag + (a - c) / (2.0f * bottom);
    turningY = b - (a - c) * (a - c) / (8.0f * bottom);
}
