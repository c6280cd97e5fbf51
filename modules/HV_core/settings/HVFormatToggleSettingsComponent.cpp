#include "HVFormatToggleSettingsComponent.h"

namespace hv
{
    HVFormatToggleSettingsComponent::HVFormatToggleSettingsComponent (FloatPrecisionComponent* hintParentToUse,
                                                                      const juce::String& labelText,
                                                                      const juce::String& key,
                                                                      int radioGroupId)
        : HVToggleSettingComponent (labelText, key, radioGroupId)
        , hintParent (hintParentToUse)
    {
        addAndMakeVisible (infoIcon);

        if (hintParent != nullptr)
            hintParent->addChildComponent (hintLabel);

        infoIcon.onMouseEnter = [this]
        {
            hintLabel.setVisible (true);
            // Sections added after this row would otherwise cover the hint.
            hintLabel.toFront (false);
        };
        infoIcon.onMouseExit = [this] { hintLabel.setVisible (false); };

        const auto colours = HVColors::getInstance();
        hintLabel.setColour (juce::Label::backgroundColourId, colours->text);
        hintLabel.setColour (juce::Label::textColourId, colours->grey13);
        // The hint never takes the pointer away from the icon it explains.
        hintLabel.setInterceptsMouseClicks (false, false);
    }

    HVFormatToggleSettingsComponent::~HVFormatToggleSettingsComponent() = default;

    juce::String HVFormatToggleSettingsComponent::getHintText()
    {
        return "'OGG' files take less space on your drive.\n"
               "They can be opened in most major DAWs,\n"
               "and audio players, such as VLC.";
    }

    void HVFormatToggleSettingsComponent::resized()
    {
        HVToggleSettingComponent::resized();

        const auto h = floatLocalBounds.getHeight();
        const auto k = 0.47f * h;

        const auto secondTextRight = (float)secondOptionLabel.getX() + secondOptionLabel.floatLocalBounds.getRight();
        const auto iconSide = 0.5f * h;
        const juce::Rectangle<float> iconArea { secondTextRight - iconSide, 0.25f * h, iconSide, iconSide };
        infoIcon.setFloatBounds (iconArea);

        if (hintParent == nullptr)
            return;

        // The row's origin in the hint parent's pixels.
        const auto offset = hintParent->getLocalPoint (this, juce::Point<int>()).toFloat();
        const auto hintHeight = 3.5f * k;
        hintLabel.setFloatBounds (
            { offset.x + iconArea.getRight(), offset.y + 0.5f * h - 0.8f * hintHeight, 18.0f * k, hintHeight });
        hintLabel.setFont (fonts->regular.withHeight (h > 266.0f ? k : 0.95f * k));
    }
} // namespace hv
