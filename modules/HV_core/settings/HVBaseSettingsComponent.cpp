#include "HVBaseSettingsComponent.h"

namespace hv
{
    HVBaseSettingsComponent::HVBaseSettingsComponent (const juce::String& labelText)
        : label (labelText, juce::Justification::right)
    {
        label.setText (labelText, juce::dontSendNotification);
        // Long labels keep their letters whole; the label column is sized to fit them.
        label.setMinimumHorizontalScale (1.0f);
        addAndMakeVisible (label);
        setTitle (labelText);
    }

    void HVBaseSettingsComponent::resized()
    {
        const auto w = floatLocalBounds.getWidth(), h = floatLocalBounds.getHeight();
        placeLabel (label, fonts->regular, 0.0f, h / 2.0f, labelColumnWidth, 0.03f * w);
    }

    void HVBaseSettingsComponent::placeLabel (
        NimbraLabel& labelToPlace, const juce::Font& font, float x, float centreY, float width, float height)
    {
        labelToPlace.setFloatBounds ({ x, centreY - height / 2.0f, width, height });
        labelToPlace.setFont (font.withHeight (height));
    }
} // namespace hv
