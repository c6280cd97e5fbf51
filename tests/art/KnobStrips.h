#pragma once

#include <string>

namespace art
{
    /** One filmstrip knob: 127 frames named prefix + three digits, e.g. "dial2_0" + "063" + "_png". */
    struct KnobStrip
    {
        const char* prefix;
        int width;
        int height;
        // Where the knob sits in each frame, in pixels: its centre, the radius of its skirt, and the ring
        // of the skirt that the cream pointer line crosses.
        float centreX;
        float centreY;
        float skirtRadius;
        float pointerRingInner;
        float pointerRingOuter;
        float capRadius;
        // The pan knob's printed arc, which runs from the centre mark to the pointer (0: no arc).
        float arcRadius = 0.0f;
    };

    inline constexpr int knobFrameCount = 127;

    inline constexpr KnobStrip knobStrips[] = {
        { "DialWithRef0", 320, 309, 160.0f, 160.0f, 84.0f, 66.0f, 78.0f, 58.8f }, // gain knob with its scale
        { "dial2_0", 120, 120, 46.0f, 60.0f, 42.0f, 32.5f, 39.0f, 28.6f },        // delay knobs, left of centre
        { "dial3_0", 120, 120, 60.0f, 60.0f, 44.0f, 34.0f, 41.0f, 29.0f },        // Vibrel amount
        { "dial4_0", 120, 120, 60.0f, 60.0f, 44.0f, 34.0f, 41.0f, 29.0f },        // Vibrel depth
        { "pan_0", 48, 48, 24.0f, 24.0f, 15.5f, 11.9f, 14.4f, 10.2f, 20.15f },    // pan knob with its ring
    };

    /** The catalogue name of one frame, as the knob builds it: "DialWithRef0" and 7 give "DialWithRef0007_png". */
    inline std::string knobFrameResource (const char* prefix, int frame)
    {
        std::string digits = std::to_string (frame);
        digits.insert (0, 3 - digits.size(), '0');
        return prefix + digits + "_png";
    }
} // namespace art
