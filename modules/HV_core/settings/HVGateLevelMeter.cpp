/*
 * Paints a horizontal level bar in layers: trough, level fill, clip block, glow. paint() reads the
 * inherited level, clip and enabled values afresh on each call, so whoever changes them must also
 * ask for a repaint. The glow's gradient is built once per layout in resized() and reused by
 * paint(). Both take the bar's width from getBarWidth(), which keeps glow and bar aligned.
 */
#include "HVGateLevelMeter.h"

#include <cmath>

namespace hv
{
    namespace
    {
        // The clip block's width and the gap before it, as shares of the meter's width.
        constexpr float clipBlockShare = 0.04f;
        constexpr float gapShare = 1.3f * clipBlockShare;
        // The glow spans the bar between these shares of its width.
        constexpr float overlayStart = 0.17f;
        constexpr float overlayAlpha = 0.65f;
        constexpr float floorDb = -100.0f;
        constexpr float rangeDb = 60.0f;
        constexpr float fullShare = 0.96f;
    } // namespace

    HVGateLevelMeter::HVGateLevelMeter (bool shouldDrawBackground)
        : drawBackground (shouldDrawBackground)
    {
    }

    HVGateLevelMeter::~HVGateLevelMeter() = default;

    float HVGateLevelMeter::fillFraction (float linearLevel) noexcept
    {
        // Zero and negative levels skip the logarithm, which has no finite value for them, and
        // take the floor.
        const auto db = linearLevel > 0.0f ? juce::jmax (floorDb, 20.0f * std::log10 (linearLevel)) : floorDb;
        // A level of 0.1 is -20 dB, so (-20 + 60) * 0.96 / 60 = 0.64 of the bar. The clamp reaches
        // a full bar at +2.5 dB.
        return juce::jlimit (0.0f, 1.0f, (db + rangeDb) * fullShare / rangeDb);
    }

    float HVGateLevelMeter::getBarWidth() const noexcept
    {
        // The block takes 0.04 and the gap 0.052, leaving 0.908 of the width.
        const auto w = floatLocalBounds.getWidth();
        return w - clipBlockShare * w - gapShare * w;
    }

    void HVGateLevelMeter::paint (juce::Graphics& g)
    {
        const auto r = floatLocalBounds;
        const auto h = r.getHeight();
        const auto corner = 0.25f * h;
        const auto barWidth = getBarWidth();

        if (drawBackground)
        {
            g.setColour (enabled ? colours->greyA9 : colours->grey2A);
            g.fillRoundedRectangle (r.getX(), r.getY(), barWidth, h, corner);
        }

        if (!enabled)
            return;

        g.setColour (colours->grey37);
        g.fillRoundedRectangle (r.getX(), r.getY(), fillFraction (level) * barWidth, h, corner);

        if (clip)
        {
            const auto left = r.getX() + r.getWidth() - clipBlockShare * r.getWidth();
            g.setColour (colours->redE43131);
            g.fillRoundedRectangle (left, r.getY(), r.getRight() - left, h, corner);
        }

        if (drawOverlay)
        {
            g.setGradientFill (overlay);
            g.fillRoundedRectangle (
                r.getX() + overlayStart * barWidth, r.getY(), barWidth - 2.0f * overlayStart * barWidth, h, corner);
        }
    }

    void HVGateLevelMeter::resized()
    {
        const auto r = floatLocalBounds;
        const auto barWidth = getBarWidth();
        const auto glow = colours->green13C87C;
        const auto y = r.getY() + 0.55f * r.getHeight();

        // The gradient is radial, centred on the glow's left end and reaching its right end. Its
        // halfway stop lies 0.33 bar widths along, at 0.17 + 0.33 = 0.5, so the glow peaks mid-bar
        // and fades out both ways.
        overlay = juce::ColourGradient (glow.withAlpha (0.0f),
                                        r.getX() + overlayStart * barWidth,
                                        y,
                                        glow.withAlpha (0.0f),
                                        r.getX() + (1.0f - overlayStart) * barWidth,
                                        y,
                                        true);
        overlay.addColour (0.5, glow.withAlpha (overlayAlpha));
    }
} // namespace hv
