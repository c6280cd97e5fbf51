#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace hv
{
    /** The editor's keyboard traverser while a popup is open: Tab and Shift+Tab step through the
        popup's own focusable components only (the popup first when it takes the keys itself), and
        wrap round inside it, so the keys never reach the face behind the veil. Without a popup
        (the veil alone) nothing can take the focus. */
    class PopupFocusTraverser : public juce::ComponentTraverser
    {
    public:
        explicit PopupFocusTraverser (juce::Component* popup);

        juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
        juce::Component* getNextComponent (juce::Component* current) override;
        juce::Component* getPreviousComponent (juce::Component* current) override;
        std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override;

    private:
        juce::Component* step (juce::Component* current, int direction) const;

        std::vector<juce::Component*> components;
    };
} // namespace hv
