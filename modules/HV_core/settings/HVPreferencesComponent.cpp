#include "HVPreferencesComponent.h"

namespace hv
{
    HVPreferencesComponent::HVPreferencesComponent (bool showRecording, bool showDspQuality)
        : settings (showRecording, showDspQuality)
    {
        title.setColour (juce::Label::textColourId, colours->text);
        addAndMakeVisible (title);
        addAndMakeVisible (settings);
    }

    HVPreferencesComponent::~HVPreferencesComponent() = default;

    // The title band takes the settings' colour, so the two read as one page.
    void HVPreferencesComponent::paint (juce::Graphics& g)
    {
        g.setColour (colours->panelBackground);
        g.fillRect (floatLocalBounds.withHeight (titleHeight));
    }

    // The window's exact height when it is a kit widget, so that the band is the share of it that the
    // window's height rule reserves.
    float HVPreferencesComponent::parentHeight() const
    {
        const auto* parent = getParentComponent();
        if (parent == nullptr)
            return floatLocalBounds.getHeight();
        if (const auto* placed = dynamic_cast<const FloatPrecisionPositioner*> (parent))
            return placed->floatLocalBounds.getHeight();
        return (float)parent->getHeight();
    }

    void HVPreferencesComponent::resized()
    {
        const auto r = floatLocalBounds;
        const auto w = r.getWidth(), h = r.getHeight();
        titleHeight = 0.038f * parentHeight();
        title.placeCentred (
            fonts->regular, r.getX() + w / 2.0f, r.getY() + titleHeight / 2.0f, 0.25f * w, titleHeight / 2.0f);
        settings.setFloatBounds ({ r.getX(), r.getY() + titleHeight, w, h - titleHeight });
    }
} // namespace hv
