/*
 * Reads pixels off the X screen, injects pointer, button and key events through XTest, and handles
 * input focus and child window sizes. Each operation opens its own display connection and closes
 * it on return, so nothing is shared here between calls. What persists is the server's state:
 * setButton (true), movePointer and setButton (false) together make a drag. The requests are
 * synced, so the server has processed them when a function returns, though the receiving
 * application may not yet have reacted.
 */
#include "ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <memory>

namespace host
{
    namespace
    {
        // unique_ptr calls this only for a non-null display, so a failed open never reaches
        // XCloseDisplay.
        struct DisplayCloser
        {
            void operator() (Display* display) const { XCloseDisplay (display); }
        };
        using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

        DisplayPtr openDisplay()
        {
            // A null name makes Xlib use the DISPLAY environment variable.
            return DisplayPtr (XOpenDisplay (nullptr));
        }

        // The shift that brings a channel given by its mask down to bit 0 and its width in bits.
        juce::uint8 channelOf (unsigned long pixel, unsigned long mask)
        {
            // An empty mask has no lowest set bit, so the search below would not end, and the
            // scaling would divide by zero.
            if (mask == 0)
                return 0;
            int shift = 0;
            while (((mask >> shift) & 1u) == 0)
                ++shift;
            const auto maxValue = mask >> shift;
            const auto value = (pixel & mask) >> shift;
            // Scales to 0..255, rounding to nearest. With mask 0x07E0 the shift is 5 and the
            // maximum 63, so a value of 32 becomes (8160 + 31) / 63 = 130.
            return (juce::uint8) ((value * 255u + maxValue / 2u) / maxValue);
        }
    } // namespace

    juce::Image captureScreenArea (juce::Rectangle<int> area)
    {
        auto display = openDisplay();
        if (display == nullptr || area.isEmpty())
            return {};

        const auto screen = DefaultScreen (display.get());
        const auto root = RootWindow (display.get(), screen);
        const juce::Rectangle<int> screenArea (DisplayWidth (display.get(), screen),
                                               DisplayHeight (display.get(), screen));
        // XGetImage raises an X error for an area that leaves the screen, so even a partly outside
        // area gives a null image.
        if (!screenArea.contains (area))
            return {};

        XSync (display.get(), False);
        auto* ximage = XGetImage (display.get(),
                                  root,
                                  area.getX(),
                                  area.getY(),
                                  (unsigned)area.getWidth(),
                                  (unsigned)area.getHeight(),
                                  AllPlanes,
                                  ZPixmap);
        if (ximage == nullptr)
            return {};

        // The pixels are left uninitialised because the loops below write every one.
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        {
            juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < area.getHeight(); ++y)
            {
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    const auto pixel = XGetPixel (ximage, x, y);
                    out.setPixelColour (x,
                                        y,
                                        juce::Colour (channelOf (pixel, ximage->red_mask),
                                                      channelOf (pixel, ximage->green_mask),
                                                      channelOf (pixel, ximage->blue_mask)));
                }
            }
        }
        // Frees the pixel data along with the structure; there is no return between the fetch and
        // this call.
        XDestroyImage (ximage);
        return image;
    }

    bool clickAt (juce::Point<int> position, juce::Point<int> restPosition)
    {
        auto display = openDisplay();
        if (display == nullptr)
            return false;

        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        // The call needs all four outputs, but only its result matters: without XTest no event can
        // be injected.
        if (!XTestQueryExtension (display.get(), &eventBase, &errorBase, &major, &minor))
            return false;

        const auto screen = DefaultScreen (display.get());
        // The pointer must arrive before the press, as a button event takes effect where the
        // pointer is. Moving on to the rest position afterwards keeps it from hovering over what
        // was clicked.
        XTestFakeMotionEvent (display.get(), screen, position.x, position.y, CurrentTime);
        XSync (display.get(), False);
        XTestFakeButtonEvent (display.get(), 1, True, CurrentTime);
        XSync (display.get(), False);
        XTestFakeButtonEvent (display.get(), 1, False, CurrentTime);
        XSync (display.get(), False);
        XTestFakeMotionEvent (display.get(), screen, restPosition.x, restPosition.y, CurrentTime);
        XSync (display.get(), False);
        return true;
    }

    bool movePointer (juce::Point<int> position)
    {
        auto display = openDisplay();
        if (display == nullptr)
            return false;

        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension (display.get(), &eventBase, &errorBase, &major, &minor))
            return false;

        XTestFakeMotionEvent (display.get(), DefaultScreen (display.get()), position.x, position.y, CurrentTime);
        XSync (display.get(), False);
        return true;
    }

    // Press and release are separate calls, so a caller that presses must also release, or the
    // button stays down for later tests.
    bool setButton (bool pressed)
    {
        auto display = openDisplay();
        if (display == nullptr)
            return false;

        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension (display.get(), &eventBase, &errorBase, &major, &minor))
            return false;

        XTestFakeButtonEvent (display.get(), 1, pressed ? True : False, CurrentTime);
        XSync (display.get(), False);
        return true;
    }

    bool pressKey (unsigned long keySymbol)
    {
        auto display = openDisplay();
        if (display == nullptr)
            return false;

        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension (display.get(), &eventBase, &errorBase, &major, &minor))
            return false;

        // XTest takes key codes, not symbols; 0 means that no key on the current layout gives this
        // symbol. Only that key is pressed, without modifiers.
        const auto code = XKeysymToKeycode (display.get(), (KeySym)keySymbol);
        if (code == 0)
            return false;

        XTestFakeKeyEvent (display.get(), code, True, CurrentTime);
        XSync (display.get(), False);
        XTestFakeKeyEvent (display.get(), code, False, CurrentTime);
        XSync (display.get(), False);
        return true;
    }

    // 0 stands both for a display that can't be opened and for no window having the focus.
    unsigned long inputFocus()
    {
        auto display = openDisplay();
        if (display == nullptr)
            return 0;

        Window focused = 0;
        int revert = 0;
        XGetInputFocus (display.get(), &focused, &revert);
        return (unsigned long)focused;
    }

    void setInputFocus (unsigned long window)
    {
        if (auto display = openDisplay())
        {
            // If the window later becomes unviewable, the focus falls back to its parent. A window
            // that isn't viewable now raises an X error.
            XSetInputFocus (display.get(), (Window)window, RevertToParent, CurrentTime);
            XSync (display.get(), False);
        }
    }

    bool resizeChildWindows (unsigned long parent, int width, int height)
    {
        auto display = openDisplay();
        if (display == nullptr)
            return false;

        Window root = 0, parentOfParent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        // Lists direct children only; deeper descendants are not resized here. A parent without
        // children still counts as success.
        if (XQueryTree (display.get(), (Window)parent, &root, &parentOfParent, &children, &count) == 0)
            return false;
        for (unsigned int i = 0; i < count; ++i)
            XResizeWindow (display.get(), children[i], (unsigned)width, (unsigned)height);
        // Xlib allocated the list and leaves it null when there are no children.
        if (children != nullptr)
            XFree (children);
        XSync (display.get(), False);
        return true;
    }

    // The handler applies to the whole process and replaces Xlib's default, which ends the program
    // on an error. Failed requests then show only in return values, such as the null image of
    // captureScreenArea.
    void ignoreXErrors()
    {
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }
} // namespace host
