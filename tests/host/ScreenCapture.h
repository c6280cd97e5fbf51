#pragma once

#include <juce_graphics/juce_graphics.h>

namespace host
{
    /** The pixels the X server shows in an area of the screen (root window coordinates), as an RGB
        image; what a user sees, embedded plug-in windows included. A null image when there is no
        display or the area lies off the screen. */
    juce::Image captureScreenArea (juce::Rectangle<int> area);

    /** A real left click at a screen position, through the XTest extension, as the pointer and button
        of the user would make it; afterwards the pointer rests at restPosition. False when the display
        or the extension is missing. */
    bool clickAt (juce::Point<int> position, juce::Point<int> restPosition);

    /** Moves the pointer to a screen position through XTest, as the user's mouse would; false when
        the display or the extension is missing. */
    bool movePointer (juce::Point<int> position);

    /** Presses or releases the left mouse button through XTest where the pointer is; false when the
        display or the extension is missing. */
    bool setButton (bool pressed);

    /** A real press and release of the key with the given X key symbol (0x20 for Space), through the
        XTest extension; it goes to whichever window has the keyboard. False without the extension. */
    bool pressKey (unsigned long keySymbol);

    /** The X window that has the keyboard focus, or 0 when there is no display. */
    unsigned long inputFocus();

    /** Gives the keyboard focus to an X window, as a window manager does to a window it activates. */
    void setInputFocus (unsigned long window);

    /** Resizes every X window directly inside a window, as a toolkit's socket resizes the window it
        embeds to its own allocation; false without a display. */
    bool resizeChildWindows (unsigned long parent, int width, int height);

    /** Puts an X error handler that ignores errors in place of Xlib's default one, which exits. With no
        window manager some atoms JUCE asks for do not exist; either JUCE of the process (the host's
        and the plug-in's) may have installed the default handler, so call this after the plug-in
        made its view. */
    void ignoreXErrors();
} // namespace host
