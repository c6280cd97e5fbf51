// The embedded fonts: the faces the theme tables ask for, and the characters each one is drawn with.
#include "resources/BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    juce::Typeface::Ptr typefaceFor (const char* resource)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (resource, size);
        if (data == nullptr || size == 0)
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor (data, (size_t)size);
    }

    juce::Path outlineOf (juce::Typeface& face, juce::juce_wchar c)
    {
        juce::Path p;
        face.getOutlineForGlyph ((int)c, p);
        return p;
    }

    // A FreeType face answers a character it lacks with its .notdef shape (often a box) rather than
    // with the fallback face, so a glyph of its own is one that differs from what a private-use
    // character, which none of these faces maps, gives.
    bool hasOwnGlyph (juce::Typeface& face, juce::juce_wchar c)
    {
        const auto p = outlineOf (face, c);
        return !p.isEmpty() && p != outlineOf (face, 0xE000);
    }

    int countContours (const juce::Path& p)
    {
        int n = 0;
        for (juce::Path::Iterator it (p); it.next();)
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                ++n;
        return n;
    }

    struct MontserratCase
    {
        const char* resource;
        const char* style;
    };

    // Lightest first.
    constexpr MontserratCase montserratWeights[] = {
        { "Montserrat_Light_ttf", "Light" },
        { "Montserrat_Regular_ttf", "Regular" },
        { "Montserrat_Medium_ttf", "Medium" },
        { "Montserrat_Bold_ttf", "Bold" },
    };
} // namespace

TEST (FontArt, MontserratIsOneFamilyInFourWeights)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::String sample ("VIBREL DELAY 0.65W");
    float previousWidth = 0.0f;

    for (const auto& c : montserratWeights)
    {
        SCOPED_TRACE (c.resource);
        auto face = typefaceFor (c.resource);
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), "Montserrat");
        EXPECT_EQ (face->getStyle(), c.style);

        // Heavier weights set wider: the files are four different weights, in the right order.
        const float width = face->getStringWidth (sample);
        EXPECT_GT (width, previousWidth);
        previousWidth = width;

        for (juce::juce_wchar ch = 0x21; ch < 0x7F; ++ch)
            EXPECT_TRUE (hasOwnGlyph (*face, ch)) << "no glyph for '" << (char)ch << "'";
    }
}

TEST (FontArt, TunerFontDrawsSegmentDigitsAndItsHertzLabel)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto face = typefaceFor ("tuner_digital_font_ttf");
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), "DSEG14 Classic");

    // Lit segments of each digit on this fourteen-segment display: the middle bar is two segments, the
    // zero carries its diagonal pair and the 7 lights the upper left too.
    constexpr int segments[] = { 8, 2, 6, 6, 5, 6, 7, 4, 8, 7 };
    const float digitWidth = face->getStringWidth ("8");
    for (int d = 0; d < 10; ++d)
    {
        const auto digit = (juce::juce_wchar) ('0' + d);
        EXPECT_EQ (countContours (outlineOf (*face, digit)), segments[d]) << "digit " << d;
        // Fixed-width digits: a changing reading does not shift the text.
        EXPECT_FLOAT_EQ (face->getStringWidth (juce::String::charToString (digit)), digitWidth) << "digit " << d;
    }

    // The fine-tune display reads "440 Hz", or "_ Hz" while nothing is set.
    for (auto ch : { 'H', 'z', '_' })
        EXPECT_TRUE (hasOwnGlyph (*face, (juce::juce_wchar)ch)) << ch;
    EXPECT_GT (face->getStringWidth (" "), 0.0f);
}

TEST (FontArt, MusicFontHoldsNoteSymbols)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto face = typefaceFor ("NotoMusic_Regular_ttf");
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), "Noto Music");

    // Quarter note, eighth note, the accent articulation, fermata.
    for (juce::juce_wchar ch : { 0x1D15F, 0x1D160, 0x1D17B, 0x1D110 })
        EXPECT_TRUE (hasOwnGlyph (*face, ch)) << std::hex << (int)ch;
}
