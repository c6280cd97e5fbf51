// The colour and font tables: entries at their declared places with their values, the shared
// instance's life, and the typefaces each font table owns.
#include "support/TestHelpers.h"
#include "theme/EmbeddedFonts.h"
#include "theme/Fonts.h"
#include "theme/HVColors.h"
#include "theme/HVFonts.h"
#include "theme/MetronomeColors.h"
#include "theme/PopupColors.h"
#include "theme/PopupFonts.h"
#include "theme/TonedialColors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <type_traits>
#include <vector>

namespace
{
    using namespace hv;

    /** The position of a member among the table's entries, from its offset. */
    template <typename Table, typename Entry>
    std::size_t entryIndex (const Table& table, Entry Table::*member)
    {
        // In a standard-layout class, members that follow one another in the declaration also
        // follow one another in memory, with the first at offset 0. A table that gained a virtual
        // function or mixed access levels would stop compiling here.
        static_assert (std::is_standard_layout_v<Table>, "entries are found by their offset");
        const auto offset = reinterpret_cast<const char*> (&(table.*member)) - reinterpret_cast<const char*> (&table);
        // The division gives a true index only while everything in front of the member has the
        // type Entry, which the size checks below help to guarantee. With a four-byte
        // juce::Colour, a member at byte 56 is entry 14.
        return static_cast<std::size_t> (offset) / sizeof (Entry);
    }

    // Adding or removing an entry means changing the count here and the index of every later entry
    // listed in the tests below.
    TEST (ThemeTables, DeclareTheirEntriesAndNothingElse)
    {
        // Plain classes: no base, no hidden members, so the size counts the entries.
        EXPECT_EQ (sizeof (HVColors), 46 * sizeof (juce::Colour));
        // Each count is one more than the index of the table's last entry: greyAA is pinned at 77
        // further down, so there are 78.
        EXPECT_EQ (sizeof (TonedialColors), 78 * sizeof (juce::Colour));
        EXPECT_EQ (sizeof (PopupColors), 27 * sizeof (juce::Colour));
        EXPECT_EQ (sizeof (MetronomeColors), 31 * sizeof (juce::Colour));
        EXPECT_EQ (sizeof (HVFonts), 6 * sizeof (juce::Font));
        EXPECT_EQ (sizeof (Fonts), 15 * sizeof (juce::Font));
        EXPECT_EQ (sizeof (PopupFonts), 2 * sizeof (juce::Font));
    }

    //==============================================================================
    template <typename Table>
    struct ColourRow
    {
        // A pointer to member lets one row both find where the entry sits and read its value from
        // whichever instance is checked.
        juce::Colour Table::*member;
        const char* name;
        // Zero-based place in the declaration order.
        std::size_t entry;
        // Alpha is the top byte, so 0xFF666555 is opaque with red 0x66, green 0x65 and blue 0x55.
        juce::uint32 argb;
    };

    // Callers name the table explicitly, because the compiler cannot deduce it from a braced list
    // of rows.
    template <typename Table>
    void expectColours (const std::vector<ColourRow<Table>>& rows)
    {
        // This holder keeps the table alive for the whole loop.
        const auto table = Table::getInstance();

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            // Place and value are checked separately because colours repeat. In TonedialColors,
            // meterLevel and rotaryOutline are both 0xFFDFDCB9, so only the index (16 or 74) would
            // show that they had been swapped.
            EXPECT_EQ (entryIndex (*table, row.member), row.entry);
            EXPECT_EQ ((*table.*row.member).getARGB(), row.argb);
        }
    }

    TEST (ThemeTables, TonedialColorsEndInTheWarmTint)
    {
        expectColours<TonedialColors> ({
            { &TonedialColors::meterBackground, "meterBackground", 14, 0xFF666555 },
            { &TonedialColors::meterLevel, "meterLevel", 16, 0xFFDFDCB9 },
            { &TonedialColors::rotaryOutline, "rotaryOutline", 74, 0xFFDFDCB9 },
        });

        // A temporary copy, as a look-and-feel builds to read one entry, agrees.
        const TonedialColors copy;
        // The copy is default-constructed without going through getInstance(), so this shows that
        // the values come from the constructor and not from the shared holder.
        EXPECT_EQ (copy.meterBackground.getARGB(), 0xFF666555u);
        EXPECT_EQ (copy.rotaryOutline.getARGB(), 0xFFDFDCB9u);
    }

    TEST (ThemeTables, HVColorsEntries)
    {
        // The rows are a sample that includes both ends, 0 and 45. An entry inserted or removed
        // anywhere between them moves at least the last row.
        expectColours<HVColors> ({
            { &HVColors::windowBackground, "windowBackground", 0, 0xFF000000 },
            { &HVColors::panelBackground, "panelBackground", 1, 0xFF27282B },
            { &HVColors::listBackground, "listBackground", 2, 0xFF141414 },
            { &HVColors::text, "text", 10, 0xFFC8C8C8 },
            { &HVColors::redE43131Alt, "redE43131Alt", 22, 0xFFE43131 },
            { &HVColors::scrollBarThumb, "scrollBarThumb", 41, 0xFF414141 },
            { &HVColors::grey0A, "grey0A", 45, 0xFF0A0A0A },
        });
    }

    TEST (ThemeTables, TonedialColorsEntries)
    {
        // The index of a name differs between tables: text is entry 71 here but entry 10 in
        // HVColors, so rows cannot be carried over from one table to another.
        expectColours<TonedialColors> ({
            { &TonedialColors::background, "background", 0, 0xFF121212 },
            { &TonedialColors::popupMenuBackground, "popupMenuBackground", 3, 0xFF27282B },
            { &TonedialColors::meterBackgroundInactive, "meterBackgroundInactive", 15, 0xFF2A2A2A },
            { &TonedialColors::meterClip, "meterClip", 17, 0xFFE43131 },
            { &TonedialColors::amberFFAA28, "amberFFAA28", 45, 0xFFFFAA28 },
            { &TonedialColors::scrollBarThumb, "scrollBarThumb", 56, 0xFF414141 },
            { &TonedialColors::text, "text", 71, 0xFFC8C8C8 },
            { &TonedialColors::greyAA, "greyAA", 77, 0xFFAAAAAA },
        });
    }

    TEST (ThemeTables, PopupColorsEntries)
    {
        // Each button style takes five entries, so a member's place is its style's start plus its
        // place in the style: lightButtonText is 15 + 3 = 18 and redButtonTextDisabled is 20 + 4 =
        // 24.
        expectColours<PopupColors> ({
            { &PopupColors::popupBackground, "popupBackground", 0, 0xFF27282B },
            { &PopupColors::editorText, "editorText", 3, 0xFFFAFAFA },
            { &PopupColors::editorBackground, "editorBackground", 4, 0xFF373737 },
            { &PopupColors::editorHighlight, "editorHighlight", 5, 0xFF464646 },
            { &PopupColors::quitButtonDown, "quitButtonDown", 7, 0xFFEF5350 },
            { &PopupColors::quitButton, "quitButton", 9, 0xFFE53935 },
            // The three button styles start at entries 10, 15 and 20.
            { &PopupColors::darkButtonHighlight, "darkButtonHighlight", 10, 0xFF505050 },
            { &PopupColors::lightButtonHighlight, "lightButtonHighlight", 15, 0xFFEAEAEA },
            { &PopupColors::lightButtonText, "lightButtonText", 18, 0xFF565656 },
            { &PopupColors::redButtonHighlight, "redButtonHighlight", 20, 0xFF871D1D },
            { &PopupColors::redButtonTextDisabled, "redButtonTextDisabled", 24, 0xFF9A9A9A },
            { &PopupColors::redF44336, "redF44336", 26, 0xFFF44336 },
        });
    }

    TEST (ThemeTables, MetronomeColorsAreOpaqueGreysEndingInTheOutline)
    {
        expectColours<MetronomeColors> ({
            { &MetronomeColors::labelText, "labelText", 0, 0xFFBEBEBE },
            { &MetronomeColors::plusMinusDisabled, "plusMinusDisabled", 5, 0xFF6E6E6E },
            { &MetronomeColors::dotRingDown, "dotRingDown", 17, 0xFF9B9B9B },
            { &MetronomeColors::faderTrackEdge, "faderTrackEdge", 22, 0xFF696969 },
            { &MetronomeColors::trainerValueOff, "trainerValueOff", 29, 0xFF3C3C3C },
            { &MetronomeColors::popupOutline, "popupOutline", 30, 0xFF5E5E5E },
        });

        // The table is nothing but colours (checked above), so it can be walked as an array.
        const auto table = MetronomeColors::getInstance();
        // The raw pointer owns nothing, so the holder above has to stay in scope while the entries
        // are read.
        const auto* entries = reinterpret_cast<const juce::Colour*> (table.get());
        // The bound follows from the size of the table, so a new entry is walked without any
        // change here.
        for (std::size_t i = 0; i < sizeof (MetronomeColors) / sizeof (juce::Colour); ++i)
        {
            const auto c = entries[i];
            // Two comparisons are enough for grey, since red equal to green and green equal to
            // blue makes all three equal.
            EXPECT_TRUE (c.isOpaque() && c.getRed() == c.getGreen() && c.getGreen() == c.getBlue())
                << "entry " << i << ": " << c.toString();
        }
    }

    //==============================================================================
    enum class Face
    {
        // The enumerators are used as indices into the array in referenceFont(), so both lists
        // must keep the same order.
        bold,
        medium,
        regular,
        light,
        tuner
    };

    template <typename Table>
    struct FontRow
    {
        juce::Font Table::*member;
        const char* name;
        std::size_t entry;
        // Which reference font the entry's family and style names must match.
        Face face;
        bool underlined;
        // Extra spacing as a proportion of the font height: 0.4 at height 14 adds 5.6 units per
        // character.
        float kerning;
    };

    /** The embedded font a face comes from, parsed once here to compare family and style names. */
    const juce::Font& referenceFont (Face face)
    {
        // Built on the first call and kept until the program ends, so the returned references stay
        // valid. The order is that of Face.
        static const juce::Font fonts[] = { EmbeddedFonts::montserratBold(),
                                            EmbeddedFonts::montserratMedium(),
                                            EmbeddedFonts::montserratRegular(),
                                            EmbeddedFonts::montserratLight(),
                                            EmbeddedFonts::tunerDigital() };
        return fonts[static_cast<int> (face)];
    }

    template <typename Table>
    void expectFonts (const std::vector<FontRow<Table>>& rows)
    {
        const auto table = Table::getInstance();

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            // The unary star binds tighter than the member-pointer operator, so the holder is
            // dereferenced first and the member is then picked from the table.
            const auto& font = *table.*row.member;
            const auto& reference = referenceFont (row.face);

            EXPECT_EQ (entryIndex (*table, row.member), row.entry);
            // Every variant has the same height; those who draw with it set their own size from
            // there.
            EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
            // Two empty names would compare equal below, so an empty one is ruled out first.
            EXPECT_TRUE (font.getTypefaceName().isNotEmpty());
            EXPECT_EQ (font.getTypefaceName(), reference.getTypefaceName());
            EXPECT_EQ (font.getTypefaceStyle(), reference.getTypefaceStyle());
            // If the embedded data failed to load, table and reference could both end up as the
            // default font and pass the comparisons above.
            EXPECT_NE (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName()) << "not the fallback";
            EXPECT_EQ (font.isUnderlined(), row.underlined);
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), row.kerning);
        }
    }

    TEST (ThemeTables, EmbeddedFacesAreDistinct)
    {
        // Otherwise the style checks below could not tell one file from another.
        juce::StringArray seen;

        for (auto face : { Face::bold, Face::medium, Face::regular, Face::light, Face::tuner })
        {
            const auto& font = referenceFont (face);
            EXPECT_TRUE (font.getTypefaceName().isNotEmpty());
            // Family and style are joined because weights of one family can share the family name
            // and differ only in style.
            seen.addIfNotAlreadyThere (font.getTypefaceName() + "/" + font.getTypefaceStyle());
        }

        EXPECT_EQ (seen.size(), 5) << seen.joinIntoString (", ");
    }

    TEST (ThemeTables, HVFontsEntries)
    {
        // light and lightAlt describe the same font, so only their places, 3 and 5, tell these two
        // rows apart.
        expectFonts<HVFonts> ({
            { &HVFonts::bold, "bold", 0, Face::bold, false, 0.0f },
            { &HVFonts::medium, "medium", 1, Face::medium, false, 0.0f },
            { &HVFonts::regular, "regular", 2, Face::regular, false, 0.0f },
            { &HVFonts::light, "light", 3, Face::light, false, 0.0f },
            { &HVFonts::lightUnderlined, "lightUnderlined", 4, Face::light, true, 0.0f },
            { &HVFonts::lightAlt, "lightAlt", 5, Face::light, false, 0.0f },
        });
    }

    TEST (ThemeTables, FontsEntries)
    {
        // The kerned variants come in groups of three (bold, regular, light) starting at 6, 9 and
        // 12. The number in the name is the factor in hundredths: 40 is 0.4, 10 is 0.1 and 05 is
        // 0.05.
        expectFonts<Fonts> ({
            { &Fonts::bold, "bold", 0, Face::bold, false, 0.0f },
            { &Fonts::medium, "medium", 1, Face::medium, false, 0.0f },
            { &Fonts::regular, "regular", 2, Face::regular, false, 0.0f },
            { &Fonts::light, "light", 3, Face::light, false, 0.0f },
            { &Fonts::tunerDigital, "tunerDigital", 4, Face::tuner, false, 0.0f },
            { &Fonts::lightUnderlined, "lightUnderlined", 5, Face::light, true, 0.0f },
            { &Fonts::boldKerning40, "boldKerning40", 6, Face::bold, false, 0.4f },
            { &Fonts::regularKerning40, "regularKerning40", 7, Face::regular, false, 0.4f },
            { &Fonts::lightKerning40, "lightKerning40", 8, Face::light, false, 0.4f },
            { &Fonts::boldKerning10, "boldKerning10", 9, Face::bold, false, 0.1f },
            { &Fonts::regularKerning10, "regularKerning10", 10, Face::regular, false, 0.1f },
            { &Fonts::lightKerning10, "lightKerning10", 11, Face::light, false, 0.1f },
            { &Fonts::boldKerning05, "boldKerning05", 12, Face::bold, false, 0.05f },
            { &Fonts::regularKerning05, "regularKerning05", 13, Face::regular, false, 0.05f },
            { &Fonts::lightKerning05, "lightKerning05", 14, Face::light, false, 0.05f },
        });
    }

    TEST (ThemeTables, PopupFontsEntries)
    {
        // Here light comes before medium, the reverse of the order in the other two font tables.
        expectFonts<PopupFonts> ({
            { &PopupFonts::light, "light", 0, Face::light, false, 0.0f },
            { &PopupFonts::medium, "medium", 1, Face::medium, false, 0.0f },
        });
    }

    TEST (ThemeTables, EachFontTableParsesItsOwnTypefaces)
    {
        // Both tables are held to the end of the test, so the typefaces compared exist at the same
        // time and no address can be reused between them.
        const auto fonts = Fonts::getInstance();
        const auto hvFonts = HVFonts::getInstance();

        // Within a table a file is parsed once and its variants share the typeface...
        EXPECT_EQ (fonts->bold.getTypefacePtr(), fonts->boldKerning40.getTypefacePtr());
        // Underlining and kerning belong to the juce::Font and not to its typeface, so variants
        // can differ in them and still share one.
        EXPECT_EQ (fonts->light.getTypefacePtr(), fonts->lightUnderlined.getTypefacePtr());
        EXPECT_EQ (hvFonts->light.getTypefacePtr(), hvFonts->lightAlt.getTypefacePtr());

        // ...but tables never share one.
        EXPECT_NE (fonts->bold.getTypefacePtr(), hvFonts->bold.getTypefacePtr());
    }

    TEST (ThemeTables, UnreadableFontDataFallsBackWithOneLogLine)
    {
        // The capture has to exist before the font is loaded, or the message would be missed.
        testing_support::ScopedLogCapture log;
        const char garbage[] = "this is not a font file";

        const auto font = EmbeddedFonts::fromData (garbage, (int)sizeof (garbage), "broken_ttf");

        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
        // A failed check must end the test here, because the next line reads the first log entry.
        ASSERT_EQ (log.lines().size(), 1);
        EXPECT_TRUE (log.lines()[0].contains ("broken_ttf")) << log.lines()[0];
    }

    //==============================================================================
    TEST (ThemeTables, HoldersShareOneTableAndTheNextAfterTheLastIsNewWithTheSameValues)
    {
        auto first = TonedialColors::getInstance();
        auto second = TonedialColors::getInstance();
        ASSERT_EQ (first.get(), second.get());

        // Copied by value, since the table itself is gone once both holders are released.
        const TonedialColors before = *first;
        // A weak pointer watches the table without counting as a holder.
        std::weak_ptr<TonedialColors> old = first;
        first.reset();
        second.reset();
        ASSERT_TRUE (old.expired()) << "deleted with its last holder";

        const auto rebuilt = TonedialColors::getInstance();
        ASSERT_NE (rebuilt, nullptr);
        // Comparing raw bytes covers all 78 entries at once. It works because the table holds
        // nothing but colours, with no padding or pointers that could differ between instances.
        EXPECT_EQ (std::memcmp (&before, rebuilt.get(), sizeof (TonedialColors)), 0);
    }

    TEST (ThemeTables, RebuiltFontTableHasNewTypefaces)
    {
        auto fonts = Fonts::getInstance();
        // Holding the old typeface keeps its address occupied after its table is deleted.
        // Otherwise the new typeface might be allocated at the same address and look like a cached
        // one.
        const juce::Typeface::Ptr oldBold = fonts->bold.getTypefacePtr();
        const auto oldName = fonts->bold.getTypefaceName();
        std::weak_ptr<Fonts> old = fonts;
        fonts.reset();
        ASSERT_TRUE (old.expired());

        const auto rebuilt = Fonts::getInstance();
        EXPECT_NE (rebuilt->bold.getTypefacePtr(), oldBold) << "typefaces are not cached across rebuilds";
        EXPECT_EQ (rebuilt->bold.getTypefaceName(), oldName);
        EXPECT_FLOAT_EQ (rebuilt->boldKerning40.getExtraKerningFactor(), 0.4f);
    }

    TEST (ThemeTables, ThreadsAskingAtOnceShareOneFontTable)
    {
        constexpr int numThreads = 4;
        // The results stay here until every thread has finished, so the table cannot lose its last
        // holder and be built again between two requests.
        std::vector<std::shared_ptr<Fonts>> got (numThreads);
        std::atomic<bool> go { false };
        std::vector<std::thread> threads;

        for (int t = 0; t < numThreads; ++t)
            threads.emplace_back (
                [&, t]
                {
                    while (!go)
                        std::this_thread::yield();

                    // Each thread writes only its own slot, so the vector needs no lock.
                    got[(size_t)t] = Fonts::getInstance();
                });

        // Opened only after all threads exist, so that their requests overlap as far as possible
        // instead of following one another.
        go = true;

        for (auto& thread : threads)
            thread.join();

        for (const auto& fonts : got)
        {
            // Stops the test on a null result, which the kerning check after the loop would
            // otherwise dereference.
            ASSERT_NE (fonts, nullptr);
            EXPECT_EQ (fonts.get(), got.front().get());
        }

        EXPECT_FLOAT_EQ (got.front()->lightKerning05.getExtraKerningFactor(), 0.05f);
    }
} // namespace
