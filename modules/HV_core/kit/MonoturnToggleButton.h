#pragma once

#include "FloatPrecisionToggleButton.h"
#include "theme/Fonts.h"

#include <memory>

namespace hv
{
    /** The base of the product's switches: a toggle on a fractional rectangle holding the shared fonts
        and the colour table it is drawn with. */
    template <typename Colors>
    class MonoturnToggleButton : public FloatPrecisionToggleButton
    {
    public:
        using FloatPrecisionToggleButton::FloatPrecisionToggleButton;

    protected:
        std::shared_ptr<Fonts> fonts = Fonts::getInstance();
        std::shared_ptr<Colors> colors = Colors::getInstance();
    };
} // namespace hv
