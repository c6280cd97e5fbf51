#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace hv
{
    /** A slider range whose legal values are whole multiples of the step, computed as
        round (v × k) / k with k = 1 / step, so 0.1-steps land on the nearest double to each tenth
        (a float step times a count, or the start plus a count of steps, would not). A skew other
        than 1 bends the travel as juce::NormalisableRange does. */
    inline juce::NormalisableRange<double> makeGridRange (double start, double end, double step, double skew = 1.0)
    {
        const auto stepsPerUnit = std::round (1.0 / step);

        juce::NormalisableRange<double> range (
            start,
            end,
            [skew] (double lo, double hi, double proportion)
            {
                if (skew != 1.0 && proportion > 0.0)
                    proportion = std::exp (std::log (proportion) / skew);

                return lo + (hi - lo) * proportion;
            },
            [skew] (double lo, double hi, double value)
            {
                const auto proportion = juce::jlimit (0.0, 1.0, (value - lo) / (hi - lo));
                return skew == 1.0 ? proportion : std::pow (proportion, skew);
            },
            [stepsPerUnit] (double lo, double hi, double value)
            {
                const auto snapped = std::round (juce::jlimit (lo, hi, value) * stepsPerUnit) / stepsPerUnit;
                return juce::jlimit (lo, hi, snapped);
            });

        range.interval = step;
        range.skew = skew;
        return range;
    }

    /** The skew that puts centre at mid-travel of start … end. */
    inline double skewForCentre (double start, double end, double centre)
    {
        return std::log (0.5) / std::log ((centre - start) / (end - start));
    }
} // namespace hv
