#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace hv
{
    /** The usable area of a display in logical pixels and its scale as the windowing system reports it. */
    struct DisplayInfo
    {
        juce::Rectangle<int> userArea;
        double scale = 1.0;
    };

    /** What the editors ask of the machine and the host they run in, as functions so tests can put any
        display, host or processor in place of the real ones.

        The defaults come from JUCE: `displayFor` gives the display that holds most of the rectangle,
        the primary display when none holds any of it, and nothing when the system has no display;
        the host rules come from `juce::PluginHostType`; the CPU brand and OS name from
        `juce::SystemStats`. Message thread only. */
    struct HostEnvironment
    {
        /** The display for a rectangle in logical desktop coordinates; nullopt when there is none. */
        std::function<std::optional<DisplayInfo> (juce::Rectangle<int>)> displayFor;

        /** True in hosts that keep a plug-in window no taller than the window it sits in. */
        std::function<bool()> hostLimitsToParentHeight;

        /** True in hosts whose plug-in windows need the keyboard focus checked by hand. */
        std::function<bool()> hostNeedsFocusCheck;

        /** True in hosts whose window first gives a view it has just attached less room than the size
            the view reported: Ardour makes its window that size, its own button bar included. */
        std::function<bool()> hostOpensViewSmaller;

        /** True while any mouse button is held down, over any window of the display. */
        std::function<bool()> mouseButtonHeld;

        /** The processor's brand string, e.g. "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz". */
        std::function<juce::String()> cpuBrand;

        /** The operating system's name, "Linux" here. */
        std::function<juce::String()> operatingSystemName;

        /** The environment in use: the JUCE defaults unless a test has put another in place. */
        static HostEnvironment& current();

        /** The default display lookup over a given list: the display with the largest share of the
            rectangle, the main one when none holds any of it (the first when none is marked main),
            nullopt for an empty list. */
        static std::optional<DisplayInfo> displayAmong (const juce::Array<juce::Displays::Display>& displays,
                                                        juce::Rectangle<int> area);

        /** An environment holding the JUCE defaults. */
        static HostEnvironment defaults();

        /** Puts an environment in place; members left empty keep their JUCE defaults. */
        static void overrideForTests (HostEnvironment replacement);

        /** Puts the JUCE defaults back. */
        static void resetForTests();
    };
} // namespace hv
