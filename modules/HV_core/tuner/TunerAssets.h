#pragma once

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** The tuner's pictures, decoded once and shared through the framework's image cache under
        "<name>@hv_core_tuner_assets". An unknown name or index gives a null image, which draws nothing.

        Keys: "TunerBackground", "TunerArrow", "TunerDelete", "TunerDropdown", "TunerUpDownArrow",
        "TunerMuteButton", "up_normal", "up_hover", "up_down", "down_normal", "down_hover", "down_down",
        "tuner_button_off", "tuner_button_on".
    */
    juce::Image getTunerImage (const juce::String& name);

    /** Note read-out i (0 ... 11: E, F, F sharp, ... D sharp), 160 x 108 pixels. */
    juce::Image loadNoteImages (int index);

    /** LED i of the arc (0 ... 20, left to right): a film strip of four frames stacked from dark
        (frame 0) to fully lit (frame 3), each of the size getLedFrameSize gives. */
    juce::Image loadLedImage (int index);

    /** The frame size of LED i's strip, or an empty rectangle outside 0 ... 20. */
    juce::Rectangle<int> getLedFrameSize (int index);

    constexpr int numTunerNotes = 12;
    constexpr int numTunerLeds = 21;
    constexpr int numLedFrames = 4;
} // namespace hv
