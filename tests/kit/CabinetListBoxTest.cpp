// The cabinet list box and the wrapper that puts components into its list: row sizes, layout, keys,
// and wrappers that outlive their box.
#include "kit/CabIrMenuTextButton.h"
#include "kit/CustomIrDropdownItem.h"
#include "kit/FloatPrecisionComponent.h"
#include "kit/GlacineMicSelectorCombobox.h"
#include "kit/PresetButtonComponentWrapper.h"
#include "theme/TonedialColors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace hv;

namespace
{
    using ListBox = GlacineMicSelectorCombobox<TonedialColors>;
    using Wrapper = PresetButtonComponentWrapper<TonedialColors>;
    using WrapperPtr = juce::ReferenceCountedObjectPtr<juce::PopupMenu::CustomComponent>;

    /** The three kinds of row the product puts into the list, each a component the test keeps. */
    struct Rows
    {
        FloatPrecisionComponent panel;
        CustomIrDropdownItem<TonedialColors> customRow { "custom ir item" };
        CabIrMenuTextButton<TonedialColors> noCab { "No cab", "CAB_off_menu_svg", "CAB_off_menu_hover_svg", false, true,
                                                    0.48f };
    };

    enum Row
    {
        panelRow,
        customRow,
        noCabRow
    };

    /** Fills the list with the three rows (identifiers 1, 2, 3) and returns their wrappers in that order. */
    std::vector<WrapperPtr> fill (ListBox& box, Rows& rows)
    {
        box.addCustomComponentItem (1, rows.panel, "panel", false, 1.0f);
        box.addCustomComponentItem (2, rows.customRow, "custom", false, 1.0f);
        box.addCustomComponentItem (3, rows.noCab, "No cab", false, 1.0f);

        std::vector<WrapperPtr> wrappers;
        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
            wrappers.push_back (it.getItem().customComponent);
        return wrappers;
    }

    juce::Point<int> idealSize (juce::PopupMenu::CustomComponent& c)
    {
        int w = -1, h = -1;
        c.getIdealSize (w, h);
        return { w, h };
    }
} // namespace

TEST (CabinetListBox, RowSizesFollowTheOwnersWidthAndCabinetCount)
{
    struct Case
    {
        int referenceWidth;
        int cabinets;
        Row row;
        int width;
        int height; // -1: not checked
    };
    const Case cases[] = {
        // The width: most of a narrow owner, else 0.37 of it but at least 300.
        { 1000, 2, panelRow, 370, -1 },
        { 700, 2, panelRow, 300, -1 },
        { 300, 2, panelRow, 270, -1 },
        { 0, 2, panelRow, 0, 0 },
        { 0, 1, customRow, 0, 0 },
        { 0, 1, noCabRow, 0, 0 },
        // One cabinet: panel of two rows, 0.375 of it for the custom row, one row for "No cab".
        { 1000, 1, panelRow, 370, 78 },
        { 1000, 1, customRow, 370, 29 },
        { 1000, 1, noCabRow, 370, 39 },
        // Two cabinets: panel of three rows; the custom row stays 0.08 of the width.
        { 1000, 2, panelRow, 370, 118 },
        { 1000, 2, customRow, 370, 29 },
        { 1000, 2, noCabRow, 370, 39 },
    };

    Rows rows;
    ListBox box ("IRs");
    auto referenceWidth = 0, cabinets = 0;
    box.getReferenceWidth = [&] { return referenceWidth; };
    box.getCabCount = [&] { return cabinets; };
    const auto wrappers = fill (box, rows);
    ASSERT_EQ (wrappers.size(), 3u);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.referenceWidth) + " wide, " + juce::String (c.cabinets) + " cabinets, row "
                      + juce::String ((int)c.row));
        referenceWidth = c.referenceWidth;
        cabinets = c.cabinets;
        const auto size = idealSize (*wrappers[(size_t)c.row]);
        EXPECT_EQ (size.x, c.width);
        if (c.height >= 0)
        {
            EXPECT_EQ (size.y, c.height);
        }
    }
}

TEST (CabinetListBox, DefaultSourcesGiveNoRoom)
{
    // Until the owner says how wide it is, rows ask for nothing.
    Rows rows;
    ListBox box ("IRs");
    EXPECT_EQ (box.getCabCount(), 2);
    for (auto& wrapper : fill (box, rows))
        EXPECT_EQ (idealSize (*wrapper), juce::Point<int>());
}

TEST (CabinetListBox, WrappersThatOutliveTheirBoxAskForNoRoom)
{
    // A menu copy (an open list, a caller's copy) keeps the wrappers after the box has gone; they must
    // neither call into the dead box's size sources nor crash when laid out, drawn or pressed.
    Rows rows;
    auto box = std::make_unique<ListBox> ("IRs");
    box->getReferenceWidth = [] { return 1000; };
    box->getCabCount = [] { return 1; };
    const auto wrappers = fill (*box, rows);
    ASSERT_EQ (idealSize (*wrappers[panelRow]), juce::Point<int> (370, 78));

    box.reset();

    for (auto& wrapper : wrappers)
    {
        EXPECT_EQ (idealSize (*wrapper), juce::Point<int>());
        wrapper->setSize (100, 30);
        juce::Image image (juce::Image::ARGB, 100, 30, true);
        juce::Graphics g (image);
        wrapper->paintEntireComponent (g, false);
    }
    // The row is not in a menu: pressing its toggle picks nothing.
    rows.customRow.onToggleMouseDown();
}

TEST (CabinetListBox, WrapperFillsTheRowBehindAMenuEntryOnly)
{
    // Behind a menu entry the wrapper fills its row in the panel's colour; the panel and the custom
    // row draw their rows themselves.
    Rows rows;
    ListBox box ("IRs");
    const auto wrappers = fill (box, rows);
    const std::pair<Row, juce::Colour> cases[] = { { panelRow, juce::Colours::transparentBlack },
                                                   { customRow, juce::Colours::transparentBlack },
                                                   { noCabRow, juce::Colour (0xFF27282B) } };
    for (const auto& [row, colour] : cases)
    {
        SCOPED_TRACE ((int)row);
        auto& wrapper = *wrappers[(size_t)row];
        wrapper.setSize (40, 20);
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        wrapper.paint (g);
        EXPECT_EQ (image.getPixelAt (39, 19), colour);
    }
}

TEST (CabinetListBox, WrapperPlacesItsComponentInTheLimitedArea)
{
    // The area keeps the row's left edge; a FloatPrecision child is centred on the area's integer
    // centre, so odd sizes put it half a pixel up and left.
    struct Case
    {
        const char* what;
        bool floatPrecision;
        bool limitWidth;
        float widthRatio;
        juce::Point<int> rowSize;
        juce::Rectangle<int> bounds;
        juce::Rectangle<float> floatBounds; // for a FloatPrecision child
    };
    const Case cases[] = {
        { "whole row", true, false, 0.5f, { 300, 40 }, { 0, 0, 300, 40 }, { 0.0f, 0.0f, 300.0f, 40.0f } },
        { "whole odd row", true, false, 0.5f, { 303, 41 }, { -1, -1, 304, 42 }, { 0.5f, 0.5f, 303.0f, 41.0f } },
        { "even half", true, true, 0.5f, { 300, 40 }, { 0, 0, 150, 40 }, { 0.0f, 0.0f, 150.0f, 40.0f } },
        { "odd half, floored", true, true, 0.5f, { 303, 41 }, { -1, -1, 152, 42 }, { 0.5f, 0.5f, 151.0f, 41.0f } },
        { "a ratio above one keeps the row",
          true,
          true,
          2.0f,
          { 300, 40 },
          { 0, 0, 300, 40 },
          { 0.0f, 0.0f, 300.0f, 40.0f } },
        { "plain component", false, true, 0.5f, { 303, 41 }, { 0, 0, 151, 41 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ListBox box ("IRs");
        FloatPrecisionComponent placed;
        juce::Component plain;
        juce::Component& content = c.floatPrecision ? static_cast<juce::Component&> (placed) : plain;
        Wrapper wrapper (content, &box, c.limitWidth, c.widthRatio, box.getReferenceWidth, box.getCabCount);
        EXPECT_EQ (content.getParentComponent(), &wrapper);

        wrapper.setSize (c.rowSize.x, c.rowSize.y);
        EXPECT_EQ (content.getBounds(), c.bounds);
        if (c.floatPrecision)
        {
            EXPECT_EQ (placed.floatBounds, c.floatBounds);
        }
    }
}

TEST (CabinetListBox, ArrowKeysStepThroughTheOwnersHooksOnlyWithoutModifiers)
{
    struct Case
    {
        const char* what;
        int keyCode;
        juce::ModifierKeys mods;
        bool handled;
        int previousCalls;
        int nextCalls;
        bool opensList;
    };
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const Case cases[] = {
        { "Up", juce::KeyPress::upKey, {}, true, 1, 0, false },
        { "Left", juce::KeyPress::leftKey, {}, true, 1, 0, false },
        { "Down", juce::KeyPress::downKey, {}, true, 0, 1, false },
        { "Right", juce::KeyPress::rightKey, {}, true, 0, 1, false },
        { "Return", juce::KeyPress::returnKey, {}, true, 0, 0, true },
        { "Shift+Up", juce::KeyPress::upKey, shift, false, 0, 0, false },
        { "Ctrl+Down", juce::KeyPress::downKey, ctrl, false, 0, 0, false },
        { "Shift+Return", juce::KeyPress::returnKey, shift, false, 0, 0, false },
        { "Space", juce::KeyPress::spaceKey, {}, false, 0, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ListBox box ("IRs");
        box.addItem ("one", 1);
        box.addItem ("two", 2);
        box.setSelectedId (1, juce::dontSendNotification);
        auto previous = 0, next = 0;
        box.onPreviousKey = [&] { ++previous; };
        box.onNextKey = [&] { ++next; };

        EXPECT_EQ (box.keyPressed (juce::KeyPress (c.keyCode, c.mods, 0)), c.handled);
        EXPECT_EQ (previous, c.previousCalls);
        EXPECT_EQ (next, c.nextCalls);
        // The hooks step; the box's own selection stays where it was.
        EXPECT_EQ (box.getSelectedId(), 1);
        // The list opens on the next message; the box closes it again as it goes.
        EXPECT_EQ (box.isPopupActive(), c.opensList);
    }
}
