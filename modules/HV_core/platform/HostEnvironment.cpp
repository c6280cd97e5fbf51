/*
 * Answers the editors' questions about display, host and machine through a table of functions, and
 * keeps one table for the whole process. Callers get that table by reference, so replacing or
 * resetting it assigns into the same object, and a reference taken earlier sees the new functions.
 * A partial replacement is completed from fresh defaults before it goes in. No lock guards the
 * shared table, so its use has to stay on one thread.
 */
#include "HostEnvironment.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace hv
{
    namespace
    {
        std::optional<DisplayInfo> displayForRect (juce::Rectangle<int> area)
        {
            return HostEnvironment::displayAmong (juce::Desktop::getInstance().getDisplays().displays, area);
        }

        HostEnvironment& instance()
        {
            static HostEnvironment environment = HostEnvironment::defaults();
            return environment;
        }
    } // namespace

    std::optional<DisplayInfo> HostEnvironment::displayAmong (const juce::Array<juce::Displays::Display>& displays,
                                                              juce::Rectangle<int> area)
    {
        // JUCE's own lookup hands back the last display when none overlaps the rectangle; the editors
        // want the main one then.
        if (displays.isEmpty())
            return std::nullopt;

        // Points into the caller's list, so the result is copied out of it before returning.
        const juce::Displays::Display* chosen = nullptr;
        // Starting at zero with a strict comparison means a display that only touches the
        // rectangle is not chosen, and of two equal shares the earlier in the list wins.
        int largestOverlap = 0;

        for (const auto& display : displays)
        {
            // Measured on the whole display, panels included, though the result carries the user
            // area. With displays spanning x 0 to 1000 and 1000 to 2000, an 800 by 600 rectangle
            // at x 300 overlaps them by 420000 and 60000, so the first is taken.
            const auto overlap = display.totalArea.getIntersection (area);
            const auto overlapArea = overlap.getWidth() * overlap.getHeight();

            if (overlapArea > largestOverlap)
            {
                largestOverlap = overlapArea;
                chosen = &display;
            }
        }

        if (chosen == nullptr)
            for (const auto& display : displays)
                if (display.isMain)
                {
                    chosen = &display;
                    break;
                }

        if (chosen == nullptr)
            chosen = &displays.getReference (0);

        return DisplayInfo { chosen->userArea, chosen->scale };
    }

    HostEnvironment& HostEnvironment::current()
    {
        return instance();
    }

    HostEnvironment HostEnvironment::defaults()
    {
        HostEnvironment environment;
        environment.displayFor = displayForRect;
        environment.hostLimitsToParentHeight = [] { return juce::PluginHostType().isAbletonLive(); };
        environment.hostNeedsFocusCheck = [] { return juce::PluginHostType().isProTools(); };
        environment.hostOpensViewSmaller = [] { return juce::PluginHostType().isArdour(); };
        // The realtime query asks for the buttons' state now, not the state left by the last event
        // handled.
        environment.mouseButtonHeld = []
        { return juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown(); };
        environment.cpuBrand = [] { return juce::SystemStats::getCpuModel(); };
        environment.operatingSystemName = [] { return juce::SystemStats::getOperatingSystemName(); };
        return environment;
    }

    void HostEnvironment::overrideForTests (HostEnvironment replacement)
    {
        auto fallback = defaults();

        if (!replacement.displayFor)
            replacement.displayFor = std::move (fallback.displayFor);
        if (!replacement.hostLimitsToParentHeight)
            replacement.hostLimitsToParentHeight = std::move (fallback.hostLimitsToParentHeight);
        if (!replacement.hostNeedsFocusCheck)
            replacement.hostNeedsFocusCheck = std::move (fallback.hostNeedsFocusCheck);
        if (!replacement.hostOpensViewSmaller)
            replacement.hostOpensViewSmaller = std::move (fallback.hostOpensViewSmaller);
        if (!replacement.mouseButtonHeld)
            replacement.mouseButtonHeld = std::move (fallback.mouseButtonHeld);
        if (!replacement.cpuBrand)
            replacement.cpuBrand = std::move (fallback.cpuBrand);
        if (!replacement.operatingSystemName)
            replacement.operatingSystemName = std::move (fallback.operatingSystemName);

        // Assigned only once every member is filled, because calling an empty std::function
        // throws.
        instance() = std::move (replacement);
    }

    void HostEnvironment::resetForTests()
    {
        instance() = defaults();
    }
} // namespace hv
