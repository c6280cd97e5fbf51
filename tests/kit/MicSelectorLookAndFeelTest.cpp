// The cabinet selector's look: menu geometry from the editor's size, item sizes and item text.
#include "kit/MicSelectorLookAndFeel.h"
#include "LookAndFeelRendering.h"
#include "support/BareProcessor.h"
#include "theme/TonedialColors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hv;

namespace
{
    using LookAndFeel = MicSelectorLookAndFeel<TonedialColors>;
} // namespace

// At most one star goes, and only from the very end: "a**" keeps its first star and "a*b" is left
// alone. A lone star gives an empty string, and empty input comes back empty.
TEST (MicSelectorLookAndFeel, DropsOneTrailingStar)
{
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = { { "a*", "a" }, { "a*b", "a*b" }, { "a**", "a*" }, { "*", "" }, { "abc", "abc" }, { "", "" } };

    for (const auto& c : cases)
        EXPECT_EQ (LookAndFeel::withoutTrailingStar (c.text), c.shown) << c.text;
}

// The expected factor is 1 up to scale 1, falls in a straight line to 0.67 at scale 1.45 and stays
// there. Halfway down, at 1.225, it is 1 − 0.33 / 2 = 0.835. The rows at 0.5 and 3.0 check that
// neither end runs past its limit.
TEST (MicSelectorLookAndFeel, ChevronFollowsLessOfTheScaleAsItGrows)
{
    const struct
    {
        float scale, k;
    } cases[] = { { 0.5f, 1.0f },   { 1.0f, 1.0f },     { 1.225f, 0.835f },
                  { 1.45f, 0.67f }, { 1.6216f, 0.67f }, { 3.0f, 0.67f } };

    for (const auto& c : cases)
        EXPECT_NEAR (LookAndFeel::chevronScale (c.scale), c.k, 1e-4f) << c.scale;
}

namespace
{
    /** A list box at (40, 30) inside a parent at (1000, 500): screen position (1040, 530) without a window. */
    struct BoxOnScreen
    {
        // The look is only borrowed, so the tests declare it before this object. The selected id 3
        // and the label's height of 30 are what the expected menu options are worked out from.
        explicit BoxOnScreen (LookAndFeel& lookAndFeel)
        {
            parent.setBounds (1000, 500, 400, 300);
            parent.addAndMakeVisible (box);
            box.setBounds (40, 30, 160, 24);
            box.setLookAndFeel (&lookAndFeel);
            for (int id = 1; id <= 5; ++id)
                box.addItem ("Cab " + juce::String (id), id);
            box.setSelectedId (3, juce::dontSendNotification);
            label.setSize (160, 30);
        }

        // The box lets go of the look while both still exist, because the framework expects no
        // component to point at a look that is being destroyed.
        ~BoxOnScreen() { box.setLookAndFeel (nullptr); }

        juce::Component parent;
        juce::ComboBox box;
        juce::Label label;
    };
} // namespace

// The plain menu width is 0.37 of the area's: 1200 gives 444. Narrow areas get a wider menu than
// that, 300 instead of 185 at width 500 and 270 instead of 111 at width 300, and the ratio of the
// two, such as 300 / 185 = 1.6216, becomes the item scale.
TEST (MicSelectorLookAndFeel, SizesTheMenuFromTheArea)
{
    const struct
    {
        int areaWidth, areaHeight;
        float menuWidth, scale;
        // Extra width is taken on the left, so the menu's right edge stays where the plain width
        // would put it. At width 500 the shift is −402 + 185 − 300 = −517, 115 further left than
        // for the unstretched menu.
        int dx, dy; // from the box's screen position
    } cases[] = {
        { 1200, 856, 444.0f, 1.0f, -402, -17 }, // 0.47 × 856 = 402.3, 0.02 × 856 = 17.1
        { 500, 856, 300.0f, 1.6216f, -402 + 185 - 300, -17 },
        { 300, 856, 270.0f, 270.0f / 111.0f, -402 + 111 - 270, -17 },
        // No area yet: the box's own width and place, items unscaled.
        { 0, 856, 160.0f, 1.0f, 0, 0 },
        { 1200, 0, 160.0f, 1.0f, 0, 0 },
        { -10, -10, 160.0f, 1.0f, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.areaWidth) + " x " + juce::String (c.areaHeight));
        LookAndFeel lookAndFeel;
        // The look asks for the area through callbacks. These capture the current row by
        // reference, so they are good for this iteration only, as is the look that holds them.
        lookAndFeel.areaWidth = [&] { return c.areaWidth; };
        lookAndFeel.areaHeight = [&] { return c.areaHeight; };
        // 7 matches none of the expected scales, so a path that left the old value standing, the
        // rows without an area included, would fail below.
        lookAndFeel.itemHeightScale = 7.0f; // rewritten by every menu

        BoxOnScreen screen (lookAndFeel);
        // The expected target areas are offsets from this point, so nothing after it means much if
        // the box sits elsewhere.
        ASSERT_EQ (screen.box.getScreenPosition(), juce::Point<int> (1040, 530));

        const auto geometry =
            LookAndFeel::menuGeometry ((float)c.areaWidth, (float)c.areaHeight, screen.box.getScreenBounds());
        EXPECT_NEAR (geometry.menuWidth, c.menuWidth, 1e-3f);

        const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (screen.box, screen.label);
        // Dividing by the plain width would give infinity or NaN for an area of width 0, hence the
        // separate check that the scale is finite.
        EXPECT_TRUE (std::isfinite (lookAndFeel.itemHeightScale));
        EXPECT_NEAR (lookAndFeel.itemHeightScale, c.scale, 1e-4f);
        // The target is the box's own 160 × 24 rectangle, moved but not resized. The stretched
        // menu width shows neither here nor in the minimum width, which is 160 in every row.
        EXPECT_EQ (options.getTargetScreenArea(), juce::Rectangle<int> (1040 + c.dx, 530 + c.dy, 160, 24));
        EXPECT_EQ (options.getTargetComponent(), &screen.box);
        // The item kept in view is 4 although 3 is the selected one; the two options are set
        // separately and must not be swapped.
        EXPECT_EQ (options.getItemThatMustBeVisible(), 4);
        EXPECT_EQ (options.getInitiallySelectedItemId(), 3);
        EXPECT_EQ (options.getStandardItemHeight(), 25); // (int) (30 × 0.86)
        EXPECT_EQ (options.getMinimumWidth(), 160);
        EXPECT_EQ (options.getMaximumNumColumns(), 3);
    }
}

TEST (MicSelectorLookAndFeel, IdealItemSizes)
{
    LookAndFeel lookAndFeel;
    // Expected widths are measured with the look's own font instead of being written as numbers,
    // so they hold whatever typeface the machine supplies.
    const auto font12 = lookAndFeel.getPopupMenuFont().withHeight (12.0f);

    const juce::String longName ("0123456789abcdefghijklmnopqrstuvwxyzABCD"); // 40 characters
    const auto measuredLong = juce::String ("0123456789abcd...qrstuvwxyzABCD");
    ASSERT_EQ (longName.length(), 40);
    ASSERT_EQ (measuredLong.length(), 31); // 14 + "..." + 14
    // If both strings measured the same, the row with the long name would pass even when the name
    // was not shortened.
    ASSERT_NE (font12.getStringWidth (longName), font12.getStringWidth (measuredLong));

    // The scale is applied before rounding: 15.6 × 1.6216 = 25.3 gives 25, where rounding to 16
    // first would give 26. It leaves the font alone, so scaled rows still measure text at height
    // 12. The 30-character name is measured whole, while the 40-character one is shortened.
    const struct
    {
        juce::String text;
        bool separator;
        int standardHeight;
        float scale;
        int height;
        int textWidth; // −1: not measured
    } cases[] = {
        { "Cab 1", false, 0, 1.0f, 16, font12.getStringWidth ("Cab 1") }, // 12 × 1.3 = 15.6
        { longName, false, 0, 1.0f, 16, font12.getStringWidth (measuredLong) },
        { "012345678901234567890123456789",
          false,
          0,
          1.0f,
          16,
          font12.getStringWidth ("012345678901234567890123456789") },
        { "Cab 1", false, 20, 1.0f, 20, font12.getStringWidth ("Cab 1") },
        { "Cab 1", false, 20, 1.6216f, 32, font12.getStringWidth ("Cab 1") },
        { "Cab 1", false, 0, 1.6216f, 25, font12.getStringWidth ("Cab 1") },
        // A standard height below 1.3 × 12 shrinks the font to it.
        { "Cab 1", false, 13, 1.0f, 13, font12.withHeight (10.0f).getStringWidth ("Cab 1") },
        { "SEPARATOR", false, 0, 1.0f, 1, font12.getStringWidth ("SEPARATOR") }, // (int) (12 × 0.1)
        { "", true, 30, 1.0f, 3, -1 },
        { "", true, 0, 1.0f, 10, -1 },
    };

    for (const auto& c : cases)
    {
        // Set by hand here; for a real menu getOptionsForComboBoxPopupMenu writes it, so the
        // options have to be built before the items are measured.
        lookAndFeel.itemHeightScale = c.scale;
        // Starting from −1 exposes an output that was never written.
        int width = -1, height = -1;
        lookAndFeel.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, width, height);
        SCOPED_TRACE (c.text + " at " + juce::String (c.standardHeight) + ", scale " + juce::String (c.scale));

        EXPECT_EQ (height, c.height);
        if (c.textWidth < 0)
            EXPECT_EQ (width, 50);
        else
        {
            // The width is measured at the item's own height, even for the thin divider.
            const auto rowHeight = c.text == "SEPARATOR" ? 16 : c.height;
            // The sum is truncated once, at the end. A row 16 high with text 31 wide gives 32 +
            // 46.5 = 78.5, so 78.
            EXPECT_EQ (width, (int)((float)(2 * rowHeight) + (float)c.textWidth * 1.5f));
        }
    }
}

TEST (MicSelectorLookAndFeel, MenusOpenInsideThePluginWindow)
{
    LookAndFeel lookAndFeel;
    testing_support::BareProcessor processor;

    // The framework's editor base has a protected constructor, so a small subclass is needed. It
    // keeps a reference to the processor, which is therefore declared first.
    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor (juce::AudioProcessor& p)
            : juce::AudioProcessorEditor (p)
        {
        }
    } editor (processor);
    juce::Component panel, elsewhere, loose;
    editor.setSize (600, 400);
    editor.addAndMakeVisible (panel);
    // The target sits two levels below the editor, so looking at its direct parent alone would not
    // find the editor.
    panel.addAndMakeVisible (loose);
    juce::Component outsideParent;
    outsideParent.addAndMakeVisible (elsewhere);

    using Options = juce::PopupMenu::Options;
    // A parent that is already named wins over the editor found from the target. A null result
    // leaves the menu without a parent component, in a window of its own.
    const struct
    {
        const char* what;
        Options options;
        juce::Component* parent;
    } cases[] = {
        { "target in the editor", Options().withTargetComponent (&loose), &editor },
        { "target outside any editor", Options().withTargetComponent (&elsewhere), nullptr },
        { "a parent already named", Options().withTargetComponent (&loose).withParentComponent (&panel), &panel },
        { "no target", Options(), nullptr },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (c.options), c.parent) << c.what;

    panel.removeChildComponent (&loose);
    editor.removeChildComponent (&panel);
}

TEST (MicSelectorLookAndFeel, BoxAndLabelShowNothing)
{
    LookAndFeel lookAndFeel;
    BoxOnScreen screen (lookAndFeel);
    screen.box.setSize (200, 30);

    juce::Label label;
    lookAndFeel.positionComboBoxText (screen.box, label);
    // The label is inset by 30 on both sides: 30 + 140 + 30 = 200, the width of the box.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (30, 0, 140, 30));
    EXPECT_EQ (label.getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 18.0f);

    // A default colour is transparent black, so a single painted pixel anywhere in the box fails
    // this.
    const auto image = kit_testing::renderComponent (screen.box);
    EXPECT_FALSE (kit_testing::anyPixelOtherThan (image, image.getBounds(), juce::Colour()));
}

TEST (MicSelectorLookAndFeel, ItemsDropTheirTrailingStar)
{
    LookAndFeel lookAndFeel;
    // Draws one active, unhighlighted item without a submenu; only the text and the tick vary, so
    // a difference between two images comes from those.
    auto item = [&] (const char* text, bool ticked)
    {
        return kit_testing::renderImage (
            300,
            24,
            [&] (juce::Graphics& g)
            {
                lookAndFeel.drawPopupMenuItem (
                    g, { 0, 0, 300, 24 }, false, true, false, ticked, false, text, {}, nullptr, nullptr);
            });
    };

    for (const auto ticked : { false, true })
    {
        EXPECT_TRUE (kit_testing::samePixels (item ("Custom IR*", ticked), item ("Custom IR", ticked)));
        // The counterpart to the line above: a star inside the name must still be drawn. It also
        // shows that text reaches the image at all, since two blank images would compare equal.
        EXPECT_FALSE (kit_testing::samePixels (item ("Custom*IR", ticked), item ("CustomIR", ticked)));
    }
}
