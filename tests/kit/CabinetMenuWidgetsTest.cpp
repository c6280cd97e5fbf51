// The cabinet menu's widgets: the panel and its entries, the cabinet icon, the custom response row
// with its toggle and arrows.
#include "kit/CabIRDropDownMenu.h"
#include "kit/CabMenuButton.h"
#include "kit/CustomIrDropdownItem.h"
#include "kit/TonedialAssets.h"
#include "theme/Fonts.h"
#include "theme/ToneDialComponentNames.h"
#include "theme/TonedialColors.h"

#include "support/MouseEvents.h"
#include "support/PictureChecks.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace hv;

namespace
{
    using Panel = CabIRDropDownMenu<ToneDialComponentNames, TonedialColors>;
    using CustomRow = CustomIrDropdownItem<TonedialColors>;
    using CustomToggle = GlacineCustomIRToggleButton<TonedialColors>;

    // Starts from a transparent image, so what a callback leaves alone keeps alpha 0. Actual and
    // expected pictures both come from here, which gives them the same size, renderer and rounding
    // and lets the tests ask for zero differing pixels.
    juce::Image drawn (int w, int h, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    /** The horizontal extent of everything drawn (alpha above a quarter), or empty. */
    juce::Range<int> inkColumns (const juce::Image& image)
    {
        // The start values are crossed on purpose: with no ink, last stays -1, below first, and
        // the result is the empty range. Otherwise the end is exclusive, so ink in columns 3 to 7
        // gives 3 to 8, length 5.
        int first = image.getWidth(), last = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 64)
                {
                    first = juce::jmin (first, x);
                    last = juce::jmax (last, x);
                }
        return last < first ? juce::Range<int>() : juce::Range<int> (first, last + 1);
    }

    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys ctrl { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
    // The chord constant holds keys only; the left button is added so that the event counts as a
    // press.
    const juce::ModifierKeys filterChord =
        testing_support::mouseFilterChord.withFlags (juce::ModifierKeys::leftButtonModifier);
} // namespace

//==============================================================================
TEST (CabIRDropDownMenu, OneRowPerEntryInTheLeftColumn)
{
    struct Case
    {
        bool secondCab;
        int rows;
    };
    const Case cases[] = { { false, 2 }, { true, 3 } };

    // 370 wide is the panel's width at the editor's usual size; its height is 0.10666666 × 370 per
    // entry, cabinets + 1 of them.
    constexpr float w = 370.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.secondCab ? "two cabinets" : "one cabinet");
        Panel panel (c.secondCab);
        // Rounded down to whole pixels: 370 * 0.10666666 is about 39.47, so two rows give 78 and
        // three give 118.
        const auto h = std::floor (w * 0.10666666f * (float)c.rows);
        panel.setFloatBounds ({ 0.0f, 0.0f, w, h });

        EXPECT_EQ (panel.cab2Button != nullptr, c.secondCab);
        EXPECT_EQ (panel.getNumChildComponents(), c.rows);
        EXPECT_EQ (panel.noCabButton.getParentComponent(), nullptr) << "the owner shows \"No cab\" as its own row";
        EXPECT_EQ (panel.cab1Button->getName(), ToneDialComponentNames::getInstance()->cab1.name);
        EXPECT_EQ (panel.loadIrButton.getButtonText(), "Load IR...");

        // The order matters as well as the count: the first cabinet is on top and the load entry
        // at the bottom, with the second cabinet between them when there is one.
        const auto entries = panel.columnEntries();
        ASSERT_EQ (entries.size(), c.rows);
        EXPECT_EQ (entries.getFirst(), panel.cab1Button.get());
        EXPECT_EQ (entries.getLast(), &panel.loadIrButton);

        // The gap comes on top of a full share of the height. With two cabinets h is 118, a row
        // 39.33 and the gap 0.826, so the third entry starts at 1 + 2 * 40.159 = 81.32.
        const auto gap = 0.007f * h;
        for (int i = 0; i < entries.size(); ++i)
        {
            SCOPED_TRACE (i);
            // An entry's exact rectangle in the panel: its pixel position plus its sub-pixel offset.
            const auto placed = entries[i]->floatBounds + entries[i]->getPosition().toFloat();
            EXPECT_NEAR (placed.getX(), 1.0f, 1.0e-3f);
            EXPECT_NEAR (placed.getY(), 1.0f + (float)i * (h / (float)c.rows + gap), 1.0e-3f);
            EXPECT_NEAR (placed.getWidth(), 11.0f / 23.0f * w, 1.0e-3f);
            EXPECT_NEAR (placed.getHeight(), h / (float)c.rows, 1.0e-3f);
        }
    }
}

TEST (CabIRDropDownMenu, LogoRightOfTheColumnDimmedOnlyWithoutCabinet)
{
    // What the cabinet count changes in the logo's place: scale shrinks the logo and its top
    // offset, drop multiplies the top offset, and shift moves the left edge in units of the
    // column's width.
    struct Factors
    {
        bool secondCab;
        float scale, drop, shift;
    };
    const Factors factorCases[] = { { false, 0.8f, 1.0f, 1.2f }, { true, 1.0f, 1.2f, 1.1f } };

    constexpr float w = 370.0f;
    for (const auto& f : factorCases)
    {
        Panel panel (f.secondCab);
        ASSERT_TRUE (panel.hasLogo());
        const auto h = std::floor (w * 0.10666666f * (f.secondCab ? 3.0f : 2.0f));
        panel.setFloatBounds ({ 0.0f, 0.0f, w, h });

        const auto column = 11.0f / 23.0f * w;
        const auto top = 0.25f * h * f.drop;
        const auto logoWidth = (w - column - top) * 0.9f * f.scale;
        // With one cabinet the column is 176.96 and top is 0.25 * 78 = 19.5. The logo is then (370
        // - 176.96 - 19.5) * 0.9 * 0.8 = 124.95 wide and 46.30 high, at x = 1.2 * 176.96 = 212.35
        // and y = 0.8 * 19.5 = 15.6. The unscaled top enters the width, so the order of these
        // steps counts.
        const juce::Rectangle<float> expectedArea {
            f.shift * column, f.scale * top, logoWidth, 0.37055838f * logoWidth
        };
        const auto area = panel.logoArea();
        EXPECT_NEAR (area.getX(), expectedArea.getX(), 1.0e-3f);
        EXPECT_NEAR (area.getY(), expectedArea.getY(), 1.0e-3f);
        EXPECT_NEAR (area.getWidth(), expectedArea.getWidth(), 1.0e-3f);
        EXPECT_NEAR (area.getHeight(), expectedArea.getHeight(), 1.0e-3f);

        // Only the logo lies right of the separators, which end at 0.9 of the column.
        const auto logoSide = juce::Rectangle<int> (panel.getWidth(), panel.getHeight()).withLeft ((int)column);
        const auto logo = loadEmbeddedDrawable ("Zelta_technology_logo_svg");
        ASSERT_NE (logo, nullptr);
        // Only value 1 dims the logo, to an opacity of 0.1. The same panel is painted for all four
        // values, so the dimming must follow the field at each paint and not stick.
        for (const int value : { 0, 1, 2, 3 })
        {
            SCOPED_TRACE (juce::String (f.secondCab ? "two cabinets" : "one cabinet") + ", value "
                          + juce::String (value));
            panel.selectedCabIrValue = value;
            // Calling paintOverChildren directly leaves the entries themselves out of the picture.
            const auto actual =
                drawn (panel.getWidth(), panel.getHeight(), [&] (juce::Graphics& g) { panel.paintOverChildren (g); });
            const auto expected =
                drawn (panel.getWidth(),
                       panel.getHeight(),
                       [&] (juce::Graphics& g) {
                           logo->drawWithin (
                               g, expectedArea, juce::RectanglePlacement::stretchToFit, value == 1 ? 0.1f : 1.0f);
                       });
            // The comparison is limited to the logo's side because the same method draws the
            // separators, which the expected picture does not contain.
            EXPECT_EQ (testing_support::pixelMismatches (actual, expected, logoSide), 0);
        }
    }
}

TEST (CabIrMenuTextButton, HoverIconAndHighlightWhileHoveredOrPressed)
{
    struct Case
    {
        bool highlighted, down;
        const char* icon;
        juce::uint32 highlight; // 0: none
    };
    // The last row shows that pressed wins over highlighted: with both set the colour is that of
    // down alone. The icon has just two states, so either flag brings the hover drawing.
    const Case cases[] = {
        { false, false, "CAB_IR_menu_svg", 0 },
        { true, false, "CAB_IR_menu_hover_svg", 0xCC323232 },
        { false, true, "CAB_IR_menu_hover_svg", 0xCC464646 },
        { true, true, "CAB_IR_menu_hover_svg", 0xCC464646 },
    };

    // Load IR's entry: icon ratio unused, narrow highlight.
    CabIrMenuTextButton<TonedialColors> entry (
        "Load IR...", "CAB_IR_menu_svg", "CAB_IR_menu_hover_svg", true, false, 0.3f);
    // The fractional origin makes the exact rectangle differ from the pixel bounds. Painting that
    // used the rounded bounds would give other edge pixels and fail the comparison below.
    entry.setFloatBounds ({ 0.4f, 0.2f, 177.0f, 39.0f });
    const auto b = entry.floatBounds;
    // For the 177 by 39 entry the margin is 15.05 and the icon 29.25 wide and 27.26 high, centred
    // vertically. Its right edge lies about 44.3 from the entry's left edge.
    const auto margin = 0.085f * b.getWidth(), side = 0.75f * b.getHeight();
    const juce::Rectangle<float> iconArea {
        b.getX() + margin, b.getY() + (b.getHeight() - 0.9318182f * side) / 2.0f, side, 0.9318182f * side
    };
    ASSERT_LT (iconArea.getRight(), (float)entry.textArea().getX()) << "the text must start right of the icon";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.highlighted ? "highlighted" : "") + (c.down ? " down" : ""));
        const auto actual = drawn (entry.getWidth(),
                                   entry.getHeight(),
                                   [&] (juce::Graphics& g) { entry.paintButton (g, c.highlighted, c.down); });
        // The order is background, highlight, icon. The highlight has alpha 0xCC, so the
        // background shows through it, and an icon drawn before it would come out tinted.
        const auto expected = drawn (entry.getWidth(),
                                     entry.getHeight(),
                                     [&] (juce::Graphics& g)
                                     {
                                         g.setColour (juce::Colour (0xFF27282B));
                                         g.fillRoundedRectangle (b, 1.0f);
                                         if (c.highlight != 0)
                                         {
                                             g.setColour (juce::Colour (c.highlight));
                                             g.fillRoundedRectangle (b.withWidth (0.9f * b.getWidth()), 1.0f);
                                         }
                                         loadEmbeddedDrawable (c.icon)->drawWithin (
                                             g, iconArea, juce::RectanglePlacement::stretchToFit, 1.0f);
                                     });
        // Up to the text; the highlight's right end is checked in the last column.
        EXPECT_EQ (
            testing_support::pixelMismatches (actual, expected, actual.getBounds().withRight (entry.textArea().getX())),
            0);
        // The sample lies at 0.95 of the width, 168.15 of 177, between the highlight's end at
        // 159.3 and the entry's right edge. There the plain background must remain, whatever the
        // state.
        const auto beyondHighlight = actual.getPixelAt ((int)(b.getX() + 0.95f * b.getWidth()), entry.getHeight() / 2);
        EXPECT_EQ (beyondHighlight.getARGB(), 0xFF27282Bu) << "the highlight leaves the last tenth";
    }
}

//==============================================================================
TEST (CabMenuButton, DrawingByModeAndHover)
{
    const char* const resources[] = { "CAB_1_svg",         "CAB_1_hover_svg", "CAB_2_svg",        "CAB_2_hover_svg",
                                      "CAB_off_hover_svg", "CAB_off_svg",     "CAB_IR_hover_svg", "CAB_IR_svg" };
    constexpr int count = (int)std::size (resources);

    CabMenuButton button;
    // The references below are drawn into this same fractional rectangle, so a match can be exact
    // to the pixel.
    button.setFloatBounds ({ 0.3f, 0.7f, 54.0f, 50.0f });
    juce::Image references[count];
    for (int i = 0; i < count; ++i)
        references[i] =
            drawn (button.getWidth(),
                   button.getHeight(),
                   [&] (juce::Graphics& g)
                   {
                       if (auto d = loadEmbeddedDrawable (resources[i]))
                           d->drawWithin (g, button.floatBounds, juce::RectanglePlacement::stretchToFit, 1.0f);
                   });
    // Drawings are recognised by their pixels alone, so all 28 pairs must differ first. Two
    // resources that failed to load would both be blank and stop the test here.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            ASSERT_GT (testing_support::pixelMismatches (references[i], references[j]), 0)
                << resources[i] << " and " << resources[j] << " look alike";

    struct Case
    {
        int mode;
        const char* plain;
        const char* hovered;
    };
    // The mode numbers do not follow the order of the resources: 1 is the off icon and 3 the
    // second cabinet. Values outside 0 to 3 fall back to the plain first cabinet, and hovering
    // does not change that.
    const Case cases[] = {
        { 0, "CAB_1_svg", "CAB_1_hover_svg" },   { 1, "CAB_off_svg", "CAB_off_hover_svg" },
        { 2, "CAB_IR_svg", "CAB_IR_hover_svg" }, { 3, "CAB_2_svg", "CAB_2_hover_svg" },
        { 5, "CAB_1_svg", "CAB_1_svg" },         { -1, "CAB_1_svg", "CAB_1_svg" },
    };
    for (const auto& c : cases)
        for (const bool hovered : { false, true })
        {
            SCOPED_TRACE (juce::String ("mode ") + juce::String (c.mode) + (hovered ? ", hovered" : ""));
            // The two fields are set directly, without mouse events, so this test depends on paint
            // alone.
            button.mode = c.mode;
            button.isHovered = hovered;
            const auto actual =
                drawn (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) { button.paint (g); });
            const juce::String expected = hovered ? c.hovered : c.plain;
            // All matching names are collected and not just the first, so a failure shows what was
            // drawn instead; an empty list means that no reference fits.
            juce::StringArray matching;
            for (int i = 0; i < count; ++i)
                if (testing_support::pixelMismatches (actual, references[i]) == 0)
                    matching.add (resources[i]);
            EXPECT_EQ (matching.joinIntoString (" "), expected);
        }
}

TEST (CabMenuButton, HoverHooksOnlyForTheCustomResponse)
{
    for (const int mode : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE (mode);
        CabMenuButton button;
        button.mode = mode;
        int enters = 0, exits = 0;
        button.additionalOnMouseEnter = [&] { ++enters; };
        button.additionalOnMouseExit = [&] { ++exits; };

        // The handlers are called directly, so no window is needed. The isHovered flag must follow
        // the pointer in all four modes, since the drawing depends on it, while the extra hooks
        // run for mode 2 only.
        button.mouseEnter (testing_support::mouseEvent (button, {}, {}, {}));
        EXPECT_TRUE (button.isHovered);
        button.mouseExit (testing_support::mouseEvent (button, {}, {}, {}));
        EXPECT_FALSE (button.isHovered);
        EXPECT_EQ (enters, mode == 2 ? 1 : 0);
        EXPECT_EQ (exits, mode == 2 ? 1 : 0);
    }
}

TEST (CabMenuButton, MissingSlotsDrawNothingAndAreReported)
{
    // The eight slots always exist; a subclass that drops some shows the guard in paint.
    struct ShortOfSlots : CabMenuButton
    {
        // Two slots remain, at indices 0 and 1. Mode 1 needs a later one, so paint has to notice
        // the short list before it reads from it.
        ShortOfSlots() { images.removeRange (2, images.size()); }
    };
    ShortOfSlots button;
    button.setFloatBounds ({ 0.0f, 0.0f, 54.0f, 50.0f });
    button.mode = 1;

    // The capture must exist before the paint, or the message would be missed. One paint may
    // report once.
    testing_support::ScopedLogCapture log;
    const auto actual = drawn (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) { button.paint (g); });
    EXPECT_EQ (log.count ("CabMenuButton::paint: imgIndex out of bounds"), 1);
    EXPECT_TRUE (inkColumns (actual).isEmpty());
}

//==============================================================================
TEST (GlacineCustomIRToggleButton, LongNamesKeepTheirEnds)
{
    const juce::String sixty = juce::String::repeatedString ("0123456789", 6);
    // 9 + 43 + 9 characters make 61, one more than the longest name shown whole. The first nine
    // and the last nine survive around three dots, 21 characters in all; distinct letters at both
    // ends reveal a cut that is off by one.
    const juce::String sixtyOne = "Abcdefghi" + juce::String::repeatedString ("-", 43) + "rstuvwxyz";
    ASSERT_EQ (sixty.length(), 60);
    ASSERT_EQ (sixtyOne.length(), 61);

    struct Case
    {
        juce::String name, shown;
    };
    const Case cases[] = {
        { sixty, sixty }, { sixtyOne, "Abcdefghi...rstuvwxyz" }, { "Custom IR", "Custom IR" }, { "", "" }
    };
    for (const auto& c : cases)
        EXPECT_EQ (CustomToggle::displayedText (c.name), c.shown) << c.name;

    // What is painted is that text: a row wide enough for either name, ink measured against the
    // font's own widths.
    CustomToggle toggle ("custom ir button");
    toggle.setFloatBounds ({ 0.0f, 0.0f, 1400.0f, 30.0f });
    const auto font = Fonts::getInstance()->regular.withHeight (0.58f * 30.0f);
    // The text area is taken as 0.86 of 1400, or 1204 pixels. As the full name would fit there, a
    // shorter drawing can only come from the shortened text and not from squeezing to fit.
    ASSERT_LT (font.getStringWidthFloat (sixtyOne), 0.86f * 1400.0f) << "the whole name must fit for this test";
    for (const auto& c : cases)
    {
        // Without ink the range is empty and its centre would be 0, not 700, so the measurements
        // below have no meaning for an empty name.
        if (c.name.isEmpty())
            continue;
        SCOPED_TRACE (c.name);
        toggle.setButtonText (c.name);
        const auto ink = inkColumns (drawn (
            toggle.getWidth(), toggle.getHeight(), [&] (juce::Graphics& g) { toggle.paintButton (g, false, false); }));
        // Ink is not quite the font's advance width: the blank margins of the outer letters and
        // the faint edge pixels below the alpha threshold are missing. Four pixels cover that and
        // are still far less than the difference between the long and the short text.
        EXPECT_NEAR ((float)ink.getLength(), font.getStringWidthFloat (c.shown), 4.0f);
        EXPECT_NEAR ((float)ink.getStart() + ink.getLength() / 2.0f, 700.0f, 3.0f) << "centred";
    }
}

TEST (GlacineCustomIRToggleButton, OnceOnItCannotBeClickedOff)
{
    struct Case
    {
        const char* name;
        bool startOn;
        juce::ModifierKeys mods;
        bool endOn;
    };
    // The kit's filter chord here is Ctrl+Alt; Ctrl alone clicks.
    const Case cases[] = {
        { "click while off", false, left, true },
        { "Ctrl click while off", false, ctrl, true },
        { "Ctrl+Alt click while off", false, filterChord, false },
        { "click while on", true, left, true },
        { "Ctrl+Alt click while on", true, filterChord, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CustomToggle toggle ("custom ir button");
        toggle.setFloatBounds ({ 0.0f, 0.0f, 300.0f, 30.0f });
        toggle.setVisible (true);
        // Set before the hooks are attached and without notification, so both counters start from
        // the user's press alone.
        toggle.setToggleState (c.startOn, juce::dontSendNotification);
        int presses = 0, clicks = 0;
        toggle.onPress = [&] { ++presses; };
        toggle.onClick = [&] { ++clicks; };

        const juce::Point<float> at { 150.0f, 15.0f };
        toggle.mouseDown (testing_support::mouseEvent (toggle, at, c.mods, at));
        // Only a press that will switch the toggle on may look pressed. The filter chord is
        // excluded because endOn is false, an already lit toggle because startOn is true.
        EXPECT_EQ (toggle.isDown(), c.endOn && !c.startOn) << "an on toggle does not even look pressed";
        // The release carries no mouse button but keeps the keys, as in a real click with Ctrl or
        // Ctrl+Alt held throughout.
        toggle.mouseUp (testing_support::mouseEvent (toggle, at, c.mods.withoutMouseButtons(), at));
        // The press hook runs in all five cases, even where the state cannot change; onClick is
        // stricter and follows real changes only.
        EXPECT_EQ (presses, 1);
        EXPECT_EQ (toggle.getToggleState(), c.endOn);
        EXPECT_EQ (clicks, c.startOn != c.endOn ? 1 : 0);
    }
}

TEST (GlacinePrevNextButton, ArrowColourByStateAndChoice)
{
    // The table also fixes the rank of the states. The disabled case sets the three other flags
    // and still gets its own grey, and the pressed case ignores the hover. Only below these two
    // does the choice decide, and hovering swaps its two colours.
    struct Case
    {
        const char* name;
        bool enabled, highlighted, down, active;
        juce::uint32 colour;
    };
    // At rest the arrows of the chosen response are bright; under the pointer the others are.
    const Case cases[] = {
        { "disabled", false, true, true, true, 0xFF696969 },
        { "pressed", true, true, true, false, 0xD9FFFFFF },
        { "rest, chosen", true, false, false, true, 0xFFFFFFFF },
        { "rest, not chosen", true, false, false, false, 0xFFB4B4B4 },
        { "hovered, chosen", true, true, false, true, 0xFFB4B4B4 },
        { "hovered, not chosen", true, true, false, false, 0xFFFFFFFF },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GlacinePrevNextButton<TonedialColors> arrow (true);
        arrow.setEnabled (c.enabled);
        // Each arrow asks this hook for the choice while picking its colour, so the answer has to
        // be in place before arrowColour is called.
        arrow.isActive = [&] { return c.active; };
        EXPECT_EQ (arrow.arrowColour (c.highlighted, c.down).getARGB(), c.colour);
    }
}

//==============================================================================
TEST (CustomIrDropdownItem, LeavingAfterAnArrowPressFinishesTheStepOnce)
{
    // The row hears its children's events through the framework, so drive a real pointer through
    // a window's peer.
    testing_support::ignoreXErrors();
    juce::Component window;
    window.setBounds (3000, 2000, 400, 60);
    CustomRow row ("custom ir row");
    window.addAndMakeVisible (row);
    row.setFloatBounds ({ 10.0f, 10.0f, 370.0f, 29.0f });
    // The peer exists only once the window is on the desktop, so it is fetched after this.
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    int steps = 0, togglePresses = 0, previousClicks = 0;
    row.onStepFinished = [&] { ++steps; };
    row.onToggleMouseDown = [&] { ++togglePresses; };
    row.previousButton.onClick = [&] { ++previousClicks; };

    // The framework works out presses and releases by comparing the buttons with those of the
    // previous event: none then left is a press, left then none a release. The order of the calls
    // below therefore is the gesture.
    const auto send = [peer] (juce::Point<float> p, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                p,
                                mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };
    // In the window: the previous arrow starts 0.47 × 29 into the row and is 0.5 × 29 wide.
    const juce::Point<float> onPrevious { 10.0f + 20.0f, 25.0f }, onName { 200.0f, 25.0f }, outside { -10.0f, -10.0f };
    // Checks the aim before the gestures. The arrow covers 13.63 to 28.13 in the row, and the
    // point at 30 in the window is 20 in the row. A changed layout then fails here and not as a
    // wrong count later.
    ASSERT_EQ (row.getComponentAt (onPrevious - row.getPosition().toFloat()), &row.previousButton);
    ASSERT_EQ (row.getComponentAt (onName.toInt() - row.getPosition()), &row.customIrToggle);

    // The pointer first arrives without a button, so that the arrow has been entered before it is
    // pressed.
    send (onPrevious, {});
    send (onPrevious, left);
    send (onPrevious, {});
    EXPECT_EQ (previousClicks, 1);
    EXPECT_EQ (steps, 0) << "nothing until the pointer leaves";
    send (onName, {});
    EXPECT_EQ (steps, 1) << "leaving the arrow for the name";
    // The step was already finished when the pointer left the arrow. Leaving the row is another
    // exit event, and a pending mark that had not been cleared would count it again.
    send (outside, {});
    EXPECT_EQ (steps, 1) << "leaving the row later adds nothing";

    // A press on the name runs the toggle hook and is no step.
    send (onName, {});
    // This time the pointer has not pressed an arrow since the last step, so going outside has
    // nothing to finish and the count stays at 1.
    send (onName, left);
    send (onName, {});
    send (outside, {});
    EXPECT_EQ (togglePresses, 1);
    EXPECT_EQ (steps, 1);

    window.removeFromDesktop();
}

//==============================================================================
TEST (CabinetMenuWidgets, SnapshotShowsEveryEntryAndEachIconsDrawing)
{
    // The panel with one and with two cabinets, the custom response row (chosen, and not chosen with
    // a long name), the "No cab" row and the icon in every mode, plain and hovered; at twice the size.
    constexpr float width = 370.0f, scale = 2.0f;
    juce::Component sheet;
    // 410 is the row width of 370 with 20 on either side; the lowest icons end at 415, inside the
    // 430.
    sheet.setSize (410, 430);

    Panel one (false), two (true);
    // The states are set without notification, so no click handling runs and the picture shows
    // just what is set here.
    one.cab1Button->setToggleState (true, juce::dontSendNotification);
    two.noCabButton.setToggleState (true, juce::dontSendNotification);
    // Matches the lit "No cab" state and dims this panel's logo, while the panel above keeps its
    // own at full strength.
    two.selectedCabIrValue = 1;
    sheet.addAndMakeVisible (one);
    sheet.addAndMakeVisible (two);
    one.setFloatBounds ({ 20.0f, 20.0f, width, 78.0f });
    two.setFloatBounds ({ 20.0f, 110.0f, width, 118.0f });

    CustomRow chosen ("custom ir row"), other ("custom ir row");
    // Makes the arrows of this row report their response as chosen. The other row gets no
    // callbacks, so the sheet shows both kinds at rest.
    chosen.setCallbacksOnItems ([] { return true; });
    chosen.customIrToggle.setButtonText ("Greenback 4x12 SM57 edge.wav");
    chosen.customIrToggle.setToggleState (true, juce::dontSendNotification);
    // With 69 characters this is over the limit of 60 and appears as "Room capt... feet.wav".
    other.customIrToggle.setButtonText ("Room captures 2026 - vintage 2x12 open back, ribbon at three feet.wav");
    for (auto* row : { &chosen, &other })
        sheet.addAndMakeVisible (row);
    chosen.setFloatBounds ({ 20.0f, 240.0f, width, 29.0f });
    other.setFloatBounds ({ 20.0f, 275.0f, width, 29.0f });

    // "No cab" lives in the list as a row of its own; here it borrows the one-cabinet panel's entry.
    sheet.addAndMakeVisible (one.noCabButton);
    one.noCabButton.setFloatBounds ({ 20.0f, 315.0f, width, 39.0f });

    CabMenuButton icons[8];
    for (int i = 0; i < 8; ++i)
    {
        // Neighbours form a pair of plain and hovered: icon 5 has mode 2 and is hovered. The last
        // one starts at 20 + 7 * 47 = 349 and ends at 392.
        icons[i].mode = i / 2;
        icons[i].isHovered = (i % 2) == 1;
        sheet.addAndMakeVisible (icons[i]);
        icons[i].setFloatBounds ({ 20.0f + (float)i * 47.0f, 375.0f, 43.0f, 40.0f });
    }

    const juce::Colour sheetColour (0xFF1A1714);
    juce::Image image (juce::Image::ARGB, (int)(sheet.getWidth() * scale), (int)(sheet.getHeight() * scale), true);
    {
        // The block ends the graphics context before the image is saved and compared, so that all
        // drawing has reached the pixels.
        juce::Graphics g (image);
        g.fillAll (sheetColour);
        // From here on coordinates are in sheet units. Drawings are rendered at double size and
        // not enlarged afterwards, which keeps their edges sharp.
        g.addTransform (juce::AffineTransform::scale (scale));
        // The list's background behind the rows, as the popup draws it.
        g.setColour (juce::Colour (0xFF27282B));
        // Covers 236 to 358, four units beyond the first row's top at 240 and the last row's
        // bottom at 354. The icons from 375 on stay on the sheet's own colour.
        g.fillRect (juce::Rectangle<float> (18.0f, 236.0f, width + 4.0f, 122.0f));
        sheet.paintEntireComponent (g, true);
    }

    EXPECT_TRUE (testing_support::saveArtefact (image, "cabinet-widgets.png"));

    // Every entry shows on the sheet. (The column's last entry overhangs its panel by the inset and
    // the gaps, as the column's layout has it.)
    EXPECT_TRUE (testing_support::pictureNotBlank (image));
    std::vector<const juce::Component*> shown { &one,    &two,   &chosen.customIrToggle, &other.customIrToggle,
                                                &chosen, &other, &one.noCabButton };
    // The children are taken from the panels, so the second cabinet's entry is included where it
    // exists. The "No cab" entry was moved onto the sheet and is therefore listed by hand above.
    for (auto* panel : { &one, &two })
        for (auto* entry : panel->getChildren())
            shown.push_back (entry);
    for (auto& icon : icons)
        shown.push_back (&icon);
    EXPECT_TRUE (testing_support::shownInside (sheet, sheet.getLocalBounds(), shown));

    // Each icon shows its mode's drawing (0 cabinet 1, 1 no cabinet, 2 custom response, 3 cabinet 2),
    // the hover drawing while hovered.
    const char* const drawings[][2] = { { "CAB_1_svg", "CAB_1_hover_svg" },
                                        { "CAB_off_svg", "CAB_off_hover_svg" },
                                        { "CAB_IR_svg", "CAB_IR_hover_svg" },
                                        { "CAB_2_svg", "CAB_2_hover_svg" } };
    for (auto& icon : icons)
    {
        const auto* resource = drawings[icon.mode][icon.isHovered ? 1 : 0];
        SCOPED_TRACE (resource);
        const auto drawing = loadEmbeddedDrawable (resource);
        ASSERT_NE (drawing, nullptr);
        // Pixel position plus sub-pixel offset gives the exact place on the sheet, doubled for the
        // image: the first icon, at 20, 375 and 43 by 40, is found at 40, 750 and 86 by 80.
        const auto area = ((icon.floatBounds + icon.getPosition().toFloat()) * scale).toNearestInt();
        // The reference is laid over the sheet's colour because the icons are partly transparent
        // and the image already has that background mixed in.
        EXPECT_TRUE (
            testing_support::areaLooksLike (image, area, testing_support::assetOver (*drawing, area, sheetColour)));
    }
}
