#include "ToneDialComponentNames.h"

namespace hv
{
    // One entry a line, each text one literal, so a text can be found as it reads on screen. They are
    // shown as they stand, slips included.
    // clang-format off
    ToneDialComponentNames::ToneDialComponentNames()
        : vibrelEffect { "Vibrel effect", "Vibrel On/Off", "Switches the Vibrel effect on or off." }
        , delayEffect { "Delay effect", "Delay On/Off", "Switches the delay effect on or off." }
        , stereoPan { "Stereo pan", "Sets the dry signal pan", "Pan the dry signal left or right while keeping the stereo effects balanced." }
        , advancedPanel { "Advanced settings panel", "Advanced panel Open/Close", "Open or close the advanced panel to adjust Delay and Vibrel settings." }
        , vibrelAmount { "Vibrel effect amount", "Set the amount of Vibrel effect", "Sets how much of the Vibrel effect will be blended with the dry signal." }
        , vibrelDepth { "Vibrel depth amount", "Set the depth of Vibrel", "Sets the intensity of the Vibrel effect." }
        , delayTimeMs { "Delay time", "Set delay time in milliseconds.", "Sets the interval between repeats. Use the sync switch to display note values." }
        , delayTimeNote { "Delay time", "Set delay time in note values.", "Sets the interval between repeats. Use the sync switch to display millisecond values." }
        , delayFeedback { "Delay feedback", "Set the amount of delay feedback", "Determines how many delay repeats you will hear." }
        , delayLevel { "Delay level", "Set the volume level of the delay", "Sets how much of the wet Delay effect will be blended with the dry signal." }
        , delaySync { "Delay sync", "Toggle Sync On/Off", "Choose between milliseconds or note values to control the repeat interval length." }
        , delayPingPong { "Delay ping-ping", "Toggle PingPong On/Off", "Make the signal bounce between left and right speaker. Available only when the output is stereo." }
    {
        // This amp ships with one cab of its own; its help text stays the one-knob face's.
        cab1.name = "Matched Cab";
        cab1.description = "Use the matched cab";

        // The two pedal switches are the effect switches here.
        pedal = vibrelEffect;
        pedal2 = delayEffect;
    }
    // clang-format on
} // namespace hv
