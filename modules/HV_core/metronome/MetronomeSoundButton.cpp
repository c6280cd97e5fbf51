/*
 * Picks the button's icon from soundId. Setting soundId does not change the picture by itself, so
 * call updateImage after it.
 */
#include "MetronomeSoundButton.h"

#include "resources/BinaryData.h"

namespace hv
{
    void MetronomeSoundButton::updateImage()
    {
        switch (soundId)
        {
            case 0:
                loadIcon (BinaryData::sound_1_button_svg, BinaryData::sound_1_button_svgSize);
                break;
            case 1:
                loadIcon (BinaryData::sound_2_button_svg, BinaryData::sound_2_button_svgSize);
                break;
            // Any id other than 0 and 1, negative ones included, shows the third icon.
            default:
                loadIcon (BinaryData::sound_3_button_svg, BinaryData::sound_3_button_svgSize);
                break;
        }
    }
} // namespace hv
