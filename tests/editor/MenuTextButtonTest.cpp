// A burger menu item: hover shape with the chosen rounded corners, dot, icon and text boxes.
#include "editor/HVMenuTextButton.h"

#include <gtest/gtest.h>

using namespace hv;

TEST (HVMenuTextButton, HoverShapeRoundsOnlyTheChosenCorners)
{
    const struct
    {
        bool top, bottom;
    } cases[] = { { false, false }, { true, false }, { false, true }, { true, true } };

    for (const auto& c : cases)
    {
        HVMenuTextButton item ("Settings");
        item.cornerSize = 6.0f;
        item.roundTopCorners = c.top;
        item.roundBottomCorners = c.bottom;
        item.setFloatBounds ({ 0.0f, 0.0f, 100.0f, 40.0f });

        // A point half a pixel inside a corner lies in the shape only when that corner is square.
        const auto& path = item.backgroundPath;
        EXPECT_EQ (path.contains (0.5f, 0.5f), !c.top) << c.top << c.bottom;
        EXPECT_EQ (path.contains (99.5f, 0.5f), !c.top) << c.top << c.bottom;
        EXPECT_EQ (path.contains (0.5f, 39.5f), !c.bottom) << c.top << c.bottom;
        EXPECT_EQ (path.contains (99.5f, 39.5f), !c.bottom) << c.top << c.bottom;
        EXPECT_TRUE (path.contains (50.0f, 20.0f));
    }
}
