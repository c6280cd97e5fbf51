#pragma once

#include "FloatPrecisionTextButton.h"
#include "theme/PopupColors.h"

#include <memory>

namespace hv
{
    /** The default close button of popup windows: a red disc with a thin white cross, lighter while
        the mouse is over it and lighter still while pressed. */
    class PopupQuitButton : public FloatPrecisionTextButton
    {
    public:
        PopupQuitButton() = default;

    protected:
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        std::shared_ptr<PopupColors> colors = PopupColors::getInstance();
    };
} // namespace hv
