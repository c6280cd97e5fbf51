#pragma once

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** Returns a copy of source rescaled to width x height with the named filter ("lanczos3"), in
        the source's pixel format; the source is left alone.

        Channels: RGB 3, ARGB 4 (premultiplied colours are un-premultiplied for filtering and
        premultiplied again afterwards), anything else 1. Samples go through a gamma of 1 / gamma
        on the way in and gamma on the way out (every caller passes 1).

        Returns a null image for a null source, a target side below 1, a source side above 40000
        ("Image is too large !" on standard output) or when memory runs out ("Out of memory!").
    */
    juce::Image resampleImage (const juce::Image& source, int width, int height, const char* filterName, float gamma);

    /** The same, with the resampler's loops forced onto one instruction set (for tests and
        benchmarks; a path the CPU cannot run falls back to the best one). */
    juce::Image
    resampleImage (const juce::Image& source, int width, int height, const char* filterName, float gamma, bool useAvx2);
} // namespace hv
