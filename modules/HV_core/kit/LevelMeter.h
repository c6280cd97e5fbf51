#pragma once

#include "FloatPrecisionComponent.h"

#include <cmath>
#include <memory>

namespace hv
{
    /** A horizontal peak meter that only draws: a track, a bar from −60 dB to +2.5 dB and a clip mark
        at the right end.

        The owner writes the public members (level as linear gain, 1.0 = full scale) and repaints; it
        also decides when the clip mark goes away. The bar takes 0.908 of the width and shows 0 dBFS at
        0.96 of its length: the fraction of the bar is (dB + 60) × 0.016. The clip mark is the strip
        from 0.96 of the width to the right edge, independent of the level.
    */
    template <typename Colors>
    class LevelMeter : public FloatPrecisionComponent
    {
    public:
        explicit LevelMeter (bool shouldDrawTrack)
            : drawTrack (shouldDrawTrack)
        {
        }

        void paint (juce::Graphics& g) override
        {
            const auto r = floatLocalBounds;
            const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

            const auto corner = 0.25f * h;
            const auto barLength = w - 0.04f * w - 1.3f * 0.04f * w; // 0.908 × w

            // Position in "percent of 60 dB, scaled by 0.96": −60 dB → 0, 0 dB → 57.6, +2.5 dB → 60.
            auto position = (-100.0f + 60.0f) * 0.96f;
            if (level > 0.0f)
                position = (juce::jmax (20.0f * std::log10 (level), -100.0f) + 60.0f) * 0.96f;

            if (drawTrack)
            {
                g.setColour (active ? colors->meterBackground : colors->meterBackgroundInactive);
                g.fillRoundedRectangle ({ x, y, barLength, h }, corner);
            }

            if (!active)
                return;

            const auto fill = juce::jlimit (0.0f, 1.0f, position / 60.0f) * barLength;
            if (fill > 0.0f)
            {
                g.setColour (colors->meterLevel);
                g.fillRoundedRectangle ({ x, y, fill, h }, corner);
            }

            if (clipping)
            {
                // One corner wider than the strip, cut at the right edge: rounded on the left only.
                juce::Graphics::ScopedSaveState saved (g);
                juce::Path area;
                area.addRectangle (r);
                g.reduceClipRegion (area);
                g.setColour (colors->meterClip);
                g.fillRoundedRectangle ({ x + 0.96f * w, y, 0.04f * w + corner, h }, corner);
            }
        }

        bool active = true;
        /** Linear peak level; 1.0 is full scale. */
        float level = 0.0f;
        bool clipping = false;
        /** Updates left before the owner clears clipping; the meter never reads it. */
        int clipHoldCount = 0;
        bool drawTrack;

    private:
        std::shared_ptr<Colors> colors = Colors::getInstance();
    };
} // namespace hv
