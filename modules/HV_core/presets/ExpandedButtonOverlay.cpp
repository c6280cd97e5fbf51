#include "ExpandedButtonOverlay.h"

namespace hv
{
    ExpandedButtonOverlay::ExpandedButtonOverlay (SvgButton& buttonToWiden)
        : juce::Component (buttonToWiden.getName())
        , button (&buttonToWiden)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    ExpandedButtonOverlay::~ExpandedButtonOverlay() = default;

    juce::Component& ExpandedButtonOverlay::asComponent() const noexcept
    {
        // The button's handlers are protected; the component's public ones dispatch to them.
        return *button;
    }

    void ExpandedButtonOverlay::mouseMove (const juce::MouseEvent& e)
    {
        asComponent().mouseMove (e);
    }

    void ExpandedButtonOverlay::mouseEnter (const juce::MouseEvent& e)
    {
        asComponent().mouseEnter (e);
    }

    void ExpandedButtonOverlay::mouseExit (const juce::MouseEvent& e)
    {
        asComponent().mouseExit (e);
    }

    void ExpandedButtonOverlay::mouseDown (const juce::MouseEvent& e)
    {
        asComponent().mouseDown (e);
    }

    void ExpandedButtonOverlay::mouseUp (const juce::MouseEvent& e)
    {
        // The button never sees the drag, so it would still count the release as a click: let it
        // go back to normal first, and the release then clicks nothing.
        if (e.mouseWasDraggedSinceMouseDown())
            asComponent().mouseExit (e);

        asComponent().mouseUp (e);
    }
} // namespace hv
