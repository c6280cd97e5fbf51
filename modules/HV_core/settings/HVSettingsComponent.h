#pragma once

#include "HVSettingsLookAndFeel.h"
#include "HVSettingsSectionComponent.h"
#include "kit/FloatPrecisionComponent.h"
#include "theme/HVColors.h"
#include "theme/HVComponentNames.h"
#include "theme/HVFonts.h"

#include <functional>
#include <memory>

namespace hv
{
    class HVToggleSettingComponent;

    /** The body of the settings windows: a column of titled sections ("Audio", "Preferences",
        "Recording") holding the option rows.

        Each two-choice row reports the user's choice through one of the function members, which the
        editor fills in; the rows themselves hold the chosen state, which the editor sets from the
        processor before each showing (selectInputMode, selectDspQuality). The recording rows and the
        value pop-up row write user-wide settings.

        All rows of all sections share one label column and one option column, sized to the longest
        texts. Message thread only.
    */
    class HVSettingsComponent : public FloatPrecisionComponent
    {
    public:
        HVSettingsComponent (bool showRecording, bool showDspQuality);
        ~HVSettingsComponent() override;

        /** Section order: "Recording" (exactly so) after every other section, the rest in natural,
            case-insensitive order of their names. Negative when first goes before second. */
        static int compareSections (const HVSettingsSectionComponent& first, const HVSettingsSectionComponent& second);

        /** Creates the named section when shown and missing, deletes it with its rows when hidden and
            present, then puts the sections in order. */
        void showSection (const juce::String& name, bool show);

        HVSettingsSectionComponent* getAudioSection() const;
        HVSettingsSectionComponent* getRecordingSection() const;
        /** The first section named "Preferences", or null. */
        HVSettingsSectionComponent* getPreferencesSection() const;

        /** Adds the "Input mode:" row to the "Audio" section unless it is there. */
        void addStereoOption();
        /** Deletes the "Input mode:" row if there is one. */
        void removeStereoOption();
        /** Shows or removes the "Input mode:" row, keeping "Audio" while either of its rows is wanted,
            and lays the page out again. */
        void showStereoOption (bool show);

        /** Sets the "Input mode:" ticks (true for "Mono") without notifying; nothing without the row. */
        void selectInputMode (bool mono);
        /** Sets the "DSP quality:" ticks (true for "High") without notifying; nothing without the row. */
        void selectDspQuality (bool high);

        /** Adds the "Preferences" section with its "Show values:" row, storing a missing
            "dont-show-value-popups" as false, and selects the stored choice. */
        void addShowValuePopupsSettingsOption();

        /** The longest row label over all sections; the first of equal length wins. */
        juce::String getLongestLabelText() const;
        /** The longest first option text over all sections, by the same rule. */
        juce::String getLongestFirstOptionText() const;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Called with true when "Mono" is chosen, false for "Stereo". */
        std::function<void (bool)> setMonoStatus;
        /** Called with true when "High" is chosen, false for "Normal (low CPU)". */
        std::function<void (bool)> setUltraQualityStatus;
        /** Called with true when "On" is chosen under "Show values:", false for "Off". */
        std::function<void (bool)> setValuePopupsStatus;

        HVSettingsLookAndFeel lookAndFeel;
        bool stereoOptionShown = false;
        const bool showRecording;
        const bool showDspQuality;
        /** In display order; each owns its rows. */
        juce::OwnedArray<HVSettingsSectionComponent> sections;
        std::shared_ptr<HVFonts> fonts = HVFonts::getInstance();
        std::shared_ptr<HVColors> colours = HVColors::getInstance();
        std::shared_ptr<HVComponentNames> componentNames = HVComponentNames::getInstance();

    private:
        HVSettingsSectionComponent* findSection (const juce::String& name) const;
        HVToggleSettingComponent* findToggleRow (const juce::String& sectionName, const juce::String& rowTitle) const;
        void addRecordingRows();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVSettingsComponent)
    };
} // namespace hv
