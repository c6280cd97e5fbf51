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

    juce::Component* KeyboardFocusRequest::getWaitingComponent()
    {
        auto* instance = getInstanceWithoutCreating();
        return instance != nullptr ? instance->waiting.getComponent() : nullptr;
    }

    KeyboardFocusRequest::~KeyboardFocusRequest()
    {
        stopWaiting();
        clearSingletonInstance();
    }

    void KeyboardFocusRequest::wait (juce::Component& target)
    {
        waiting = &target;
        if (!listening)
        {
            juce::Desktop::getInstance().addFocusChangeListener (this);
            listening = true;
        }
    }

    void KeyboardFocusRequest::stopWaiting()
    {
        waiting = nullptr;
        if (listening)
        {
            juce::Desktop::getInstance().removeFocusChangeListener (this);
            listening = false;
        }
    }

    void KeyboardFocusRequest::globalFocusChanged (juce::Component* focused)
    {
        auto* target = waiting.getComponent();
        if (target == nullptr || !target->isShowing())
        {
            stopWaiting();
            return;
        }

        // Focus moving inside another of our windows says nothing about the waiting one.
        if (focused == nullptr || focused->getTopLevelComponent() != target->getTopLevelComponent())
            return;

        // Its window is active again: the keys go where they were asked for.
        stopWaiting();
        if (focused != target)
            target->grabKeyboardFocus();
    }
} // namespace hv
