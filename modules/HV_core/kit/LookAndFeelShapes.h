#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hv
{
    /** Drawings shared by the product's look-and-feels, which differ only in their colours. */
    namespace lookandfeel
    {
        /** Blocks of a level meter. */
        constexpr int meterBlocks = 7;

        /** How many of the meter's blocks light, from the left, at a level (1 = full scale). Block i
            lights once the level, rounded to sevenths, reaches i; silence (0 or below) lights none. */
        inline int litMeterBlocks (float level)
        {
            if (!(level > 0.0f))
                return 0;
            return juce::jlimit (0, meterBlocks, juce::roundToInt ((float)meterBlocks * juce::jmin (level, 1.0f)) + 1);
        }

        /** Seven blocks of a tenth of the width, spread evenly (a step of 0.15 × width). */
        inline void
        drawMeterBlocks (juce::Graphics& g, int width, int height, float level, juce::Colour lit, juce::Colour unlit)
        {
            const auto w = (float)width, h = (float)height;
            const auto blockWidth = 0.1f * w;
            const auto litCount = litMeterBlocks (level);

            for (int i = 0; i < meterBlocks; ++i)
            {
                g.setColour (i < litCount ? lit : unlit);
                g.fillRoundedRectangle ((float)i * 0.15f * w, 0.0f, blockWidth, h, 0.05f * h);
            }
        }

        /** A filled rounded square when ticked, its outline otherwise, inset by 12 % of the height. */
        inline void
        drawTickBoxShape (juce::Graphics& g, juce::Colour colour, float x, float y, float w, float h, bool ticked)
        {
            const auto m = 0.12f * h;
            const auto corner = 0.05f * h;
            g.setColour (colour);

            if (ticked)
            {
                g.fillRoundedRectangle (x + m, y + m, w - 2.0f * m, h - 2.0f * m, corner);
                return;
            }

            // The outline's stroke stays inside the box of the filled form.
            const auto t = 0.07f * h;
            g.drawRoundedRectangle (x + m + t / 2.0f, y + m + t / 2.0f, w - 2.0f * m - t, h - 2.0f * m - t, corner, t);
        }

        /** A combo box's rounded face and its chevron at the right: down while closed, up while the
            list is open. */
        inline void
        drawComboBoxShape (juce::Graphics& g, juce::ComboBox& box, juce::Colour face, juce::Colour chevronColour)
        {
            const auto w = (float)box.getWidth(), h = (float)box.getHeight();
            const auto open = box.isPopupActive();

            g.setColour (face);
            g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.05f * h);

            const auto s = 0.22f * h, t = 2.1f * s;
            const auto x0 = w - 1.8f * t;
            const auto top = (h - s) / 2.0f, bottom = top + s;

            juce::Path chevron;
            chevron.startNewSubPath (x0, open ? bottom : top);
            chevron.lineTo (x0 + t / 2.0f, open ? top : bottom);
            chevron.lineTo (x0 + t, open ? bottom : top);
            g.setColour (chevronColour);
            g.strokePath (chevron,
                          juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    } // namespace lookandfeel
} // namespace hv
