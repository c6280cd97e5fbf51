#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace imaging_test
{
    /** An image whose every byte (channel c of pixel x, y) comes from the function. */
    inline juce::Image makeImage (juce::Image::PixelFormat format,
                                  int width,
                                  int height,
                                  const std::function<juce::uint8 (int x, int y, int channel)>& byteAt)
    {
        juce::Image image (format, width, height, true);
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < data.pixelStride; ++c)
                    data.getPixelPointer (x, y)[c] = byteAt (x, y, c);

        return image;
    }

    /** Seeded noise: the same bytes in every run. */
    inline juce::Image makeNoise (juce::Image::PixelFormat format, int width, int height, bool opaque)
    {
        juce::Random random (1234);
        return makeImage (
            format,
            width,
            height,
            [&] (int, int, int c)
            { return (juce::uint8) (opaque && format == juce::Image::ARGB && c == 3 ? 255 : random.nextInt (256)); });
    }

    struct ByteRange
    {
        int lowest = 255, highest = 0;
    };

    /** The range of one byte position over all pixels. */
    inline ByteRange rangeOf (const juce::Image& image, int channel)
    {
        ByteRange r;
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const int v = data.getPixelPointer (x, y)[channel];
                r.lowest = std::min (r.lowest, v);
                r.highest = std::max (r.highest, v);
            }

        return r;
    }

    /** The largest difference of any byte of two images of the same size and format. */
    inline int maxByteDifference (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        int largest = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                for (int c = 0; c < da.pixelStride; ++c)
                    largest =
                        std::max (largest, std::abs (da.getPixelPointer (x, y)[c] - db.getPixelPointer (x, y)[c]));

        return largest;
    }
} // namespace imaging_test
