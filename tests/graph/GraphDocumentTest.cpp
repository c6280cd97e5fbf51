#include "GraphDocumentComponent.h"

#include <gtest/gtest.h>

using Quillfern::GraphDocumentComponent;
using TooltipBar = GraphDocumentComponent::TooltipBar;

namespace
{
    struct Tipped : juce::Component, juce::SettableTooltipClient
    {
        Tipped() { setTooltip ("Input: L"); }
    };
} // namespace

TEST (GraphDocumentTooltipBar, ShowsTheTooltipOnlyOfAFreeUnpressedClient)
{
    Tipped pin;
    struct Case
    {
        juce::TooltipClient* client;
        bool buttonDown;
        bool blockedByModal;
        const char* expected;
    };
    const Case cases[] = {
        { &pin, false, false, "Input: L" },
        { &pin, true, false, "" },
        { &pin, false, true, "" },
        { nullptr, false, false, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TooltipBar::tipFor (c.client, c.buttonDown, c.blockedByModal), c.expected)
            << c.buttonDown << c.blockedByModal;
}

TEST (GraphDocumentLayout, BarTakesTheBottomTwentyPixelsOrAllOfALowerArea)
{
    struct Case
    {
        int height;
        juce::Rectangle<int> panel;
        juce::Rectangle<int> bar;
    };
    const Case cases[] = {
        { 400, { 0, 0, 600, 380 }, { 0, 380, 600, 20 } },
        { 15, { 0, 0, 600, 0 }, { 0, 0, 600, 15 } },
    };
    for (const auto& c : cases)
    {
        const auto [panel, bar] = GraphDocumentComponent::splitArea ({ 0, 0, 600, c.height });
        EXPECT_EQ (panel, c.panel) << c.height;
        EXPECT_EQ (bar, c.bar) << c.height;
    }
}
