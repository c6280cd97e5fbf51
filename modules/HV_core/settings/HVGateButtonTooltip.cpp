#include "HVGateButtonTooltip.h"

namespace hv
{
    HVGateButtonTooltip::HVGateButtonTooltip (const juce::String& textToShow)
        : text (textToShow)
    {
        setInterceptsMouseClicks (false, false);
    }

    HVGateButtonTooltip::~HVGateButtonTooltip() = default;

    void HVGateButtonTooltip::paint (juce::Graphics& g)
    {
        const auto r = floatLocalBounds;
        g.setColour (colours->text);
        g.setFont (fonts->bold.withHeight (0.8f * r.getHeight()));
        g.drawText (text, r, juce::Justification::centred, true);
    }
} // namespace hv
