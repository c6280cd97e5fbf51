#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
    /** The chord under which the kit's own sliders, toggles, switches and menu button drop the mouse
        here: Ctrl+Alt, since Ctrl alone is the command key and the hosts' fine-adjustment gesture. */
    inline const juce::ModifierKeys mouseFilterChord { juce::ModifierKeys::ctrlModifier
                                                       | juce::ModifierKeys::altModifier };

    /** A synthetic mouse event on a component, from the desktop's main mouse source, for calling a
        widget's mouse handlers directly. Handlers that ask where the real pointer is (a button's
        "is over") still see the real pointer. */
    inline juce::MouseEvent mouseEvent (juce::Component& component,
                                        juce::Point<float> position,
                                        juce::ModifierKeys mods,
                                        juce::Point<float> mouseDownPosition,
                                        int numberOfClicks = 1,
                                        bool mouseWasDragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 position,
                 mods,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &component,
                 &component,
                 now,
                 mouseDownPosition,
                 now,
                 numberOfClicks,
                 mouseWasDragged };
    }

    /** Sends a pointer event through the peer of a component on the desktop, as the windowing system
        would, so that it reaches whatever lies under the point. The real pointer is moved there first
        (handlers ask the server where it is) and the server's own motion event let through before
        the one that carries the buttons. */
    inline void pointerThroughPeer (juce::Component& onDesktop, juce::Point<float> local, juce::ModifierKeys mods = {})
    {
        auto* peer = onDesktop.getPeer();
        if (peer == nullptr)
            return;
        juce::Desktop::setMousePosition (onDesktop.localPointToGlobal (local).roundToInt());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // What X would have recorded for a real button.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                local,
                                mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    /** A left click through the peer: a press and its release at the point, with the keys held (Ctrl,
        Shift...) down through the click and let go after it. */
    inline void clickThroughPeer (juce::Component& onDesktop, juce::Point<float> local, juce::ModifierKeys held = {})
    {
        pointerThroughPeer (onDesktop, local, held);
        pointerThroughPeer (onDesktop, local, held.withFlags (juce::ModifierKeys::leftButtonModifier));
        pointerThroughPeer (onDesktop, local, held);
        if (held.isAnyModifierKeyDown())
            pointerThroughPeer (onDesktop, local);
    }
} // namespace testing_support
