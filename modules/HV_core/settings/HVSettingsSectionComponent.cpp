/*
 * Places and paints one titled group of option rows and finds the texts by which the page can size
 * a shared label column. The layout values have to be set before resized runs, because the header,
 * the panel and the rows are all positioned from them. Rows go from top to bottom in array order,
 * each starting where the one before it ended.
 */
#include "HVSettingsSectionComponent.h"

#include "HVLocationSelectorComponent.h"
#include "HVToggleSettingComponent.h"

namespace hv
{
    namespace
    {
        /** The longer of the texts by character count; the earlier one keeps a tie. */
        template <typename TextOf>
        juce::String longestOf (const juce::OwnedArray<HVBaseSettingsComponent>& rows, TextOf textOf)
        {
            juce::String longest;
            for (auto* row : rows)
            {
                const auto text = textOf (*row);
                // Characters are compared, not drawn width, so a text with fewer but wider glyphs
                // can still need more room than the one returned.
                if (text.length() > longest.length())
                    longest = text;
            }
            return longest;
        }
    } // namespace

    HVSettingsSectionComponent::HVSettingsSectionComponent (const juce::String& name)
        : header (name, juce::Justification::left)
    {
        addAndMakeVisible (header);
        header.setText (name, juce::dontSendNotification);
        setTitle (name);
    }

    HVSettingsSectionComponent::~HVSettingsSectionComponent() = default;

    juce::String HVSettingsSectionComponent::getLongestLabelText()
    {
        return longestOf (rows, [] (HVBaseSettingsComponent& row) { return row.getTitle(); });
    }

    juce::String HVSettingsSectionComponent::getLongestFirstOptionText()
    {
        return longestOf (rows, [] (HVBaseSettingsComponent& row) { return row.getFirstOptionText(); });
    }

    HVBaseSettingsComponent* HVSettingsSectionComponent::findRow (const juce::String& rowTitle) const
    {
        for (auto* row : rows)
            if (row->getTitle() == rowTitle)
                return row;
        return nullptr;
    }

    void HVSettingsSectionComponent::paint (juce::Graphics& g)
    {
        const auto area = floatLocalBounds;
        // There is no area to draw on before the first layout.
        if (area.getHeight() <= 0.0f)
            return;

        const auto w = area.getWidth();
        g.setColour (colours->grey13);
        // With a width of 1000 and a sideInset of 20 the panel is 960 wide, with a corner radius
        // of 2.
        g.fillRoundedRectangle ({ area.getX() + sideInset,
                                  area.getY() + headerHeight,
                                  w - 2.0f * sideInset,
                                  area.getHeight() - headerHeight },
                                0.002f * w);
    }

    void HVSettingsSectionComponent::resized()
    {
        const auto origin = floatLocalBounds.getPosition();
        const auto w = floatLocalBounds.getWidth();

        // The text ends 1.1 % of the width above the panel: a width of 1000, headerHeight 60 and
        // textHeight 20 put it from 29 to 49 below the top.
        header.setFloatBounds (
            { origin.x + sideInset, origin.y + headerHeight - textHeight - 0.011f * w, 6.0f * textHeight, textHeight });
        header.setFont (fonts->regular.withHeight (textHeight));

        // The path of a location row starts under the second option of the format row above it.
        const auto* formatRow = dynamic_cast<HVToggleSettingComponent*> (findRow ("Format:"));

        auto y = origin.y + headerHeight + textHeight / 3.0f;
        for (auto* row : rows)
        {
            // Set before the bounds, since a toggle row reads labelColumnWidth when it lays itself
            // out.
            row->labelColumnWidth = labelColumnWidth;
            // The format row must stand before the location row in rows: only then has this loop
            // already placed its second button, otherwise the position from the previous layout is
            // used. Both rows start at the same x, so the value carries over unchanged.
            if (auto* location = dynamic_cast<HVLocationSelectorComponent*> (row))
                location->optionColumnX = formatRow != nullptr ? (float)formatRow->secondButton.getX() : 0.0f;

            row->setFloatBounds ({ origin.x + sideInset, y, w - 2.0f * sideInset, 1.5f * textHeight });
            // With textHeight 20 a row is 30 high and the next one starts 35 further down.
            y += row->floatLocalBounds.getHeight() + 5.0f;
        }
    }
} // namespace hv
