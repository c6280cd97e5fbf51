/*
 * Collects a popup's focusable components once, in the constructor, and answers every focus query
 * from that list. The parent passed to a query is ignored, so the popup given at construction
 * alone decides where focus can go. The list holds plain pointers and is not refreshed, so a
 * changed popup needs a new traverser.
 */
#include "PopupFocusTraverser.h"

#include <algorithm>

namespace hv
{
    PopupFocusTraverser::PopupFocusTraverser (juce::Component* popup)
    {
        if (popup == nullptr)
            return;

        if (popup->getWantsKeyboardFocus() && popup->isShowing())
            components.push_back (popup);

        // JUCE lists only what lies below the popup, not the popup itself, so this adds no
        // duplicate.
        for (auto* c : juce::KeyboardFocusTraverser().getAllComponents (popup))
            components.push_back (c);
    }

    juce::Component* PopupFocusTraverser::getDefaultComponent (juce::Component*)
    {
        return components.empty() ? nullptr : components.front();
    }

    juce::Component* PopupFocusTraverser::getNextComponent (juce::Component* current)
    {
        return step (current, 1);
    }

    juce::Component* PopupFocusTraverser::getPreviousComponent (juce::Component* current)
    {
        return step (current, -1);
    }

    std::vector<juce::Component*> PopupFocusTraverser::getAllComponents (juce::Component*)
    {
        return components;
    }

    juce::Component* PopupFocusTraverser::step (juce::Component* current, int direction) const
    {
        if (components.empty())
            return nullptr;

        const auto count = (int)components.size();
        const auto found = std::find (components.begin(), components.end(), current);

        // From outside the popup the keys enter it at its first (or, backwards, last) component.
        if (found == components.end())
            return direction > 0 ? components.front() : components.back();

        const auto index = (int)std::distance (components.begin(), found);
        // Adding count keeps the sum from going negative: with three components, back from index 0
        // gives (0 - 1 + 3) % 3 = 2, the last.
        return components[(size_t)((index + direction + count) % count)];
    }
} // namespace hv
