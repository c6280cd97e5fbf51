#pragma once

#include "FloatPrecisionTextEditor.h"
#include "theme/PopupColors.h"

#include <memory>

namespace hv
{
    /** The one-line input field of popup dialogs: centred text, at most 34 characters, popup colours,
        optionally hiding what is typed behind bullets. The owning window sets its font and bounds. */
    class HVPopupTextEditor : public FloatPrecisionTextEditor
    {
    public:
        static constexpr int maxLength = 34;

        explicit HVPopupTextEditor (bool isPassword);

    private:
        std::shared_ptr<PopupColors> colors = PopupColors::getInstance();
    };
} // namespace hv
