#pragma once

#include "FloatPrecisionComponent.h"
#include "GlacineCustomIRToggleButton.h"
#include "GlacinePrevNextButton.h"

#include <functional>

namespace hv
{
    /** The cabinet menu's custom impulse-response row: the current file's name as a toggle filling
        the row, with a previous and a next arrow lying over its ends.

        The row listens to its children's mouse events: a press on the toggle runs onToggleMouseDown;
        a press on an arrow is remembered, and the next time the pointer leaves the row or any part of
        it, onStepFinished runs once, so the owner can rebuild the list after stepping.
    */
    template <typename Colors>
    class CustomIrDropdownItem : public FloatPrecisionComponent
    {
    public:
        explicit CustomIrDropdownItem (const juce::String& nameOfRow)
            : FloatPrecisionComponent (nameOfRow)
        {
            addAndMakeVisible (customIrToggle);
            addAndMakeVisible (previousButton);
            addAndMakeVisible (nextButton);
            addMouseListener (this, true);
        }

        /** Installs the same "is the custom response chosen" test into both arrows and the toggle. */
        void setCallbacksOnItems (const std::function<bool()>& isActive)
        {
            previousButton.isActive = isActive;
            nextButton.isActive = isActive;
            customIrToggle.isActive = isActive;
        }

        std::function<void()> onStepFinished = [] {};
        std::function<void()> onToggleMouseDown = [] {};

        GlacinePrevNextButton<Colors> previousButton { false };
        GlacinePrevNextButton<Colors> nextButton { true };
        GlacineCustomIRToggleButton<Colors> customIrToggle { "custom ir button" };

        void resized() override
        {
            const auto w = (float)getWidth();
            const auto h = (float)getHeight();
            const auto arrowWidth = 0.5f * h;
            const auto arrowInset = 0.47f * h;
            const auto arrowTop = 0.075f * h;
            customIrToggle.setFloatBounds ({ 0.0f, 0.0f, w, h });
            previousButton.setFloatBounds ({ arrowInset, arrowTop, arrowWidth, h });
            nextButton.setFloatBounds ({ w - arrowWidth - arrowInset, arrowTop, arrowWidth, h });
        }

        void mouseDown (const juce::MouseEvent& e) override
        {
            if (e.eventComponent == &customIrToggle)
                onToggleMouseDown();
            else if (e.eventComponent == &previousButton || e.eventComponent == &nextButton)
                stepButtonPressed = true;
        }

        void mouseExit (const juce::MouseEvent&) override
        {
            if (!stepButtonPressed)
                return;
            stepButtonPressed = false;
            onStepFinished();
        }

    private:
        bool stepButtonPressed = false;
    };
} // namespace hv
