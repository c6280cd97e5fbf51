/*
 * Paints one of four pictures according to the toggle and hover states. The constructor's loading
 * order and the index computed in paintButton depend on each other and have to change together.
 */
#include "PanelSwitchButton.h"

#include "resources/BinaryData.h"

namespace hv
{
    PanelSwitchButton::PanelSwitchButton()
        : FloatPrecisionToggleButton ("PanelSwitchButton")
    {
        const auto add = [this] (const char* data, int size)
        { sourceImages.add (new juce::Image (juce::ImageCache::getFromMemory (data, size))); };
        add (BinaryData::Background_change2_png, BinaryData::Background_change2_pngSize);
        add (BinaryData::Background_change2_hover_png, BinaryData::Background_change2_hover_pngSize);
        add (BinaryData::Background_change_png, BinaryData::Background_change_pngSize);
        add (BinaryData::Background_change_hover_png, BinaryData::Background_change_hover_pngSize);
    }

    void PanelSwitchButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
    {
        // Being on counts 2 and hovering 1, so a hovered switch that is on draws image 3.
        const auto index = (getToggleState() ? 2 : 0) + (shouldDrawButtonAsHighlighted ? 1 : 0);
        paintImageAt (g, index, floatLocalBounds);
    }
} // namespace hv
