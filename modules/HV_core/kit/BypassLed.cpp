#include "BypassLed.h"

#include "resources/BinaryData.h"

namespace hv
{
    BypassLed::BypassLed()
    {
        // Decoded privately, not through the image cache. Empty resources give null frames.
        const auto add = [this] (const char* data, int size)
        { sourceImages.add (new juce::Image (juce::ImageFileFormat::loadFrom (data, (size_t)size))); };
        add (BinaryData::Lamp_0000_png, BinaryData::Lamp_0000_pngSize);
        add (BinaryData::Lamp_0001_png, BinaryData::Lamp_0001_pngSize);
        add (BinaryData::Lamp_0002_png, BinaryData::Lamp_0002_pngSize);
    }

    bool BypassLed::hitTest (int, int)
    {
        return false;
    }

    void BypassLed::paint (juce::Graphics& g)
    {
        paintImageAt (g, imageIndex, floatLocalBounds);
    }
} // namespace hv
