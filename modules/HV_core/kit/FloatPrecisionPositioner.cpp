#include "FloatPrecisionPositioner.h"

#include <cmath>

namespace hv
{
    namespace
    {
        // An edge this close to a pixel boundary lies on it: the float sums of a canvas mapping
        // (x + w at the face's right edge, say) must not take a pixel outside the face.
        constexpr float edgeTolerance = 1.0e-3f;
    } // namespace

    void FloatPrecisionPositioner::setFloatBounds (juce::Rectangle<float> area)
    {
        const auto x = area.getX();
        const auto y = area.getY();
        const auto xi = (int)std::floor (x + edgeTolerance);
        const auto yi = (int)std::floor (y + edgeTolerance);
        const auto fx = juce::jlimit (-1.0f, 1.0f, x - (float)xi);
        const auto fy = juce::jlimit (-1.0f, 1.0f, y - (float)yi);

        floatBounds = { fx, fy, area.getWidth(), area.getHeight() };
        floatLocalBounds = floatBounds;

        const auto right = (int)std::ceil (area.getWidth() + x - edgeTolerance);
        const auto bottom = (int)std::ceil (area.getHeight() + y - edgeTolerance);
        owner->setBounds (xi, yi, right - xi, bottom - yi);

        // setBounds only calls resized() when the pixel size changes; a sub-pixel move must re-lay out too.
        owner->resized();
    }
} // namespace hv
