#include "HVToggleSettingComponent.h"

#include "SettingsManager.h"

namespace hv
{
    HVToggleSettingComponent::HVToggleSettingComponent (const juce::String& labelText,
                                                        const juce::String& key,
                                                        int radioGroupId)
        : HVBaseSettingsComponent (labelText)
        , settingKey (key)
    {
        addAndMakeVisible (firstOptionLabel);
        addAndMakeVisible (secondOptionLabel);
        addAndMakeVisible (firstButton);
        addAndMakeVisible (secondButton);

        firstButton.setRadioGroupId (radioGroupId);
        secondButton.setRadioGroupId (radioGroupId);

        firstButton.onClick = [this] { handleOptionClicked(); };
    }

    void HVToggleSettingComponent::setOptionTexts (const juce::String& firstText, const juce::String& secondText)
    {
        firstOptionLabel.setText (firstText, juce::dontSendNotification);
        secondOptionLabel.setText (secondText, juce::dontSendNotification);
    }

    juce::String HVToggleSettingComponent::getFirstOptionText()
    {
        return firstOptionLabel.getText();
    }

    void HVToggleSettingComponent::resized()
    {
        HVBaseSettingsComponent::resized();

        const auto w = floatLocalBounds.getWidth(), h = floatLocalBounds.getHeight();
        const auto s = 0.03f * w;
        const auto t = 0.85f * s;
        const auto gap = 0.015f * w;
        const auto tickTop = h / 2.0f - t / 2.0f;

        firstButton.setFloatBounds ({ labelColumnWidth + gap, tickTop, t, t });
        placeLabel (
            firstOptionLabel, fonts->regular, (float)firstButton.getRight() + gap, h / 2.0f, optionColumnWidth, s);

        secondButton.setFloatBounds ({ (float)firstOptionLabel.getRight() + 2.0f * gap, tickTop, t, t });
        // The last text is as wide as it reads at the row's full height, so it never clips, plus the
        // label's border, which is most of it on the smallest window.
        const auto secondWidth = fonts->regular.withHeight (h).getStringWidthFloat (secondOptionLabel.getText())
                                 + (float)secondOptionLabel.getBorderSize().getLeftAndRight();
        placeLabel (secondOptionLabel, fonts->regular, (float)secondButton.getRight() + gap, h / 2.0f, secondWidth, s);
    }

    void HVToggleSettingComponent::handleOptionClicked()
    {
        const auto firstOn = firstButton.getToggleState();

        // Clicking the second option turns the first off (and reports it here) before the radio group
        // marks the second on; mark it now so the row reads consistently in the callbacks.
        if (!firstOn)
            secondButton.setToggleState (true, juce::dontSendNotification);

        if (onStateChanged)
            onStateChanged (firstOn);

        if (settingKey.isNotEmpty())
            SettingsManager::getInstance()->setBool (settingKey, firstOn != inverted);
    }
} // namespace hv
