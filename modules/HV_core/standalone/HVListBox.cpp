#include "HVListBox.h"

namespace hv
{
    HVListBox::HVListBox()
        : juce::ListBox ({}, nullptr)
        , FloatPrecisionPositioner (this)
    {
        // Clear, so the rows' viewport leaves the rounded well to paint().
        setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    }

    HVListBox::~HVListBox() = default;

    void HVListBox::paint (juce::Graphics& g)
    {
        // Rows made before the list had its size read their content again once it shows.
        if (!firstPaintDone)
        {
            firstPaintDone = true;
            updateContent();
        }

        g.fillAll (colours->panelBackground);
        g.setColour (colours->listBackground);
        g.fillRoundedRectangle (floatBounds, 0.01f * floatBounds.getWidth());
    }

    void HVListBox::paintOverChildren (juce::Graphics&) {}
} // namespace hv
