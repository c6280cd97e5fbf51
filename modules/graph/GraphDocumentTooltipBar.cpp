/*
 * Polls the component under the mouse on a timer and repaints the bar only when its text changes;
 * the document's area split is here too.
 */
#include "GraphDocumentComponent.h"

namespace Quillfern
{
    GraphDocumentComponent::TooltipBar::TooltipBar()
    {
        startTimer (100);
    }

    juce::String
    GraphDocumentComponent::TooltipBar::tipFor (juce::TooltipClient* client, bool mouseButtonDown, bool blockedByModal)
    {
        if (client == nullptr || mouseButtonDown || blockedByModal)
            return {};
        return client->getTooltip();
    }

    void GraphDocumentComponent::TooltipBar::paint (juce::Graphics& g)
    {
        g.setFont (juce::Font ((float)getHeight() * 0.7f, juce::Font::bold));
        g.setColour (juce::Colour (0xFF000000));
        g.drawFittedText (tipText, 10, 0, getWidth() - 12, getHeight(), juce::Justification::centredLeft, 1);
    }

    void GraphDocumentComponent::TooltipBar::timerCallback()
    {
        // Stays empty when nothing is under the mouse, and a component that is no TooltipClient
        // reaches tipFor as null, so an old tip is wiped.
        juce::String newTip;

        if (auto* underMouse = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse())
            newTip = tipFor (dynamic_cast<juce::TooltipClient*> (underMouse),
                             underMouse->isMouseButtonDown (false),
                             underMouse->isCurrentlyBlockedByAnotherModalComponent());

        if (newTip != tipText)
        {
            tipText = newTip;
            repaint();
        }
    }

    std::pair<juce::Rectangle<int>, juce::Rectangle<int>> GraphDocumentComponent::splitArea (juce::Rectangle<int> area)
    {
        // What remains in area is the panel's part: a height of 50 splits into 30 and 20, a height
        // of 15 into 0 and 15.
        const auto bar = area.removeFromBottom (tooltipBarHeight);
        return { area, bar };
    }
} // namespace Quillfern
