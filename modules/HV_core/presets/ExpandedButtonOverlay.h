#pragma once

#include "SvgButton.h"

namespace hv
{
    /** A transparent area laid over a small button to widen what can be clicked: pointer moves,
        entries, exits, presses and releases over it reach the button as they are. Drags, double
        clicks and the wheel do not, and a press that turns into a drag is released without a click.
        The owner places it over the button with a larger rectangle; the button must outlive it.
    */
    class ExpandedButtonOverlay : public juce::Component
    {
    public:
        explicit ExpandedButtonOverlay (SvgButton& buttonToWiden);
        ~ExpandedButtonOverlay() override;

        void mouseMove (const juce::MouseEvent& e) override;
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        SvgButton* button = nullptr;

    private:
        juce::Component& asComponent() const noexcept;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpandedButtonOverlay)
    };
} // namespace hv
