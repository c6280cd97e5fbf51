#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kit_testing
{
    /** A transparent image of that size with whatever draw paints on it. */
    inline juce::Image renderImage (int width, int height, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    /** A component as it paints itself, children included, on a transparent image. */
    inline juce::Image renderComponent (juce::Component& component)
    {
        return renderImage (component.getWidth(),
                            component.getHeight(),
                            [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
    }

    /** True when both images have the same size and the same pixels inside area (all of them when
        area is empty). */
    inline bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area = {})
    {
        if (a.getBounds() != b.getBounds())
            return false;
        if (area.isEmpty())
            area = a.getBounds();

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    /** Whether any pixel inside area differs from colour. */
    inline bool anyPixelOtherThan (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != colour)
                    return true;
        return false;
    }
} // namespace kit_testing
