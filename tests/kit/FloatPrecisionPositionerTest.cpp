// Placing widgets on fractional rectangles.
#include "kit/FloatPrecisionComponent.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    // Tallies resized() calls, so a test can tell a re-layout from a mere change of the stored
    // rectangles. The tests zero the counter after the first placement, so that only the second
    // one counts.
    struct CountingComponent : FloatPrecisionComponent
    {
        void resized() override { ++resizedCalls; }
        int resizedCalls = 0;
    };

    // One placement: the area asked for in the parent's coordinates, the whole-pixel bounds that
    // must enclose it, and the same area measured from the top-left corner of those bounds.
    struct Placement
    {
        juce::Rectangle<float> area;
        juce::Rectangle<int> pixels;
        juce::Rectangle<float> exact;
    };
} // namespace

TEST (FloatPrecisionPositioner, PixelBoundsEncloseTheAreaAndTheOffsetLocatesIt)
{
    // Left and top round down, right and bottom round up, and the size is their difference. In the
    // first case x runs from 10.25 to 110.75, so the pixels run from 10 to 111, a width of 101.
    // The third case shows that a negative edge also rounds outwards: -0.5 goes to -1, not 0.
    const Placement cases[] = {
        { { 10.25f, 20.5f, 100.5f, 30.25f }, { 10, 20, 101, 31 }, { 0.25f, 0.5f, 100.5f, 30.25f } },
        { { 10.0f, 20.0f, 100.0f, 30.0f }, { 10, 20, 100, 30 }, { 0.0f, 0.0f, 100.0f, 30.0f } },
        { { -0.5f, 3.75f, 10.0f, 4.0f }, { -1, 3, 11, 5 }, { 0.5f, 0.75f, 10.0f, 4.0f } },
        { { 0.9f, 0.1f, 0.2f, 0.8f }, { 0, 0, 2, 1 }, { 0.9f, 0.1f, 0.2f, 0.8f } },
    };

    juce::Component parent;
    parent.setBounds (0, 0, 400, 300);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString());
        CountingComponent widget;
        parent.addAndMakeVisible (widget);
        widget.setFloatBounds (c.area);

        EXPECT_EQ (widget.getBounds(), c.pixels);
        EXPECT_EQ (widget.floatBounds, c.exact);
        EXPECT_EQ (widget.floatLocalBounds, c.exact);
        EXPECT_EQ (widget.owner, &widget);

        // Drawn into its float rectangle, the widget lands exactly on the requested area.
        const auto inParent = widget.floatLocalBounds + widget.getPosition().toFloat();
        EXPECT_NEAR (inParent.getX(), c.area.getX(), 1e-5);
        EXPECT_NEAR (inParent.getY(), c.area.getY(), 1e-5);
        EXPECT_NEAR (inParent.getRight(), c.area.getRight(), 1e-5);
        EXPECT_NEAR (inParent.getBottom(), c.area.getBottom(), 1e-5);
    }
}

TEST (FloatPrecisionPositioner, SubPixelMoveKeepsThePixelsButStillReLaysOut)
{
    CountingComponent widget;
    // The right edge is 110.25 here and 110.75 after the move, and both round up to 111. The
    // integer bounds are therefore equal, and JUCE's own setBounds would see no change and not
    // call resized(). The one call expected below has to come from the float placement itself.
    widget.setFloatBounds ({ 10.25f, 0.0f, 100.0f, 20.0f });
    ASSERT_EQ (widget.getBounds(), juce::Rectangle<int> (10, 0, 101, 20));

    widget.resizedCalls = 0;
    widget.setFloatBounds ({ 10.75f, 0.0f, 100.0f, 20.0f });

    EXPECT_EQ (widget.getBounds(), juce::Rectangle<int> (10, 0, 101, 20));
    EXPECT_EQ (widget.resizedCalls, 1);
    EXPECT_FLOAT_EQ (widget.floatBounds.getX(), 0.75f);
}

TEST (FloatPrecisionPositioner, ASizeChangeReLaysOutAlsoThroughTheFramework)
{
    CountingComponent widget;
    widget.setFloatBounds ({ 0.0f, 0.0f, 10.0f, 10.0f });
    widget.resizedCalls = 0;
    widget.setFloatBounds ({ 0.0f, 0.0f, 20.0f, 10.0f });
    // One call comes from JUCE because the integer width goes from 10 to 20, the other from the
    // float placement, which does not depend on a size change. Code in resized() must therefore
    // tolerate running twice for one placement.
    EXPECT_EQ (widget.resizedCalls, 2);
}

TEST (FloatPrecisionPositioner, PlacedWithSetBoundsAloneTheDrawingRectangleStaysEmpty)
{
    FloatPrecisionComponent widget;
    widget.setBounds (5, 5, 50, 50);
    // Only the float placement fills floatBounds, so a widget that draws into it needs
    // setFloatBounds; plain setBounds leaves it nothing to draw into.
    EXPECT_TRUE (widget.floatBounds.isEmpty());
}
