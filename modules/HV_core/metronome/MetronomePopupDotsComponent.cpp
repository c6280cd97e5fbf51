/*
 * Manages a row of beat dots that are all created up front and then shown or hidden. resized()
 * derives the dot size and gap from the bounds, and layoutDots() places the visible group with
 * them, so changing the count moves the dots without resizing them.
 */
#include "MetronomePopupDotsComponent.h"

namespace hv
{
    MetronomePopupDotsComponent::MetronomePopupDotsComponent()
    {
        const auto& accent = componentNames->accent;
        for (int i = 0; i < numDots; ++i)
        {
            auto& dot = *dotList[(size_t)i];
            addAndMakeVisible (dot);
            const auto suffix = " " + juce::String (i);
            dot.setName (accent.name + suffix);
            dot.setDescription (accent.description + suffix);
            dot.setHelpText (accent.helpText + suffix);
            // The index is copied into the lambda, and accentDotClicked is looked up at click
            // time, so a handler assigned later still takes effect.
            dot.onClick = [this, i] { accentDotClicked (i); };
        }

        numVisibleDots = 7;
        updateVisibleDots();
    }

    void MetronomePopupDotsComponent::resized()
    {
        const auto r = floatLocalBounds;
        dotHeight = 0.95f * r.getHeight();
        dotWidth = 0.68f * dotHeight;
        dotTop = r.getY() + r.getHeight() / 2.0f - dotHeight / 2.0f;
        // The gap depends on numDots, not on the visible count, so spacing stays the same when
        // dots are hidden.
        dotGap = (r.getWidth() - (float)numDots * dotWidth) / (float)(numDots - 1);
        layoutDots();
    }

    void MetronomePopupDotsComponent::layoutDots()
    {
        const auto n = numVisibleDots;
        if (n <= 0)
            return;

        const auto r = floatLocalBounds;
        // With dots 20 wide, gaps of 10 and a row of 380, seven dots take 200, so start is 190 -
        // 70 - 30 = 90.
        const auto start = r.getX() + r.getWidth() / 2.0f - (float)n * dotWidth / 2.0f - (float)(n - 1) * dotGap / 2.0f;

        // Hidden dots keep their old bounds.
        for (int i = 0; i < juce::jmin (n, numDots); ++i)
            dotList[(size_t)i]->setFloatBounds (
                { start + (float)i * (dotGap + dotWidth), dotTop, dotWidth, dotHeight });
    }

    void MetronomePopupDotsComponent::updateVisibleDots()
    {
        for (int i = 0; i < numDots; ++i)
            dotList[(size_t)i]->setVisible (i < numVisibleDots);
        layoutDots();
    }

    void MetronomePopupDotsComponent::highlightDot()
    {
        // With seven dots visible, a litDot of 7 wraps to 0.
        if (litDot >= numVisibleDots)
            litDot = 0;

        for (int i = 0; i < numDots; ++i)
        {
            dotList[(size_t)i]->isLit = i == litDot;
            dotList[(size_t)i]->repaint();
        }
        repaint();
    }

    void MetronomePopupDotsComponent::clearLitDots()
    {
        // litDot keeps its value, so a later highlightDot() lights the same dot again.
        for (auto* dot : dotList)
        {
            dot->isLit = false;
            dot->repaint();
        }
        repaint();
    }
} // namespace hv
