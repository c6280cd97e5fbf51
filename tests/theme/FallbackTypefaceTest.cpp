// Text the product's fonts lack (CJK, accented Greek) is drawn from an installed system font that
// has it, never as the missing-glyph box; text they have is laid out exactly as before. The fonts
// come from the project's own dependencies (scripts/install-deps.sh): DejaVu and WenQuanYi Micro Hei.
#include "theme/FallbackTypeface.h"
#include "metronome/MetronomeFonts.h"
#include "presets/PresetManagerFonts.h"
#include "theme/EmbeddedFonts.h"
#include "theme/Fonts.h"
#include "theme/HVFonts.h"
#include "theme/PopupFonts.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    // A take named in Japanese, a preset in accented (monotonic and polytonic) Greek, and a mix.
    const juce::String japanese = juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe3\x81\xae\xe3\x83\x86\xe3\x82\xa4"
                                                          "\xe3\x82\xaf"); // 日本のテイク
    const juce::String greek = juce::CharPointer_UTF8 ("\xce\x86\xce\xbb\xce\xbc\xce\xb1 \xe1\xbc\x80\xcf\x81\xcf\x87"
                                                       "\xce\xae"); // Άλμα ἀρχή
    const juce::String mixed = "riff_" + japanese + "_" + greek + "_2";

    FallbackTypeface& fallbackOf (const juce::Font& font)
    {
        auto* typeface = dynamic_cast<FallbackTypeface*> (font.getTypefacePtr().get());
        if (typeface == nullptr)
            throw std::runtime_error ("not a fallback typeface");
        return *typeface;
    }

    /** The outline the font draws for each character of the text, in font units. */
    std::vector<juce::Path> outlines (juce::Typeface& typeface, const juce::String& text)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface.getGlyphPositions (text, glyphs, offsets);

        std::vector<juce::Path> paths;
        for (auto glyph : glyphs)
        {
            juce::Path p;
            typeface.getOutlineForGlyph (glyph, p);
            paths.push_back (p);
        }
        return paths;
    }

    bool isBlank (juce::juce_wchar c)
    {
        return juce::CharacterFunctions::isWhitespace (c);
    }
} // namespace

TEST (FallbackTypeface, EveryCharacterOfUserTextIsDrawnByAFontThatHasIt)
{
    const auto font = EmbeddedFonts::montserratMedium();
    auto& typeface = fallbackOf (font);
    auto primary = typeface.getPrimary();
    ASSERT_EQ (primary->getName(), "Montserrat");

    // Montserrat's own missing-glyph box, which none of these characters may come out as.
    const auto box = outlines (*primary, juce::String::charToString (0x10FFFF)).front();
    ASSERT_FALSE (box.isEmpty());

    // Montserrat has Latin and a few Greek letters (λ, μ, π, χ, Ω), but neither CJK nor these.
    for (const juce::juce_wchar lacking : { 0x65E5, 0x30C6, 0x0386, 0x03B1, 0x03AE, 0x1F00 })
    {
        EXPECT_FALSE (FallbackTypeface::hasGlyph (*primary, lacking)) << juce::String::toHexString ((int)lacking);
        EXPECT_NE (typeface.typefaceFor (lacking), primary);
    }
    EXPECT_TRUE (FallbackTypeface::hasGlyph (*primary, 0x03BC)) << "μ is Montserrat's own";

    for (const auto& text : { japanese, greek, mixed })
    {
        const auto drawn = outlines (typeface, text);
        ASSERT_EQ ((int)drawn.size(), text.length());

        for (int i = 0; i < text.length(); ++i)
        {
            const auto c = text[i];
            SCOPED_TRACE ("U+" + juce::String::toHexString ((int)c).toUpperCase());
            if (isBlank (c))
                continue;

            const auto source = typeface.typefaceFor (c);
            EXPECT_EQ (source == primary, FallbackTypeface::hasGlyph (*primary, c));
            EXPECT_TRUE (FallbackTypeface::hasGlyph (*source, c)) << source->getName();
            EXPECT_FALSE (drawn[(size_t)i].isEmpty());
            EXPECT_FALSE (drawn[(size_t)i] == box) << "drawn as the box";
        }
    }
}

TEST (FallbackTypeface, TextTheFontHasIsLaidOutAndDrawnAsByTheFontAlone)
{
    const auto font = EmbeddedFonts::montserratRegular();
    auto& typeface = fallbackOf (font);
    auto primary = typeface.getPrimary();

    EXPECT_EQ (typeface.getName(), primary->getName());
    EXPECT_EQ (typeface.getStyle(), primary->getStyle());
    EXPECT_FLOAT_EQ (typeface.getAscent(), primary->getAscent());

    // Kerned pairs included: the widths and offsets are the font's own.
    for (const juce::String text : { "AVATAR To Wa", "riff_2024_03_05_02-07PM_", "Load IR..." })
    {
        SCOPED_TRACE (text);
        juce::Array<int> glyphs, primaryGlyphs;
        juce::Array<float> offsets, primaryOffsets;
        typeface.getGlyphPositions (text, glyphs, offsets);
        primary->getGlyphPositions (text, primaryGlyphs, primaryOffsets);
        EXPECT_EQ (glyphs, primaryGlyphs);
        EXPECT_EQ (offsets, primaryOffsets);
        EXPECT_FLOAT_EQ (typeface.getStringWidth (text), primary->getStringWidth (text));
        EXPECT_TRUE (outlines (typeface, text) == outlines (*primary, text));
    }

    // Within a mixed text each run keeps its own font's advances.
    const auto latin = juce::String ("Take ");
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions (latin + japanese, glyphs, offsets);
    ASSERT_EQ (offsets.size(), latin.length() + japanese.length() + 1);
    EXPECT_FLOAT_EQ (offsets[latin.length()], primary->getStringWidth (latin));
    const auto cjk = typeface.typefaceFor (japanese[0]);
    EXPECT_FLOAT_EQ (offsets.getLast() - offsets[latin.length()], cjk->getStringWidth (japanese));
    EXPECT_FLOAT_EQ (typeface.getStringWidth (latin + japanese), offsets.getLast());
}

TEST (FallbackTypeface, CharacterNoInstalledFontHasStaysTheBoxWithOneDiagnostic)
{
    testing_support::ScopedLogCapture log;
    const auto font = EmbeddedFonts::montserratLight();
    auto& typeface = fallbackOf (font);

    // Unassigned, so no font draws it.
    constexpr juce::juce_wchar unassigned = 0x3FFFD;
    EXPECT_EQ (typeface.typefaceFor (unassigned), typeface.getPrimary());
    EXPECT_EQ (typeface.typefaceFor (unassigned), typeface.getPrimary());
    EXPECT_EQ (log.count ("No installed font has the character U+3FFFD; it is drawn as a box"), 1);
}

TEST (FallbackTypeface, EveryFontTableForUserTextFallsBack)
{
    struct Row
    {
        const char* name;
        juce::Font font;
    };

    const auto fonts = Fonts::getInstance();
    const auto hvFonts = HVFonts::getInstance();
    const auto popupFonts = PopupFonts::getInstance();
    const auto presetFonts = HV_Core::PresetManager::Fonts::getInstance();
    const auto metronomeFonts = MetronomeFonts::getInstance();

    const Row rows[] = {
        { "Fonts bold", fonts->bold },
        { "Fonts medium", fonts->medium },
        { "Fonts regular", fonts->regular },
        { "Fonts light", fonts->light },
        { "Fonts light underlined", fonts->lightUnderlined },
        { "Fonts regular spaced", fonts->regularKerning10.withHeight (20.0f) },
        { "HVFonts medium", hvFonts->medium },
        { "HVFonts light", hvFonts->light },
        { "PopupFonts medium", popupFonts->medium },
        { "PopupFonts light", popupFonts->light },
        { "preset bar regular", presetFonts->regular },
        { "preset bar medium", presetFonts->medium },
        { "metronome text", metronomeFonts->textFont },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto* typeface = dynamic_cast<FallbackTypeface*> (row.font.getTypefacePtr().get());
        ASSERT_NE (typeface, nullptr);
        EXPECT_NE (typeface->typefaceFor (japanese[0]), typeface->getPrimary());
    }
}
