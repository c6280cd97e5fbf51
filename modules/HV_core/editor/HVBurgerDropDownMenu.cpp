/*
 * Builds the burger menu, lays its items out in equal rows and paints the panel behind them.
 * getMenuItems() decides what is listed and in which order, for both the constructor and
 * resized(); getNumItems() gives the same count to the separators without building a vector, so
 * the two must change together. resized() sets the margin that separatorArea() and paint() read,
 * so the bars meet the row borders only after it has run.
 */
#include "HVBurgerDropDownMenu.h"

#include "MakerWebsite.h"
#include "kit/TonedialAssets.h"

namespace hv
{
    namespace
    {
        void applyText (juce::Component& c, const ComponentText& t)
        {
            c.setName (t.name);
            c.setDescription (t.description);
            c.setHelpText (t.helpText);
        }
    } // namespace

    HVBurgerDropDownMenu::HVBurgerDropDownMenu (bool isStandaloneToUse, bool hasGateToUse)
        : HVBurgerDropDownMenu (isStandaloneToUse, hasGateToUse, getMakerWebsite().isNotEmpty())
    {
    }

    HVBurgerDropDownMenu::HVBurgerDropDownMenu (bool isStandaloneToUse, bool hasGateToUse, bool hasProductsPageToUse)
        : isStandalone (isStandaloneToUse)
        , hasGate (hasGateToUse)
        , hasProductsPage (hasProductsPageToUse)
    {
        nameItems();

        for (auto* item : getMenuItems())
            addAndMakeVisible (item);

        settingsButton.roundTopCorners = true;
        // The flag reaches the hover shape only when the item's resized() rebuilds its path, hence
        // the direct call.
        settingsButton.resized();

        seeOurProductsButton.showIcon = true;
        seeOurProductsButton.icon = getHVCoreAsset ("MainMenu");
        seeOurProductsButton.resized();

        // The last listed item closes the panel's rounded bottom.
        auto* last = getMenuItems().back();
        // The list always holds Settings, so back() is valid. The item is See Our Products with a
        // products page, otherwise About.
        last->roundBottomCorners = true;
        last->resized();
    }

    void HVBurgerDropDownMenu::nameItems()
    {
        // In a host the settings item keeps the framework's empty texts.
        if (isStandalone)
            applyText (settingsButton, componentNames->settings);
        if (hasGate)
            applyText (gateButton, componentNames->gateSettings);
        applyText (seeOurProductsButton, componentNames->seeOurProducts);
        applyText (userManualButton, componentNames->userManual);
        applyText (aboutButton, componentNames->about);
    }

    std::vector<HVMenuTextButton*> HVBurgerDropDownMenu::getMenuItems()
    {
        // The pointers refer to members: the caller does not own them, and they last as long as
        // the menu.
        std::vector<HVMenuTextButton*> items { &settingsButton };
        if (hasGate)
            items.push_back (&gateButton);
        items.push_back (&userManualButton);
        items.push_back (&aboutButton);
        if (hasProductsPage)
            items.push_back (&seeOurProductsButton);
        return items;
    }

    int HVBurgerDropDownMenu::getNumItems() const noexcept
    {
        // Settings, User Manual and About are always listed.
        return 3 + (hasGate ? 1 : 0) + (hasProductsPage ? 1 : 0);
    }

    void HVBurgerDropDownMenu::resized()
    {
        const auto r = floatBounds;
        // For a height of 200 the margin is 4, the inner height 192 and the corner radius 4.8;
        // four items then get rows of 48.
        margin = 0.02f * r.getHeight();
        const auto inner = r.getHeight() - 2.0f * margin;
        cornerSize = 0.025f * inner;

        const auto items = getMenuItems();
        const auto rowHeight = inner / (float)items.size();
        for (size_t i = 0; i < items.size(); ++i)
        {
            // Set before the bounds, so that the item's next layout builds its hover shape with
            // the new radius.
            items[i]->cornerSize = cornerSize;
            items[i]->setFloatBounds ({ r.getX() + margin,
                                        r.getY() + margin + (float)i * rowHeight,
                                        r.getWidth() - 2.0f * margin,
                                        rowHeight });
        }
    }

    juce::Rectangle<float> HVBurgerDropDownMenu::separatorArea (int k) const noexcept
    {
        const auto r = floatBounds;
        const auto h = r.getHeight();
        const auto inner = h - 2.0f * margin;
        const auto count = (float)getNumItems();
        // The bar starts half its thickness above the border. With height 200 and four items, bar
        // 1 runs from 51.3 to 52.7, around the border at 52.
        return { r.getX() + 0.1f * r.getWidth(),
                 r.getY() + margin + (float)k * inner / count - 0.0035f * h,
                 0.8f * r.getWidth(),
                 0.007f * h };
    }

    void HVBurgerDropDownMenu::paint (juce::Graphics& g)
    {
        const auto r = floatBounds;
        const auto s = 0.2f * margin;

        // Four overlapping layers, each s further in: the edge darkens in steps towards the panel.
        g.setColour (juce::Colours::black.withAlpha (0.05f));
        // The 5 % layers add up where they overlap: about 5, 10, 14 and 19 % black from the
        // outside in.
        for (int i = 0; i < 4; ++i)
        {
            const auto layer = r.reduced ((float)i * s);
            g.fillRoundedRectangle (layer, 0.015f * layer.getHeight());
        }

        // Three insets of s on each side leave the innermost layer's height, so the panel gets
        // that layer's radius although it lies further in.
        const auto panelCorner = 0.015f * (r.getHeight() - 6.0f * s);
        g.setColour (hvColors->panelBackground);
        g.fillRoundedRectangle (r.reduced (margin), panelCorner);

        const auto count = getNumItems();
        g.setColour (hvColors->grey41);
        // Starts at 1, so there is a bar between neighbours but none above the first item or below
        // the last.
        for (int k = 1; k < count; ++k)
            g.fillRoundedRectangle (separatorArea (k), panelCorner);
    }
} // namespace hv
