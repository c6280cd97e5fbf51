#pragma once

#include "CabIrMenuTextButton.h"
#include "FloatPrecisionComponent.h"
#include "resources/CheckedResource.h"
#include "theme/ComponentText.h"

#include <memory>

namespace hv
{
    /** The cabinet menu's panel: a column of entries (cabinet 1, cabinet 2 when the amp has two, and
        "Load IR...") with separators between them, and the technology logo to their right, dimmed
        while no cabinet is chosen. The "No cab" entry is built here but the owner shows it as a row
        of its own. The owner installs the entries' clicks and toggle states, writes
        selectedCabIrValue (0 cabinet 1, 1 no cabinet, 2 custom response, 3 cabinet 2) and then
        repaints and lays the panel out again. */
    template <typename Names, typename Colors>
    class CabIRDropDownMenu : public FloatPrecisionComponent
    {
    public:
        /** The entries' radio group; the owner sets their toggle states itself. */
        static constexpr int radioGroup = 666;
        /** The entry column's share of the panel's width: 11 / 23. */
        static constexpr float columnRatio = 0.47826087f;

        explicit CabIRDropDownMenu (bool withSecondCab)
            : hasSecondCab (withSecondCab)
        {
            juce::Logger::writeToLog ("CabIRDropDownMenu constructor");

            cab1Button =
                std::make_unique<Entry> (names->cab1.name, "CAB_1_menu_svg", "CAB_1_hover_menu_svg", true, false, 0.3f);
            if (hasSecondCab)
                cab2Button = std::make_unique<Entry> (
                    names->cab2.name, "CAB_2_menu_svg", "CAB_2_hover_menu_svg", true, false, 0.3f);

            setComponentNames();

            addAndMakeVisible (*cab1Button);
            if (cab2Button != nullptr)
                addAndMakeVisible (*cab2Button);
            addAndMakeVisible (loadIrButton);

            for (auto* entry : { cab1Button.get(), cab2Button.get(), &noCabButton, &loadIrButton })
                if (entry != nullptr)
                    entry->setRadioGroupId (radioGroup, juce::dontSendNotification);

            logo = loadLogo();
        }

        using Entry = CabIrMenuTextButton<Colors>;

        float rowGap = 0.0f;
        std::unique_ptr<Entry> cab1Button, cab2Button;
        Entry noCabButton { "No cab", "CAB_off_menu_svg", "CAB_off_menu_hover_svg", false, true, 0.48f };
        Entry loadIrButton { "Load IR...", "CAB_IR_menu_svg", "CAB_IR_menu_hover_svg", true, false, 0.3f };

        int selectedCabIrValue = 0;

        /** Whether the logo was found and parsed. */
        bool hasLogo() const noexcept { return logo != nullptr; }

        /** The entries shown in the column, top to bottom. */
        juce::Array<Entry*> columnEntries()
        {
            juce::Array<Entry*> entries { cab1Button.get() };
            if (hasSecondCab)
                entries.add (cab2Button.get());
            entries.add (&loadIrButton);
            return entries;
        }

        void resized() override
        {
            const auto area = floatBounds;
            rowGap = 0.007f * area.getHeight();

            const auto entries = columnEntries();
            const auto rowHeight = area.getHeight() / (float)entries.size();
            for (int i = 0; i < entries.size(); ++i)
            {
                entries[i]->cornerSize = cornerSize;
                entries[i]->setFloatBounds ({ area.getX() + inset,
                                              area.getY() + inset + (float)i * (rowHeight + rowGap),
                                              columnRatio * area.getWidth(),
                                              rowHeight });
            }
        }

        void paint (juce::Graphics& g) override
        {
            g.setColour (colors->popupMenuBackground);
            g.fillRoundedRectangle (floatBounds, cornerSize);
        }

        void paintOverChildren (juce::Graphics& g) override
        {
            const auto x = floatBounds.getX(), y = floatBounds.getY();
            const auto w = floatBounds.getWidth(), h = floatBounds.getHeight();
            if (h < 1.0f || w < 1.0f)
                return;

            const auto column = columnRatio * w;
            const auto rowHeight = h / (hasSecondCab ? 3.0f : 2.0f);

            // In the gaps under the first and the second row; with two rows the second lies outside.
            g.setColour (colors->grey41Alt2);
            g.fillRoundedRectangle (x + 0.1f * column, y + inset + rowHeight, 0.8f * column, rowGap, cornerSize);
            g.fillRoundedRectangle (
                x + 0.1f * column, y + inset + 2.0f * rowHeight + rowGap, 0.8f * column, rowGap, cornerSize);

            if (logo == nullptr)
                return;

            const auto placement = logoArea();
            const auto b = logo->getDrawableBounds();
            if (b.isEmpty())
                return;
            logo->draw (g,
                        selectedCabIrValue == 1 ? 0.1f : 1.0f,
                        juce::AffineTransform::scale (placement.getWidth() / b.getWidth(),
                                                      placement.getHeight() / b.getHeight())
                            .translated (placement.getX() - b.getX(), placement.getY() - b.getY()));
        }

        /** Where the logo is drawn, right of the entry column. */
        juce::Rectangle<float> logoArea() const
        {
            const auto x = floatBounds.getX(), y = floatBounds.getY();
            const auto w = floatBounds.getWidth(), h = floatBounds.getHeight();
            const auto column = columnRatio * w;
            // Scale of the logo, its drop from the top, and its shift right of the column.
            const auto a = hasSecondCab ? 1.0f : 0.8f;
            const auto b = hasSecondCab ? 1.2f : 1.0f;
            const auto c = hasSecondCab ? 1.1f : 1.2f;
            const auto top = 0.25f * h * b;
            const auto logoWidth = (w - column - top) * 0.9f * a;
            constexpr float logoAspect = 0.37055838f; // the logo's height over its width
            return { x + c * column, y + a * top, logoWidth, logoAspect * logoWidth };
        }

    private:
        std::shared_ptr<Fonts> fonts = Fonts::getInstance();
        std::shared_ptr<Colors> colors = Colors::getInstance();
        std::shared_ptr<Names> names = Names::getInstance();
        std::unique_ptr<juce::Drawable> logo;
        const float inset = 1.0f;
        const float cornerSize = 1.0f;
        const bool hasSecondCab;

        void setComponentNames()
        {
            const auto apply = [] (Entry* entry, const ComponentText& t)
            {
                if (entry == nullptr)
                    return;
                entry->setName (t.name);
                entry->setDescription (t.description);
                entry->setHelpText (t.helpText);
            };
            apply (cab1Button.get(), names->cab1);
            apply (cab2Button.get(), names->cab2);
            apply (&noCabButton, names->noCab);
            apply (&loadIrButton, names->loadCustomIr);
        }

        static std::unique_ptr<juce::Drawable> loadLogo()
        {
            int size = 0;
            const auto* data = getCheckedBinaryResource ("Zelta_technology_logo_svg", size);
            if (data == nullptr || size <= 0)
                return {};
            const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
            if (xml == nullptr || !xml->hasTagName ("svg"))
                return {};
            return juce::Drawable::createFromSVG (*xml);
        }
    };
} // namespace hv
