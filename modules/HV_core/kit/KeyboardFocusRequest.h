#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hv
{
    /** Asks for the keyboard focus for a component the way a desktop application should: inside the
        active window it moves at once, but a window of ours on the desktop that is not the active one
        takes no keyboard from the program the user is typing in. There the request waits, and the
        component gets the keys when the user comes back to its window.

        The framework's grabKeyboardFocus() activates an inactive top-level window on X, so a popup
        that opens on a timer (a take that ended on its own, a save that finished) or the first tick
        of a slow start would pull the keys out of whatever else the user works in. Plug-in editors,
        which live inside a host's window, are left to the framework and the host.

        Message thread only. */
    class KeyboardFocusRequest final : private juce::Timer, private juce::DeletedAtShutdown
    {
    public:
        static void request (juce::Component& target);

        ~KeyboardFocusRequest() override;

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (KeyboardFocusRequest)

    private:
        KeyboardFocusRequest() = default;

        void wait (juce::Component& target);
        void stopWaiting();
        void timerCallback() override;

        /** Ticks of 100 ms the keys must stay with the component before the request is done. */
        static constexpr int ticksToSettle = 3;

        juce::Component::SafePointer<juce::Component> waiting;
        int ticksHeld = 0;
    };
} // namespace hv
