#include "MetronomeVolumeButton.h"

#include "resources/BinaryData.h"

namespace hv
{
    void MetronomeVolumeButton::updateImage()
    {
        if (isActive)
            loadIcon (BinaryData::volume_button_on_svg, BinaryData::volume_button_on_svgSize);
        else
            loadIcon (BinaryData::volume_button_svg, BinaryData::volume_button_svgSize);
    }
} // namespace hv
