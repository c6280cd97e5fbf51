#pragma once

#include "HVBaseSettingsComponent.h"
#include "kit/FloatPrecisionComponent.h"
#include "kit/NimbraLabel.h"
#include "theme/HVColors.h"
#include "theme/HVFonts.h"

#include <memory>

namespace hv
{
    /** One titled group of option rows on the settings page: the name above a dark panel, and the rows
        stacked on the panel in the order they were added.

        The section's name is its header text and its title. It owns its rows; rows are looked up by
        their title, which is their label text. The settings page sets the four layout values before
        laying the section out, so that every section shares one label column.
    */
    class HVSettingsSectionComponent : public FloatPrecisionComponent
    {
    public:
        explicit HVSettingsSectionComponent (const juce::String& name);
        ~HVSettingsSectionComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** The longest row title by character count; the first of equal length wins. Empty without rows. */
        juce::String getLongestLabelText();

        /** The longest first option text of the rows, by the same rule. */
        juce::String getLongestFirstOptionText();

        /** The first row with that title, or null. */
        HVBaseSettingsComponent* findRow (const juce::String& rowTitle) const;

        /** The section's name, as its header shows it. */
        juce::String getSectionName() const { return header.getText(); }

        NimbraLabel header;
        juce::OwnedArray<HVBaseSettingsComponent> rows;
        /** Height of the header text; a row is 1.5 times as high. */
        float textHeight = 0.0f;
        /** Horizontal inset of the header, the rows and the panel. */
        float sideInset = 0.0f;
        /** Top of the rows' panel. */
        float headerHeight = 0.0f;
        /** Copied into every row at layout. */
        float labelColumnWidth = 0.0f;
        std::shared_ptr<HVColors> colours = HVColors::getInstance();
        std::shared_ptr<HVFonts> fonts = HVFonts::getInstance();

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVSettingsSectionComponent)
    };
} // namespace hv
