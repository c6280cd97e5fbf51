#pragma once

#include "HVTooltipConnectedTextButton.h"
#include "theme/Fonts.h"

#include <memory>

namespace hv
{
    /** A kit text button holding the product's fonts and colour table for the subclasses that draw
        themselves; otherwise the look-and-feel draws it. */
    template <typename Colors>
    class GlacineTextButton : public HVTooltipConnectedTextButton
    {
    public:
        GlacineTextButton() = default;

    protected:
        std::shared_ptr<Fonts> fonts = Fonts::getInstance();
        std::shared_ptr<Colors> colors = Colors::getInstance();
    };
} // namespace hv
