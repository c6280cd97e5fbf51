#pragma once

#include "HVTooltipConnectedToggleButton.h"
#include "theme/Fonts.h"

#include <functional>
#include <memory>

namespace hv
{
    /** A kit toggle button holding the product's fonts and colour table for the subclasses that draw
        themselves; otherwise the look-and-feel draws it. */
    template <typename Colors>
    class GlacineToggleButton : public HVTooltipConnectedToggleButton
    {
    public:
        explicit GlacineToggleButton (const juce::String& buttonName)
            : HVTooltipConnectedToggleButton (buttonName)
        {
        }

        /** Run by subclasses on a press; the owner sets it. */
        std::function<void()> onPress = [] {};

    protected:
        std::shared_ptr<Fonts> fonts = Fonts::getInstance();
        std::shared_ptr<Colors> colors = Colors::getInstance();
    };
} // namespace hv
