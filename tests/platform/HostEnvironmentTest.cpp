// The environment's display lookup, its JUCE defaults on this machine, and the test override.
#include "platform/HostEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    // The user area starts 30 pixels below the total area, so a lookup that returned the total
    // area by mistake would be noticed.
    juce::Displays::Display makeDisplay (juce::Rectangle<int> total, bool isMain, double scale)
    {
        juce::Displays::Display display;
        display.totalArea = total;
        display.userArea = total.withTrimmedTop (30);
        display.isMain = isMain;
        display.scale = scale;
        return display;
    }
} // namespace

TEST (HostEnvironment, DisplayLookupPrefersTheLargestShareThenTheMainDisplay)
{
    // Two side by side, the main one second in the list, so "main" and "first" differ.
    const auto left = makeDisplay ({ 0, 0, 1920, 1080 }, false, 1.0);
    // The scale of 2.0 marks this display, so a result that pairs one display's area with the
    // other's scale is caught too.
    const auto right = makeDisplay ({ 1920, 0, 2560, 1440 }, true, 2.0);

    struct Case
    {
        const char* what;
        juce::Array<juce::Displays::Display> displays;
        juce::Rectangle<int> area;
        std::optional<juce::Rectangle<int>> expected;
    };

    // For "mostly on the first" the area spans x 1500 to 2100: 420 pixels lie on the left display
    // and 180 on the right. For "mostly on the second" it spans 1800 to 2400, giving 120 and 480.
    // With no overlap the main display is expected, then the first in the list, and without
    // displays no result.
    const Case cases[] = {
        { "inside the first", { left, right }, { 100, 100, 800, 600 }, left.userArea },
        { "inside the second", { left, right }, { 2000, 100, 800, 600 }, right.userArea },
        { "mostly on the first", { left, right }, { 1500, 100, 600, 600 }, left.userArea },
        { "mostly on the second", { left, right }, { 1800, 100, 600, 600 }, right.userArea },
        { "on none: the main one", { left, right }, { -5000, -5000, 800, 600 }, right.userArea },
        { "empty rectangle: the main one", { left, right }, { 100, 100, 0, 0 }, right.userArea },
        { "on none, none main: the first",
          { left, makeDisplay ({ 1920, 0, 2560, 1440 }, false, 1.0) },
          { 9000, 0, 10, 10 },
          left.userArea },
        { "no display", {}, { 100, 100, 800, 600 }, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto found = hv::HostEnvironment::displayAmong (c.displays, c.area);
        // Stops the row on a mismatch, so the expected area is read below only when there is one.
        ASSERT_EQ (found.has_value(), c.expected.has_value());

        if (found.has_value())
        {
            EXPECT_EQ (found->userArea, *c.expected);
            // Only the right display has scale 2.0. In the row without a main display the left one
            // is expected, so 1.0 applies there as well.
            EXPECT_DOUBLE_EQ (found->scale, *c.expected == right.userArea ? 2.0 : 1.0);
        }
    }
}

TEST (HostEnvironment, DefaultsDescribeThisMachine)
{
    // Drops an override that an earlier test may have left, so the result does not depend on the
    // order of the tests.
    hv::HostEnvironment::resetForTests();
    auto& environment = hv::HostEnvironment::current();

    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (primary, nullptr) << "needs a display (run under Xvfb)";

    // A small area centred on the primary display's user area, so that display has the largest
    // share of it.
    const auto onScreen = environment.displayFor (primary->userArea.withSizeKeepingCentre (400, 300));
    ASSERT_TRUE (onScreen.has_value());
    EXPECT_EQ (onScreen->userArea, primary->userArea);
    EXPECT_DOUBLE_EQ (onScreen->scale, primary->scale);

    // Moved so far away that it overlaps no display, which leads to the fallback on the primary
    // one.
    const auto offScreen = environment.displayFor (primary->totalArea.translated (-100000, -100000));
    ASSERT_TRUE (offScreen.has_value());
    EXPECT_EQ (offScreen->userArea, primary->userArea);

    EXPECT_EQ (environment.operatingSystemName(), "Linux");
    // Compared with JUCE's own answer because the processor differs between machines.
    EXPECT_EQ (environment.cpuBrand(), juce::SystemStats::getCpuModel());
    EXPECT_FALSE (environment.hostLimitsToParentHeight());
    EXPECT_FALSE (environment.hostNeedsFocusCheck());
}

TEST (HostEnvironment, OverrideReplacesWhatIsGivenAndResetRestoresTheDefaults)
{
    // Only three members are filled in; the rest stay empty to show that the defaults fill the
    // gaps.
    hv::HostEnvironment fake;
    fake.displayFor = [] (juce::Rectangle<int>) {
        // The area is 1280 by 770 at scale 2.0, values that the checks below repeat exactly.
        return std::optional<hv::DisplayInfo> (hv::DisplayInfo { { 0, 0, 1280, 770 }, 2.0 });
    };
    fake.hostLimitsToParentHeight = [] { return true; };
    fake.cpuBrand = [] { return juce::String ("AMD Ryzen 7 5800X"); };

    hv::HostEnvironment::overrideForTests (fake);
    {
        auto& environment = hv::HostEnvironment::current();
        const auto display = environment.displayFor ({ 0, 0, 10, 10 });
        ASSERT_TRUE (display.has_value());
        EXPECT_EQ (display->userArea, juce::Rectangle<int> (0, 0, 1280, 770));
        EXPECT_DOUBLE_EQ (display->scale, 2.0);
        EXPECT_TRUE (environment.hostLimitsToParentHeight());
        EXPECT_EQ (environment.cpuBrand(), "AMD Ryzen 7 5800X");

        // Members left empty keep the defaults rather than becoming uncallable.
        ASSERT_TRUE (environment.hostNeedsFocusCheck != nullptr);
        EXPECT_FALSE (environment.hostNeedsFocusCheck());
        ASSERT_TRUE (environment.hostOpensViewSmaller != nullptr);
        EXPECT_FALSE (environment.hostOpensViewSmaller());
        EXPECT_EQ (environment.operatingSystemName(), "Linux");
    }

    hv::HostEnvironment noDisplay;
    // This is a callable that answers "no display", unlike a member left empty, which would get
    // the default lookup.
    noDisplay.displayFor = [] (juce::Rectangle<int>) { return std::optional<hv::DisplayInfo>(); };
    hv::HostEnvironment::overrideForTests (noDisplay);
    EXPECT_FALSE (hv::HostEnvironment::current().displayFor ({ 0, 0, 10, 10 }).has_value());
    // The first override returned true here and the second leaves the member empty. False
    // therefore shows that each override starts from the defaults and not from the one before.
    EXPECT_FALSE (hv::HostEnvironment::current().hostLimitsToParentHeight()) << "an earlier override leaked";

    // Also needed for whatever runs next, since the override is shared by the whole process. The
    // checks below cover members that each override had replaced.
    hv::HostEnvironment::resetForTests();
    auto& environment = hv::HostEnvironment::current();
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (primary, nullptr);
    const auto display = environment.displayFor (primary->userArea.withSizeKeepingCentre (10, 10));
    ASSERT_TRUE (display.has_value());
    EXPECT_EQ (display->userArea, primary->userArea);
    EXPECT_FALSE (environment.hostLimitsToParentHeight());
    EXPECT_EQ (environment.cpuBrand(), juce::SystemStats::getCpuModel());
}
