#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace app_test
{
    /** A mapped top-level window of the display: its X id and its area on the screen. */
    struct TopLevelWindow
    {
        unsigned long id = 0;
        juce::String title;
        juce::Rectangle<int> area;
    };

    /** The viewable windows directly under the root, in stacking order (bottom first). Empty when
        there is no display. */
    std::vector<TopLevelWindow> viewableTopLevelWindows();

    /** The viewable windows titled exactly so. */
    std::vector<TopLevelWindow> windowsTitled (const juce::String& title);

    /** Presses and releases a key (an X keysym) through XTest. */
    bool pressKey (unsigned long keysym);

    /** Turns the mouse wheel at a screen position through XTest, as many notches as asked: away from
        the user (up) for positive counts, towards for negative ones. */
    bool scrollAt (juce::Point<int> position, int notches);

    // Under a window manager, which puts each window in a frame of its own and keeps its own lists:

    /** True once a window manager that follows the desktop conventions runs on the display. */
    bool windowManagerRuns();

    /** The windows it manages that are titled exactly so, in its stacking order (bottom first). */
    std::vector<unsigned long> managedWindowsTitled (const juce::String& title);

    /** Every window it manages, in its stacking order (bottom first). */
    std::vector<unsigned long> managedStacking();

    /** The window it has made active; 0 when none. */
    unsigned long activeWindow();

    /** Whether the window is minimised (its state is iconic). */
    bool isMinimised (unsigned long window);

    /** Asks the window manager to minimise the window, as its title bar's button would. */
    bool minimise (unsigned long window);
} // namespace app_test
