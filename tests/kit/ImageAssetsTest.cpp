// Asset lookups through the image cache, and the bitmap and SVG components that draw them.
#include "kit/FloatPrecisionImage.h"
#include "kit/SVGImage.h"
#include "kit/TonedialAssets.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    // Asks the cache by the hash of the full key, without loading anything, so an invalid image
    // means that no picture is held under that key. The keys passed in must match the lookups' own
    // format, a name followed by "@" and the asset family.
    juce::Image cached (const juce::String& cacheKey)
    {
        return juce::ImageCache::getFromHashCode (cacheKey.hashCode64());
    }

    // The scale of 1 makes one image pixel equal one component pixel, so the tests can use
    // component coordinates for their probes.
    juce::Image snapshot (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    // The image is created without being cleared, so the fill that follows has to cover its whole
    // area.
    juce::Image solid (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, false);
        image.clear (image.getBounds(), colour);
        return image;
    }

    // Counts pixels with any alpha above zero, including half-covered edge pixels. A result of 0
    // therefore means that nothing at all was drawn.
    int opaquePixels (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    }

    // A lookup key and the size in pixels of its decoded picture. The size is what the test
    // compares, not the content, so replacing a picture with one of another size means updating
    // its row.
    struct KeyCase
    {
        const char* key;
        int width;
        int height;
    };

    // Every key the product's lookup knows, with the picture it must give.
    const KeyCase tonedialKeys[] = {
        { "Background", 2430, 1733 },
        { "BypassButtonOn", 328, 436 },
        { "BypassButtonOff", 328, 436 },
        { "ChannelSwitchOn", 120, 150 },
        { "ChannelSwitchOff", 120, 150 },
        { "SettingsUp", 132, 123 },
        { "MainMenu", 96, 96 },
        { "SettingsHover", 132, 123 },
        { "FaderHandle", 128, 128 },
        { "FaderHoverHandle", 128, 128 },
        { "SettingsLogo", 368, 400 },
        { "CAB_1", 132, 123 },
        { "CAB_1_hover", 132, 123 },
        { "CAB_2", 132, 123 },
        { "CAB_2_hover", 132, 123 },
        { "CAB_off", 132, 123 },
        { "CAB_off_hover", 132, 123 },
        { "CAB_IR", 132, 123 },
        { "CAB_IR_hover", 132, 123 },
        { "PedalLampOn", 180, 180 },
        { "PedalLampOff", 180, 180 },
        { "Pedal2LampOn", 180, 178 },
        { "Pedal2LampOff", 180, 178 },
        { "info", 96, 96 },
        { "background_LED_On", 2430, 447 },
        { "background_LED_Mid", 2430, 447 },
        { "Switch1_Down", 392, 423 },
        { "Switch1_Up", 392, 423 },
        { "Switch2_Down", 403, 389 },
        { "Switch2_Up", 403, 389 },
    };
} // namespace

TEST (TonedialAssets, EveryKnownKeyGivesItsPicture)
{
    for (const auto& c : tonedialKeys)
    {
        SCOPED_TRACE (c.key);
        const auto image = getTonedialAsset (c.key);
        // A failed ASSERT leaves the whole test, so the keys after the first missing one are not
        // checked in that run; the trace names the key that stopped it.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
    }

    // These three keys are served by the second asset family too. "Background" is not, as the test
    // for unknown keys shows.
    for (const auto* key : { "SettingsLogo", "MainMenu", "info" })
        EXPECT_TRUE (getHVCoreAsset (key).isValid()) << key;
}

TEST (TonedialAssets, OneDecodedImagePerKey)
{
    const auto first = getTonedialAsset ("Background");
    const auto second = getTonedialAsset ("Background");
    ASSERT_TRUE (first.isValid());
    // Image objects are handles to shared pixel data, so comparing the handles would say little.
    // The address of the first pixel shows whether both lookups ended at the same buffer. Both
    // images stay alive here, so the cache cannot drop the first one in between.
    const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (second, juce::Image::BitmapData::readOnly);
    EXPECT_EQ (a.data, b.data) << "the second lookup decoded again";

    // Mid and On are one resource: the same picture, though cached under two keys.
    const auto on = getTonedialAsset ("background_LED_On");
    const auto mid = getTonedialAsset ("background_LED_Mid");
    ASSERT_TRUE (mid.isValid());
    // Three probes spread from the top left to the bottom right of the 2430 × 447 picture stand in
    // for a full comparison.
    for (const auto p : { juce::Point<int> (10, 10), juce::Point<int> (1200, 200), juce::Point<int> (2400, 440) })
        EXPECT_EQ (on.getPixelAt (p.x, p.y), mid.getPixelAt (p.x, p.y));
}

TEST (TonedialAssets, UnknownKeysGiveNullAndStayOutOfTheCache)
{
    // Keys match exactly: a lower-case first letter or a trailing space is enough to miss. The
    // last entry has the form of a resource name, which is not accepted as a key either.
    for (const char* key : { "popup_background", "background", "Background ", "", "DialWithRef0000_png" })
    {
        SCOPED_TRACE (key);
        EXPECT_FALSE (getTonedialAsset (key).isValid());
        // A miss must not leave a picture behind under the key that a successful lookup would have
        // used.
        EXPECT_FALSE (cached (juce::String (key) + "@tonedial_assets").isValid());
    }
    // A null key is a valid argument and gives a null image, as an unknown one does.
    EXPECT_FALSE (getTonedialAsset (nullptr).isValid());
    EXPECT_FALSE (getHVCoreAsset ("Background").isValid());
    EXPECT_FALSE (getTonedialAssetByResourceName ("no_such_png").isValid());
    EXPECT_FALSE (cached ("no_such_png@tonedial_assets").isValid());
}

TEST (TonedialAssets, CacheEntriesFollowTheLookupsRules)
{
    // The same resource through the two families keeps two entries.
    const auto product = getTonedialAsset ("SettingsLogo");
    const auto maker = getHVCoreAsset ("SettingsLogo");
    EXPECT_TRUE (cached ("SettingsLogo@tonedial_assets").isValid());
    EXPECT_TRUE (cached ("SettingsLogo@halvane_hvcore_assets").isValid());
    const juce::Image::BitmapData a (product, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (maker, juce::Image::BitmapData::readOnly);
    // Different buffers show that each family decoded its own copy: the family is part of the
    // cache key, so one never finds the other's entry.
    EXPECT_NE (a.data, b.data);

    // Looked up by resource name: cached under the resource, and under the key except for the pedal lamp.
    const auto cab = getTonedialAsset ("CAB_1");
    // The key "CAB_1" leads to the resource "CAB_1_menu_png", and one lookup leaves an entry under
    // each name. Holding the image in a local keeps JUCE's cache from releasing it as unused
    // before the checks run.
    EXPECT_TRUE (cached ("CAB_1_menu_png@tonedial_assets").isValid());
    EXPECT_TRUE (cached ("CAB_1@tonedial_assets").isValid());

    const auto lamp = getTonedialAsset ("PedalLampOn");
    EXPECT_TRUE (lamp.isValid());
    EXPECT_TRUE (cached ("PedalLampOn_png@tonedial_assets").isValid());
    // The lamp is found again through its resource name alone. Adding an entry under the key, as
    // for the cab, would break this expectation.
    EXPECT_FALSE (cached ("PedalLampOn@tonedial_assets").isValid());
}

TEST (FloatPrecisionImage, DrawsTheSourceFittedToTheTopOfItsRectangle)
{
    const auto red = juce::Colours::red;
    FloatPrecisionImage image (solid (400, 100, red));
    image.setFloatBounds ({ 10.5f, 10.5f, 200.0f, 100.0f });
    // The area spans 10.5 to 210.5 across and 10.5 to 110.5 down, which rounds outwards to 10..211
    // and 10..111, hence 201 × 101 with the drawing starting half a pixel in.
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (10, 10, 201, 101));

    // 400 × 100 fitted into 200 × 100 is 200 × 50, at (0.5, 0.5), touching the top.
    const auto shot = snapshot (image);
    EXPECT_EQ (shot.getPixelAt (1, 1), red);
    // The picture covers x from 0.5 to 200.5 and y from 0.5 to 50.5, so column 199 and row 49 are
    // the last ones fully covered. Row 50 is half covered and is left out; row 51 is the first
    // empty one. Centring the picture vertically would leave (1, 1) empty, and stretching it would
    // fill (100, 90).
    EXPECT_EQ (shot.getPixelAt (199, 49), red);
    EXPECT_EQ (shot.getPixelAt (100, 51).getAlpha(), 0);
    EXPECT_EQ (shot.getPixelAt (100, 90).getAlpha(), 0);
    EXPECT_GT (shot.getPixelAt (0, 20).getAlpha(), 0);
    EXPECT_LT (shot.getPixelAt (0, 20).getAlpha(), 255) << "the left edge lies half a pixel in";
}

// Two switches decide what is drawn: the source stays in use until it is turned off and the copies
// are also marked ready. The steps below change one condition at a time, so their order matters.
TEST (FloatPrecisionImage, DrawsTheCopyOneToOneOnceReadyOrNothing)
{
    FloatPrecisionImage image (solid (400, 100, juce::Colours::red));
    image.setFloatBounds ({ 10.5f, 10.5f, 200.0f, 100.0f });
    image.setUseSourceImages (false);

    // Not ready yet: still the source.
    EXPECT_EQ (snapshot (image).getPixelAt (100, 20), juce::Colours::red);

    image.setResampledImagesReady (true);
    // Once both switches are set there is no falling back to the source: an empty list of copies
    // draws nothing.
    EXPECT_EQ (opaquePixels (snapshot (image)), 0) << "no copy exists";

    image.getResampledImages().add (new juce::Image (solid (30, 20, juce::Colours::blue)));
    const auto shot = snapshot (image);
    // The 30 × 20 copy starts exactly at pixel (0, 0), without the half-pixel offset, and keeps
    // its own size instead of being fitted to the rectangle. So (29, 19) is its last pixel, and
    // column 30 and row 20 are already empty.
    EXPECT_EQ (shot.getPixelAt (0, 0), juce::Colours::blue);
    EXPECT_EQ (shot.getPixelAt (29, 19), juce::Colours::blue);
    EXPECT_EQ (shot.getPixelAt (30, 5).getAlpha(), 0);
    EXPECT_EQ (shot.getPixelAt (5, 20).getAlpha(), 0);

    image.setUseSourceImages (true);
    // Turning the source back on wins even though the copies are still marked ready and one
    // exists.
    EXPECT_EQ (snapshot (image).getPixelAt (100, 20), juce::Colours::red);
}

TEST (SVGImage, DrawsAKnownDrawingAndNothingForAnUnknownName)
{
    SVGImage known ("cab", "CAB_1_svg");
    SVGImage unknown ("missing", "CAB_9_svg");
    SVGImage empty ("empty", "ReferenceImage_jpg");
    EXPECT_NE (known.drawable, nullptr);
    EXPECT_EQ (unknown.drawable, nullptr);
    // A name that yields no drawing leaves the pointer null, so painting has to cope with null;
    // the snapshots below exercise that.
    EXPECT_EQ (empty.drawable, nullptr);

    for (auto* svg : { &known, &unknown, &empty })
        svg->setFloatBounds ({ 0.25f, 0.5f, 107.6f, 100.0f });
    // The snapshot is 108 × 101, about 10,900 pixels, so 500 is a loose floor that shows something
    // was drawn without tying the test to the exact shape.
    EXPECT_GT (opaquePixels (snapshot (known)), 500);
    EXPECT_EQ (opaquePixels (snapshot (unknown)), 0);
    EXPECT_EQ (opaquePixels (snapshot (empty)), 0);
}
