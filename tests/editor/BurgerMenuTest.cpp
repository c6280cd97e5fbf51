// The burger drop-down: which items it holds and how they are named, their rows and corner flags,
// the bars between rows, and the news dot and icon of the last item.
#include "editor/HVBurgerDropDownMenu.h"
#include "theme/HVColors.h"
#include "theme/HVComponentNames.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    // The drop-down as the editor places it on a 500 x 356 editor: 180 wide, 183.6 high.
    const juce::Rectangle<float> menuArea { 311.3f, 146.06f, 180.0f, 183.6f };

    // Paints the component and its children into an ARGB image of its own size that starts fully
    // transparent. Pixels nothing draws on therefore keep alpha 0, and the soft-edge check in the
    // bars test depends on that.
    juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }

    /** An item's exact rectangle in the menu's coordinates. */
    juce::Rectangle<float> placed (const HVMenuTextButton& item)
    {
        // floatBounds is relative to the item's own whole-pixel position, so adding getX() and
        // getY() gives the fractional place that getBounds() would have rounded away.
        return item.floatBounds.translated ((float)item.getX(), (float)item.getY());
    }

    // Puts the menu at menuArea in an editor-sized parent. The menu is declared after the editor,
    // so it is destroyed first and leaves a parent that still exists.
    struct MenuOnEditor
    {
        MenuOnEditor (bool standalone, bool gate, bool productsPage = true)
            : menu (standalone, gate, productsPage)
        {
            editor.setSize (500, 356);
            editor.addAndMakeVisible (menu);
            menu.setFloatBounds (menuArea);
        }

        juce::Component editor;
        HVBurgerDropDownMenu menu;
    };
} // namespace

// Builds the menu for six combinations of the three constructor flags. The gate and products flags
// decide which items are listed; standalone leaves the list alone and changes just the settings
// item's name and help text.
TEST (HVBurgerDropDownMenu, ItemsAndNamesFollowGateStandaloneAndProductsPage)
{
    const HVComponentNames names;
    const struct
    {
        bool standalone, gate, productsPage;
        // The expected item texts from top to bottom; the comparison below is sensitive to order.
        juce::StringArray texts;
    } cases[] = {
        { true, true, true, { "Settings", "Gate", "User Manual", "About", "See Our Products" } },
        { false, true, true, { "Settings", "Gate", "User Manual", "About", "See Our Products" } },
        { true, false, true, { "Settings", "User Manual", "About", "See Our Products" } },
        { false, false, true, { "Settings", "User Manual", "About", "See Our Products" } },
        // Without the maker's address there is no page to open.
        { true, true, false, { "Settings", "Gate", "User Manual", "About" } },
        { false, false, false, { "Settings", "User Manual", "About" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("standalone ") + (c.standalone ? "yes" : "no") + ", gate " + (c.gate ? "yes" : "no")
                      + ", products page " + (c.productsPage ? "yes" : "no"));
        HVBurgerDropDownMenu menu (c.standalone, c.gate, c.productsPage);

        juce::StringArray texts;
        for (auto* item : menu.getMenuItems())
        {
            texts.add (item->text);
            EXPECT_EQ (item->getParentComponent(), &menu);
            EXPECT_TRUE (item->isVisible());
            EXPECT_TRUE (item->getButtonText().isEmpty()); // the item draws its own text
        }
        EXPECT_EQ (texts, c.texts);
        // An item that is left out must not be a child at all, and the bars must not be
        // components, or this count would exceed the number of texts.
        EXPECT_EQ (menu.getNumChildComponents(), c.texts.size());
        // gateButton is a member of the menu whether it is listed or not, so a null parent is what
        // tells that it was left out.
        EXPECT_EQ (menu.gateButton.getParentComponent() != nullptr, c.gate);
        EXPECT_EQ (menu.seeOurProductsButton.getParentComponent() != nullptr, c.productsPage);

        EXPECT_EQ (menu.settingsButton.getName(), c.standalone ? names.settings.name : juce::String());
        EXPECT_EQ (menu.settingsButton.getHelpText(), c.standalone ? names.settings.helpText : juce::String());
        EXPECT_EQ (menu.gateButton.getName(), c.gate ? names.gateSettings.name : juce::String());
        // The products item is named even in the cases where it is not listed, unlike the gate
        // item, whose name stays empty without the gate.
        EXPECT_EQ (menu.seeOurProductsButton.getName(), names.seeOurProducts.name);
        EXPECT_EQ (menu.seeOurProductsButton.getDescription(), names.seeOurProducts.description);
        EXPECT_EQ (menu.userManualButton.getName(), names.userManual.name);
        EXPECT_EQ (menu.aboutButton.getHelpText(), names.about.helpText);
    }
}

// Checks the geometry at both row counts. The inner height of 176.256 gives rows of 35.2512 with
// five items and 44.064 with four.
TEST (HVBurgerDropDownMenu, ItemsShareTheInnerHeightInEqualRows)
{
    for (const bool gate : { true, false })
    {
        SCOPED_TRACE (gate ? "with gate" : "without gate");
        MenuOnEditor fixture (false, gate);
        auto& menu = fixture.menu;

        // margin 0.02 x 183.6; inner height 183.6 - 2 margin; corner 0.025 x inner.
        const auto b = menu.floatBounds;
        constexpr float margin = 3.672f, inner = 176.256f;
        EXPECT_NEAR (menu.margin, margin, 1e-4f);
        EXPECT_NEAR (menu.cornerSize, 0.025f * inner, 1e-4f);

        const auto items = menu.getMenuItems();
        const auto rows = gate ? 5.0f : 4.0f;
        // A wrong item count stops the test here, because the row positions below divide by rows
        // and would all be off.
        ASSERT_EQ ((float)items.size(), rows);
        for (size_t i = 0; i < items.size(); ++i)
        {
            const auto r = placed (*items[i]);
            SCOPED_TRACE (items[i]->text);
            EXPECT_NEAR (r.getX(), b.getX() + margin, 1e-3f);
            // Row i starts i row heights below the top margin. With five rows, item 2 starts 3.672
            // + 2 x 35.2512 = 74.1744 below the menu's top edge.
            EXPECT_NEAR (r.getY(), b.getY() + margin + (float)i * inner / rows, 1e-3f);
            EXPECT_NEAR (r.getWidth(), 180.0f - 2.0f * margin, 1e-3f);
            EXPECT_NEAR (r.getHeight(), inner / rows, 1e-3f);
            EXPECT_FLOAT_EQ (items[i]->cornerSize, menu.cornerSize);
        }
    }
}

// The menu gets no bounds here, so the corner and icon flags must already be right before any
// layout has run.
TEST (HVBurgerDropDownMenu, OnlyTheOuterItemsRoundTheirOuterCorners)
{
    for (const bool gate : { true, false })
        for (const bool productsPage : { true, false })
        {
            SCOPED_TRACE (juce::String (gate ? "with gate" : "without gate")
                          + (productsPage ? ", products page" : ", no products page"));
            HVBurgerDropDownMenu menu (true, gate, productsPage);
            const auto items = menu.getMenuItems();
            for (size_t i = 0; i < items.size(); ++i)
            {
                SCOPED_TRACE (items[i]->text);
                EXPECT_EQ (items[i]->roundTopCorners, i == 0);
                // The last listed item takes the bottom corners, which is About when there is no
                // products page. Adding 1 to i avoids subtracting from an unsigned size.
                EXPECT_EQ (items[i]->roundBottomCorners, i + 1 == items.size());
                EXPECT_EQ (items[i]->showIcon, items[i] == &menu.seeOurProductsButton);
                EXPECT_FALSE (items[i]->showNotificationDot);
            }
            EXPECT_TRUE (menu.seeOurProductsButton.icon.isValid());
        }
}

TEST (HVBurgerDropDownMenu, BarsSitOnTheBordersBetweenRows)
{
    const HVColors colours;
    for (const auto& [gate, productsPage] :
         { std::pair { true, true }, std::pair { false, true }, std::pair { true, false } })
    {
        SCOPED_TRACE (juce::String (gate ? "with gate" : "without gate")
                      + (productsPage ? ", products page" : ", no products page"));
        MenuOnEditor fixture (false, gate, productsPage);
        auto& menu = fixture.menu;
        const auto image = render (menu);
        const auto b = menu.floatBounds;
        // Settings, User Manual and About are present in all combinations; the gate and the
        // products page add one row each, giving 5, 4 and 4 rows here.
        const auto rows = 3 + (gate ? 1 : 0) + (productsPage ? 1 : 0);
        const auto rowHeight = (b.getHeight() - 2.0f * menu.margin) / (float)rows;

        // Casting to int drops the fraction, so a float position picks the pixel that contains it.
        const auto pixel = [&] (float x, float y) { return image.getPixelAt ((int)x, (int)y); };
        const auto centreX = b.getCentreX();
        // Borders are numbered from 1, with bar k between rows k - 1 and k, so five rows have four
        // bars. The outer edges, k = 0 and k = rows, are sampled after the loops.
        for (int k = 1; k < rows; ++k)
        {
            SCOPED_TRACE (k);
            const auto border = b.getY() + menu.margin + (float)k * rowHeight;
            const auto bar = menu.separatorArea (k);
            EXPECT_NEAR (bar.getCentreY(), border, 1e-3f);
            EXPECT_NEAR (bar.getWidth(), 0.8f * 180.0f, 1e-3f);
            EXPECT_NEAR (bar.getHeight(), 0.007f * 183.6f, 1e-4f);

            // The bar is 1.3 px high: its centre row is covered enough to be grey, but blended. Left of
            // the bar's start the panel shows.
            const auto onBar = pixel (centreX, border);
            // The red channel has to exceed the panel's by more than 10, a threshold low enough
            // for a thin bar that is blended over two pixel rows.
            EXPECT_GT (onBar.getRed(), colours.panelBackground.getRed() + 10) << onBar.toDisplayString (true);
            // This sample lies 0.05 x 180 = 9 px in from the left, past the 3.672 px margin and so
            // on the panel itself.
            EXPECT_EQ (pixel (b.getX() + 0.05f * b.getWidth(), border), colours.panelBackground);
        }

        // Row centres show the panel (left of the text), and no bar lies on the outer edges of the first
        // and last rows.
        const auto marginX = b.getX() + 0.07f * b.getWidth();
        for (int i = 0; i < rows; ++i)
            EXPECT_EQ (pixel (marginX, b.getY() + menu.margin + ((float)i + 0.5f) * rowHeight), colours.panelBackground)
                << "row " << i;
        EXPECT_EQ (pixel (centreX, b.getY() + menu.margin + 0.5f), colours.panelBackground);
        EXPECT_EQ (pixel (centreX, b.getBottom() - menu.margin - 1.0f), colours.panelBackground);

        // The soft edge: darker than nothing outside the panel, lighter than the panel.
        const auto edge = pixel (centreX, b.getY() + 0.5f * menu.margin);
        // The sample is 1.836 px below the menu's top edge, halfway through the margin. Its alpha
        // must lie between 1 and 63 of 255: something is drawn there, but faintly.
        EXPECT_GT (edge.getAlpha(), 0);
        EXPECT_LT (edge.getAlpha(), 0x40);
    }
}

// Takes the snapshot from the editor, not the menu, so positions must be carried from the item to
// the menu and then to the editor before a pixel is read.
TEST (HVBurgerDropDownMenu, SnapshotWithNewsDot)
{
    MenuOnEditor fixture (true, true);
    auto& menu = fixture.menu;
    menu.seeOurProductsButton.showNotificationDot = true;

    const HVColors colours;
    const auto image = fixture.editor.createComponentSnapshot (fixture.editor.getLocalBounds());
    // Despite its name, this is the centre of the item, not of the dot. It serves as the
    // counter-sample: red must be missing here, or the check at dotCentre could pass on an item
    // that is red all over.
    const auto dot = placed (menu.seeOurProductsButton).getCentre() + menu.getPosition().toFloat();
    const auto dotCentre = menu.seeOurProductsButton.notificationDotArea().getCentre()
                           + menu.seeOurProductsButton.getPosition().toFloat() + menu.getPosition().toFloat();
    EXPECT_EQ (image.getPixelAt ((int)dotCentre.x, (int)dotCentre.y), colours.redF80D1B);
    EXPECT_NE (image.getPixelAt ((int)dot.x, (int)dot.y), colours.redF80D1B);

    // On a mid grey, so the soft edge shows in the picture.
    juce::Image picture (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (0xFF5A5A5A));
        g.drawImageAt (image, 0, 0);
    }
    testing_support::saveArtefact (picture, "burger-menu.png");
}
