/*
 * Picks the lit or plain icon from two independent flags; call updateImage after changing either,
 * or the old icon stays.
 */
#include "MetronomeTrainerButton.h"

#include "resources/BinaryData.h"

namespace hv
{
    void MetronomeTrainerButton::updateImage()
    {
        if (isTrainerOn || isActive)
            loadIcon (BinaryData::speed_trainer_button_on_svg, BinaryData::speed_trainer_button_on_svgSize);
        else
            loadIcon (BinaryData::speed_trainer_button_svg, BinaryData::speed_trainer_button_svgSize);
    }
} // namespace hv
