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
} // namespace testing_support
