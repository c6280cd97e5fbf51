/*
 * Stores the picture as source image 0, the index paint() asks for in floatBounds.
 */
#include "FloatPrecisionImage.h"

namespace hv
{
    FloatPrecisionImage::FloatPrecisionImage (const juce::Image& image)
    {
        sourceImages.add (new juce::Image (image));
    }

    void FloatPrecisionImage::paint (juce::Graphics& g)
    {
        paintImageAt (g, 0, floatBounds);
    }
} // namespace hv
