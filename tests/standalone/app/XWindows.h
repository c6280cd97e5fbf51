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

    /** The frame the window manager put around a window, left, right, top and bottom; nothing when it
        has said none. */
    std::vector<unsigned long> frameExtents (unsigned long window);

    /** Whether a window asks the window manager to tell it of a protocol ("WM_DELETE_WINDOW": its
        close button asks the program instead of killing it). */
    bool takesProtocol (unsigned long window, const char* protocol);

    /** A window of another program that has the keyboard: made, shown and given the keyboard on
        construction, gone on destruction. */
    class OtherProgramWindow
    {
    public:
        explicit OtherProgramWindow (juce::Rectangle<int> area);
        ~OtherProgramWindow();

        /** Its X id; 0 when there is no display. */
        unsigned long id() const noexcept { return window; }

    private:
        void* display = nullptr;
        unsigned long window = 0;
    };

    /** The X window that has the keyboard: 0 for none, 1 when it follows the pointer. */
    unsigned long keyboardFocus();
} // namespace app_test
