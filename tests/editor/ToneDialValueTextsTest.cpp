// What the pan and delay-note read-outs of the product editor show.
#include "editor/ToneDialValueTexts.h"

#include <gtest/gtest.h>

namespace
{
    struct TextCase
    {
        float value;
        const char* expected;
    };

    // Calls the given text function with 1 as its second argument each time. Expected texts such
    // as "<12.5" are longer than one character, so that argument must not cut the text.
    void expectTexts (juce::String (*text) (float, int), std::initializer_list<TextCase> cases)
    {
        for (const auto& c : cases)
            EXPECT_EQ (text (c.value, 1), c.expected) << "value " << c.value;
    }
} // namespace

TEST (ToneDialValueTexts, PanShowsCentreAndTheSideItLeansTo)
{
    // Positive values put "<" before the amount and negative ones put ">" after it, with no minus
    // sign. -0.0f has a row of its own, since it must read as the centre and not as a leaning
    // side.
    expectTexts (ToneDialValueTexts::panText,
                 { { 0.0f, "C" },
                   { -0.0f, "C" },
                   { 30.0f, "<30" },
                   { -30.0f, "30>" },
                   { 100.0f, "<100" },
                   { -100.0f, "100>" },
                   { 12.5f, "<12.5" },
                   { -0.25f, "0.25>" } });
}

TEST (ToneDialValueTexts, NoteNamesFollowTheChoicesOfTheNoteParameter)
{
    expectTexts (ToneDialValueTexts::delayNoteText,
                 { { 0.0f, "1/16" },
                   { 1.0f, "1/16D" },
                   { 2.0f, "1/8T" },
                   { 3.0f, "1/8" },
                   { 4.0f, "1/8D" },
                   { 5.0f, "1/4T" },
                   { 6.0f, "1/4" },
                   { 7.0f, "1/4D" },
                   { 8.0f, "1/2T" },
                   { 9.0f, "1/2" },
                   { 10.0f, "1/2D" },
                   { 11.0f, "1/1T" },
                   { 12.0f, "1/1" } });
}

TEST (ToneDialValueTexts, NoteValuesTruncateAndOutsideValuesReadAsDash)
{
    // The value is cut toward zero before the lookup: 4.9 gives 4, and -0.5 gives 0 and so "1/16",
    // while -1 and 13 fall outside 0 to 12. NaN and infinity must be caught ahead of the cast, as
    // converting them to int is undefined in C++.
    expectTexts (ToneDialValueTexts::delayNoteText,
                 { { 4.9f, "1/8D" },
                   { 12.99f, "1/1" },
                   { -0.5f, "1/16" },
                   { 13.0f, "-" },
                   { -1.0f, "-" },
                   { 1000.0f, "-" },
                   { std::numeric_limits<float>::quiet_NaN(), "-" },
                   { std::numeric_limits<float>::infinity(), "-" } });
}
