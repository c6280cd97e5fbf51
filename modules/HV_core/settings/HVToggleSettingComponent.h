#pragma once

#include "HVBaseSettingsComponent.h"
#include "HVSettingsTickToggleButton.h"

#include <functional>

namespace hv
{
    /** A two-choice option row: the label, then two ticks in one radio group, each followed by its
        option text ("On" and "Off" until setOptionTexts).

        A click reports the state of the first option to onStateChanged and, when the row has a settings
        key, stores it there (inverted when the key means the opposite of the first option). Only the
        first tick listens: the radio group turns it off when the second is clicked, which reports the
        click. Set the members below before the user can click.
    */
    class HVToggleSettingComponent : public HVBaseSettingsComponent
    {
    public:
        HVToggleSettingComponent (const juce::String& labelText, const juce::String& key, int radioGroupId);

        /** Replaces the two option texts; their widths follow at the next layout. */
        void setOptionTexts (const juce::String& firstText, const juce::String& secondText);

        void resized() override;
        juce::String getFirstOptionText() override;

        /** Called with the state of the first option after a click; not called while empty. */
        std::function<void (bool)> onStateChanged;

        NimbraLabel firstOptionLabel { "On", juce::Justification::left };
        NimbraLabel secondOptionLabel { "Off", juce::Justification::left };
        HVSettingsTickToggleButton firstButton, secondButton;

        /** The settings key a click writes; empty writes nothing. */
        juce::String settingKey;
        /** When true the key stores the opposite of the first option. */
        bool inverted = false;

    protected:
        /** Runs when the first tick reports a click: reports its state and stores it under the key. */
        void handleOptionClicked();

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVToggleSettingComponent)
    };
} // namespace hv
