// Middle elision: the result fits whenever "..." does, and the loop ends for any width.
#include "kit/ElideMiddle.h"
#include "theme/Fonts.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    juce::Font testFont()
    {
        return Fonts::getInstance()->regular.withHeight (14.0f);
    }
} // namespace

TEST (ElideMiddle, LeavesTextThatFitsAlone)
{
    const auto font = testFont();
    juce::String text ("Celestion V30 4x12");
    elideMiddle (text, font, font.getStringWidthFloat (text));
    EXPECT_EQ (text, "Celestion V30 4x12");
}

TEST (ElideMiddle, FitsAndKeepsBothEndsAtEveryWidthDownToZero)
{
    const auto font = testFont();
    const juce::String dots ("...");
    const auto dotsWidth = font.getStringWidthFloat (dots);

    const char* texts[] = { "A long impulse response name from somewhere", "abcde", "ab", "x", "", "..." };

    for (const juce::String original : texts)
    {
        const auto fullWidth = (int)std::ceil (font.getStringWidthFloat (original));
        for (int width = fullWidth; width >= -2; --width)
        {
            auto text = original;
            elideMiddle (text, font, (float)width);
            SCOPED_TRACE (original + " at " + juce::String (width) + " -> " + text);

            if (font.getStringWidthFloat (original) <= (float)width)
            {
                EXPECT_EQ (text, original);
                continue;
            }
            if (dotsWidth <= (float)width)
                EXPECT_LE (font.getStringWidthFloat (text), (float)width);
            else
                EXPECT_EQ (text, dots);

            // Whatever is kept comes from the two ends around "...".
            const auto cut = text.indexOf (dots);
            ASSERT_GE (cut, 0);
            EXPECT_TRUE (original.startsWith (text.substring (0, cut)));
            EXPECT_TRUE (original.endsWith (text.substring (cut + 3)));
        }
    }
}

TEST (ElideMiddle, TakesOneCharacterFromEachSideOfTheMiddlePerStep)
{
    // Widths just wide enough for the expected candidate, measured at run time.
    const auto font = testFont();
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        { "abcdefgh", "abc...fgh" }, // n/2 = 4: first 3, then from index 5
        { "abcdefgh", "ab...gh" },
        { "abcdefghi", "abc...fghi" }, // n/2 = 4 for odd lengths too: the right side keeps one more
        { "abcdefghi", "a...hi" },
        { "abcdefghi", "...i" },
    };

    for (const auto& c : cases)
    {
        juce::String text (c.text);
        elideMiddle (text, font, font.getStringWidthFloat (c.expected));
        EXPECT_EQ (text, c.expected) << c.text;
    }
}
