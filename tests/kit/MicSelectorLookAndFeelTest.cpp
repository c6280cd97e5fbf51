// The cabinet selector's look: menu geometry from the editor's size, item sizes and item text.
#include "kit/MicSelectorLookAndFeel.h"
#include "theme/TonedialColors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hv;

namespace
{
    using LookAndFeel = MicSelectorLookAndFeel<TonedialColors>;
} // namespace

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
