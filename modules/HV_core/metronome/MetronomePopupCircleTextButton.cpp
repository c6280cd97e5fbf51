/*
 * Paints a picture button in two layers. The hover frame is parsed once at construction, while the
 * icon is replaced through loadIcon whenever a subclass selects another.
 */
#include "MetronomePopupCircleTextButton.h"

#include "resources/BinaryData.h"

namespace hv
{
    MetronomePopupCircleTextButton::MetronomePopupCircleTextButton()
        : hoverImage (juce::Drawable::createFromImageData (BinaryData::button_hover_svg,
                                                           (size_t)BinaryData::button_hover_svgSize))
    {
    }

    void MetronomePopupCircleTextButton::loadIcon (const char* data, int size)
    {
        // The previous drawing is freed here. Data that cannot be parsed leaves null, which
        // paintButton skips.
        iconImage = juce::Drawable::createFromImageData (data, (size_t)size);
    }

    void MetronomePopupCircleTextButton::paintButton (juce::Graphics& g, bool over, bool down)
    {
        if (iconImage != nullptr)
            iconImage->drawWithin (g, floatBounds, juce::RectanglePlacement::centred, 1.0f);
        // Drawn last so that the frame lies over the icon.
        if ((over || down) && hoverImage != nullptr)
            hoverImage->drawWithin (g, floatBounds, juce::RectanglePlacement::centred, 1.0f);
    }
} // namespace hv
