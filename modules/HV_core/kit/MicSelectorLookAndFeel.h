#pragma once

#include "ElideMiddle.h"
#include "TonedialAssets.h"
#include "theme/Fonts.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace hv
{
    /** The look of the cabinet selector's list box and its menu.

        The box itself shows nothing (no drawing, an invisible label): the cabinet button beneath it is
        what the user sees. The menu is sized from the area it belongs to (areaWidth, areaHeight, given
        by the owner), opens inside the plug-in window when the box sits in one, and draws its items
        with middle-elided text and left-pointing arrows on sub-menus.

        itemHeightScale carries state from one call to the next: every getOptionsForComboBoxPopupMenu
        rewrites it, and the size and drawing calls of that menu read it.
    */
    template <typename Colors>
    class MicSelectorLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        /** Where a menu opens and how tall its items are. */
        struct MenuGeometry
        {
            float menuWidth;
            float itemHeightScale;
            juce::Point<int> position;
        };

        MicSelectorLookAndFeel()
        {
            setColour (juce::Label::textColourId, colors->text);
            setColour (juce::ComboBox::textColourId, colors->text);
            setColour (juce::PopupMenu::backgroundColourId, colors->popupMenuBackground);
        }

        //==============================================================================
        /** The menu's width, item scale and screen position for an area of that size and a box at
            boxScreenBounds. The menu prefers 0.37 of the area's width, never less than 300 unless the
            area is narrower than 333, and items grow by as much as the menu grew. An empty area (not
            laid out yet) gives the box's own width, scale 1 and the box's position.
        */
        static MenuGeometry menuGeometry (float areaWidth, float areaHeight, juce::Rectangle<int> boxScreenBounds)
        {
            if (!(areaWidth > 0.0f) || !(areaHeight > 0.0f))
                return { (float)boxScreenBounds.getWidth(), 1.0f, boxScreenBounds.getPosition() };

            const auto preferred = 0.37f * areaWidth;
            const auto menuWidth = 0.9f * areaWidth < 300.0f ? 0.9f * areaWidth : juce::jmax (preferred, 300.0f);

            // A wider menu than preferred moves left by the difference, so its right edge stays put.
            const auto x = (float)boxScreenBounds.getX() - (float)(int)(0.47f * areaHeight) + preferred - menuWidth;
            const auto y = (float)boxScreenBounds.getY() - (float)(int)(0.02f * areaHeight);
            return { menuWidth, menuWidth / preferred, { (int)x, (int)y } };
        }

        /** How much of the item-height scale the sub-menu arrow follows: all of it up to scale 1, two
            thirds from scale 1.45 on, falling linearly between. */
        static float chevronScale (float scale)
        {
            if (scale <= 1.0f)
                return 1.0f;
            if (scale > 1.45f)
                return 0.67f;
            return 1.0f + (scale - 1.0f) / -0.45f * 0.33f;
        }

        /** An item's text without one trailing "*" (the mark the owner puts on edited entries). */
        static juce::String withoutTrailingStar (const juce::String& text)
        {
            return text.endsWithChar ('*') ? text.dropLastCharacters (1) : text;
        }

        //==============================================================================
        void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override
        {
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.setColour (colors->popupMenuBackground);
            g.fillRect (0, 0, width, height);

            // The asset table holds no menu bitmap at present: a null image draws nothing.
            const auto background = getTonedialAsset ("popup_background");
            g.drawImage (background, 0, 0, width, height, 0, 0, background.getWidth(), background.getHeight());

            g.setColour (colors->grey5E);
            g.drawRect (1, 1, width - 2, height - 2, 1);
        }

        void drawPopupMenuItem (juce::Graphics& g,
                                const juce::Rectangle<int>& area,
                                bool /*isSeparator*/,
                                bool /*isActive*/,
                                bool isHighlighted,
                                bool isTicked,
                                bool hasSubMenu,
                                const juce::String& text,
                                const juce::String& /*shortcutKeyText*/,
                                const juce::Drawable* /*icon*/,
                                const juce::Colour* /*textColour*/) override
        {
            const auto r = area.toFloat();
            const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

            if (isHighlighted && (!isTicked || hasSubMenu))
            {
                const juce::Rectangle<float> row (x + 2.0f, y, w - 4.0f, h);
                g.setColour (colors->popupMenuBackground);
                g.fillRoundedRectangle (row, 0.05f * h);
                g.setColour (colors->grey32.withAlpha (0.8f));
                g.fillRoundedRectangle (row, 0.05f * h);
            }

            auto displayed = withoutTrailingStar (text);
            const juce::Rectangle<float> textArea (x + 0.5f * h, y, w - h, h);

            const auto bright = brightItems();
            auto font = (isTicked ? fonts->bold : fonts->regular).withHeight (0.58f * h);
            g.setColour (isTicked || bright ? juce::Colours::white : colors->greyE6.withAlpha (0.5f));
            g.setFont (font);
            elideMiddle (displayed, font, textArea.getWidth());

            if (!hasSubMenu)
            {
                g.drawText (displayed, textArea, juce::Justification::left, true);
                return;
            }

            g.drawText (text, textArea, juce::Justification::centred, true);

            const auto a = 0.4f * h * itemHeightScale * chevronScale (itemHeightScale);
            juce::Path chevron;
            chevron.startNewSubPath (x + 2.24f * a, y + (h - a) / 2.0f);
            chevron.lineTo (x + 1.54f * a, y + h / 2.0f);
            chevron.lineTo (x + 2.24f * a, y + (h + a) / 2.0f);
            g.setColour (bright == isHighlighted ? juce::Colour (0xFFB4B4B4) : juce::Colours::white);
            g.strokePath (
                chevron, juce::PathStrokeType (0.08f * h, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        void drawPopupMenuSectionHeader (juce::Graphics& g,
                                         const juce::Rectangle<int>& area,
                                         const juce::String& /*sectionName*/) override
        {
            g.setColour (colors->grey3C);
            g.fillRect (area);
        }

        juce::Font getPopupMenuFont() override { return fonts->regular.withHeight (12.0f); }

        void getIdealPopupMenuItemSize (
            const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth, int& idealHeight) override
        {
            if (isSeparator)
            {
                idealWidth = 50;
                idealHeight = standardHeight > 0 ? standardHeight / 10 : 10;
                return;
            }

            auto font = getPopupMenuFont().withHeight (itemFontHeight);
            if (standardHeight > 0 && font.getHeight() > (float)standardHeight / 1.3f)
                font.setHeight ((float)standardHeight / 1.3f);

            const auto measured =
                text.length() > 30 ? text.substring (0, 14) + "..." + text.getLastCharacters (14) : text;

            const auto base = standardHeight > 0 ? (float)standardHeight : font.getHeight() * 1.3f;
            idealHeight = juce::roundToInt (base * itemHeightScale);
            idealWidth = (int)((float)(2 * idealHeight) + (float)font.getStringWidth (measured) * 1.5f);

            // The owner's thin divider rows are ordinary items with this text.
            if (text == "SEPARATOR")
                idealHeight = (int)(font.getHeight() * 0.1f);
        }

        juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override
        {
            if (options.getParentComponent() == nullptr)
                if (auto* target = options.getTargetComponent())
                    return target->findParentComponentOfClass<juce::AudioProcessorEditor>();

            return juce::LookAndFeel_V4::getParentComponentForMenuOptions (options);
        }

        void drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox&) override
        {
            // The cabinet button beneath the box is what shows.
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        }

        juce::Font getComboBoxFont (juce::ComboBox& box) override
        {
            return fonts->regular.withHeight (0.6f * (float)box.getHeight());
        }

        void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override
        {
            const auto w = (float)box.getWidth(), h = (float)box.getHeight();
            label.setBounds ((int)h, 0, (int)(w - 2.0f * h), (int)h);
            label.setFont (getComboBoxFont (box));
            label.setAlpha (0.0f);
        }

        juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override
        {
            const auto geometry = menuGeometry ((float)areaWidth(), (float)areaHeight(), box.getScreenBounds());
            itemHeightScale = geometry.itemHeightScale;

            return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label)
                .withItemThatMustBeVisible (box.getNumItems() - 1)
                .withInitiallySelectedItem (box.getSelectedId())
                .withTargetComponent (&box)
                .withStandardItemHeight ((int)((float)label.getHeight() * 0.86f))
                .withMinimumWidth (box.getWidth())
                .withMaximumNumColumns (3)
                .withTargetScreenArea ({ geometry.position.x, geometry.position.y, box.getWidth(), box.getHeight() });
        }

        void drawLabel (juce::Graphics& g, juce::Label& label) override
        {
            g.setColour (label.findColour (juce::Label::backgroundColourId));
            g.fillRect (label.getLocalBounds());

            // Also while editing and at full strength when disabled: the label is never seen anyway.
            const auto font = getLabelFont (label);
            const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
            g.setColour (label.findColour (juce::Label::textColourId));
            g.setFont (font);
            g.drawFittedText (labelPrefix + label.getText(),
                              textArea,
                              label.getJustificationType(),
                              juce::jmax (1, (int)((float)textArea.getHeight() / font.getHeight())),
                              label.getMinimumHorizontalScale());

            g.setColour (label.findColour (juce::Label::outlineColourId));
            g.drawRect (label.getLocalBounds());
        }

        //==============================================================================
        std::shared_ptr<Fonts> fonts = Fonts::getInstance();
        std::shared_ptr<Colors> colors = Colors::getInstance();

        /** Size of the area the menu belongs to; the owner's editor gives its own. */
        std::function<int()> areaHeight = [] { return 0; };
        std::function<int()> areaWidth = [] { return 0; };
        /** Bright rather than dimmed text for unticked items. */
        std::function<bool()> brightItems = [] { return false; };
        float itemFontHeight = 12.0f;
        float itemHeightScale = 1.0f;
        /** Put before the text of every label drawn. */
        juce::String labelPrefix;
    };
} // namespace hv
