#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hv
{
    /** Places a widget on a fractional rectangle.

        The component takes the smallest whole-pixel rectangle that encloses the area as its bounds, and
        floatBounds records where inside those bounds the exact area lies, so the widget can draw on the
        fractional rectangle. Widgets that paint into floatBounds must be placed with setFloatBounds: placed
        with setBounds alone they draw into an empty rectangle.
    */
    class FloatPrecisionPositioner
    {
    public:
        explicit FloatPrecisionPositioner (juce::Component* ownerToPlace) noexcept
            : owner (ownerToPlace)
        {
        }

        /** Places the owner on an area given in the parent's pixels, and always calls its resized(), also
            when only the sub-pixel offset changed. */
        void setFloatBounds (juce::Rectangle<float> area);

        /** The exact rectangle in the owner's own coordinates: the sub-pixel offset and the exact size. */
        juce::Rectangle<float> floatBounds;
        /** Written together with floatBounds, to the same value. */
        juce::Rectangle<float> floatLocalBounds;
        juce::Component* owner = nullptr;

        /** Own sliders and toggle buttons drop mouse events while Ctrl and Cmd are both held. Where the
            command key is Ctrl (Linux, Windows) that test would swallow every plain Ctrl gesture, which
            hosts use for fine adjustment, so there the chord is Ctrl+Alt. */
        static bool ignoresMouse (const juce::MouseEvent& e) noexcept
        {
#if JUCE_MAC
            return e.mods.isCtrlDown() && e.mods.isCommandDown();
#else
            return e.mods.isCtrlDown() && e.mods.isAltDown();
#endif
        }

        /** Presses the switches and the menu button drop: on the Mac a Ctrl-click, which stands for the
            secondary click there; elsewhere the chord of ignoresMouse. */
        static bool ignoresCtrlPress (const juce::MouseEvent& e) noexcept
        {
#if JUCE_MAC
            return e.mods.isCtrlDown();
#else
            return ignoresMouse (e);
#endif
        }
    };
} // namespace hv
