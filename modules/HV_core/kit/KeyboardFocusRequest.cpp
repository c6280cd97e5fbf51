#include "KeyboardFocusRequest.h"

namespace hv
{
    JUCE_IMPLEMENT_SINGLETON (KeyboardFocusRequest)

    namespace
    {
        /** A top-level window of its own on the desktop, as the application's windows are; a plug-in
            editor's peer sits inside the host's window. */
        bool isOwnDesktopWindow (const juce::ComponentPeer& peer)
        {
            return (peer.getStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar) != 0;
        }
    } // namespace

    void KeyboardFocusRequest::request (juce::Component& target)
    {
        auto* peer = target.getPeer();
        if (peer == nullptr || !target.isShowing() || !isOwnDesktopWindow (*peer) || peer->isFocused())
        {
            // A newer request in an active window replaces an older one still waiting.
            if (auto* instance = getInstanceWithoutCreating())
                instance->stopWaiting();
            target.grabKeyboardFocus();
            return;
        }

        getInstance()->wait (target);
    }

    KeyboardFocusRequest::~KeyboardFocusRequest()
    {
        stopWaiting();
        clearSingletonInstance();
    }

    void KeyboardFocusRequest::wait (juce::Component& target)
    {
        waiting = &target;
        ticksHeld = 0;
        // The window's own focus events can come late, after a hand-over, or not at all when the user
        // leaves and comes back while the message thread is busy: the X server is asked instead.
        startTimer (100);
    }

    void KeyboardFocusRequest::stopWaiting()
    {
        waiting = nullptr;
        stopTimer();
    }

    void KeyboardFocusRequest::timerCallback()
    {
        auto* target = waiting.getComponent();
        auto* peer = target != nullptr ? target->getPeer() : nullptr;
        if (peer == nullptr || !target->isShowing())
        {
            stopWaiting();
            return;
        }

        if (!peer->isFocused())
        {
            ticksHeld = 0;
            return;
        }

        // Its window has the keyboard again: the keys go where they were asked for, and stay there
        // while the window's own late focus events settle.
        if (!target->hasKeyboardFocus (true))
        {
            ticksHeld = 0;
            target->grabKeyboardFocus();
            return;
        }

        if (++ticksHeld >= ticksToSettle)
            stopWaiting();
    }
} // namespace hv
