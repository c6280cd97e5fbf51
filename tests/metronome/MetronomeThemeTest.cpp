// The metronome theme: one shared copy of each table while anybody holds it, the two embedded
// fonts, and the picture loader's names, aliases and cache.
#include "metronome/MetronomeFonts.h"
#include "metronome/MetronomeImages.h"
#include "resources/BinaryData.h"
#include "theme/MetronomeColors.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;

TEST (MetronomeTheme, TablesAreSharedWhileHeldAndRebuiltAfterTheLastHolderGoes)
{
    // Both pointers are kept, because the later part of the test depends on knowing every owner of
    // this table.
    auto first = MetronomeColors::getInstance();
    auto second = MetronomeColors::getInstance();
    EXPECT_EQ (first.get(), second.get());

    const auto fonts = MetronomeFonts::getInstance();
    // The second pointer is a temporary, so the comparison relies on fonts keeping the table
    // alive.
    EXPECT_EQ (fonts.get(), MetronomeFonts::getInstance().get());

    // A weak pointer watches the table without owning it; a third strong one would keep the table
    // from ever expiring.
    const std::weak_ptr<MetronomeColors> old = first;
    first.reset();
    second.reset();
    EXPECT_TRUE (old.expired()) << "the holder must own nothing";

    // With the old table gone this call must build a new one, and the two colours show that it was
    // filled in.
    const auto third = MetronomeColors::getInstance();
    EXPECT_EQ (third->popupOutline, juce::Colour (0xFF5E5E5E));
    EXPECT_EQ (third->plusMinusDisabled, juce::Colour (0xFF6E6E6E));
}

TEST (MetronomeTheme, FontsComeFromTheEmbeddedFiles)
{
    const auto fonts = MetronomeFonts::getInstance();
    // The names are read from the loaded typeface itself, so a substituted font would show up
    // here.
    EXPECT_EQ (fonts->musicFont.getTypefacePtr()->getName(), "Noto Music");
    EXPECT_EQ (fonts->textFont.getTypefacePtr()->getName(), "Montserrat");
    EXPECT_EQ (fonts->textFont.getTypefacePtr()->getStyle(), "Regular");
}

TEST (MetronomeTheme, PicturesByNameWithTheLeftBeatShowingTheHoverPicture)
{
    struct Case
    {
        const char* name;
        const char* data;
        int size;
    };
    // Hover and left beat expect the same embedded picture, while the right beat has one of its
    // own.
    const Case cases[] = {
        { "metronome", BinaryData::metronome_button_off_png, BinaryData::metronome_button_off_pngSize },
        { "metronome_hover", BinaryData::metronome_button_on_png, BinaryData::metronome_button_on_pngSize },
        { "metronome_active_right",
          BinaryData::metronome_active_right_png,
          BinaryData::metronome_active_right_pngSize },
        { "metronome_active_left", BinaryData::metronome_button_on_png, BinaryData::metronome_button_on_pngSize },
        { "FaderHandle", BinaryData::FaderHandle_metronome_png, BinaryData::FaderHandle_metronome_pngSize },
        { "FaderHoverHandle",
          BinaryData::FaderHandle_metronome_hover_png,
          BinaryData::FaderHandle_metronome_hover_pngSize },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = getMetronomeImage (c.name);
        ASSERT_TRUE (image.isValid());
        // Decodes the embedded bytes without going through the loader. The two images then hold
        // separate pixels, so they are compared pixel by pixel and not with ==.
        const auto expected = juce::ImageFileFormat::loadFrom (c.data, (size_t)c.size);
        EXPECT_EQ (testing_support::pixelMismatches (image, expected), 0);
    }

    // Distinct pictures where the names differ, so the aliases above mean something.
    EXPECT_GT (
        testing_support::pixelMismatches (getMetronomeImage ("metronome"), getMetronomeImage ("metronome_hover")), 0);
    EXPECT_GT (
        testing_support::pixelMismatches (getMetronomeImage ("FaderHandle"), getMetronomeImage ("FaderHoverHandle")),
        0);
}

TEST (MetronomeTheme, RepeatedRequestsAreServedFromTheCacheAndUnknownNamesStayNull)
{
    const auto first = getMetronomeImage ("FaderHandle");
    const auto again = getMetronomeImage ("FaderHandle");
    // Comparing two juce images with == asks whether they share the same pixel data, so an equal
    // picture decoded a second time would fail.
    EXPECT_EQ (first, again) << "the second request must share the decoded pixels";
    // The cache is shared by the whole process, and the suffix in the key keeps these entries
    // apart from others stored under the bare name.
    EXPECT_EQ (juce::ImageCache::getFromHashCode (juce::String ("FaderHandle@hv_metronome_assets").hashCode64()),
               first);

    // Near misses: the wrong case, a trailing space and a name cut off before its left or right
    // ending must not match.
    for (const auto* name : { "", "faderhandle", "FaderHandle ", "metronome_active" })
    {
        SCOPED_TRACE (name);
        // Asked twice so that a failed first request cannot leave something behind that the second
        // would return.
        EXPECT_TRUE (getMetronomeImage (name).isNull());
        EXPECT_TRUE (getMetronomeImage (name).isNull());
    }
}
