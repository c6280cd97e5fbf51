// The icons as JUCE draws them: ink inside the drawing's own area on a transparent ground, hover
// forms brighter than plain ones, "on" forms in the accent colours.
#include "resources/BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    // Every SVG is rendered this tall whatever its viewBox says, so limits given as pixel counts,
    // such as the 20 warm pixels further down, hold for this scale. Bitmaps are decoded at their
    // own size and ignore it.
    constexpr int renderHeight = 160;
    // Ink that strays past the viewBox needs somewhere to land. Without this border the edge of
    // the image would clip it and the outside count would be zero for a drawing that overflows.
    constexpr int margin = 40;

    // A null drawable marks a failed load, so callers test it before they use the viewBox. The
    // viewBox is kept as written in the file, apart from the bounds that JUCE works out for the
    // drawable.
    struct Svg
    {
        std::unique_ptr<juce::Drawable> drawable;
        juce::Rectangle<float> viewBox;
    };

    Svg loadSvg (const char* resource)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (resource, size);
        // A missing resource, unreadable XML and a viewBox without four parts all end in the same
        // empty Svg, which leaves the failure for the calling test to report.
        if (data == nullptr)
            return {};
        auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
        if (xml == nullptr)
            return {};
        // Each separator character ends a token, so "0 0 75 75" gives four tokens, while "0, 0,
        // 75, 75" gives seven, with empty ones between, and is rejected. A missing attribute gives
        // none.
        const auto box = juce::StringArray::fromTokens (xml->getStringAttribute ("viewBox"), " ,", "");
        if (box.size() != 4)
            return {};
        return { juce::Drawable::createFromSVG (*xml),
                 { box[0].getFloatValue(), box[1].getFloatValue(), box[2].getFloatValue(), box[3].getFloatValue() } };
    }

    /** The drawing stretched into a renderHeight-tall area, with an empty margin all round. */
    juce::Image renderWithMargin (const Svg& svg)
    {
        // The width follows the viewBox's proportions: 93 x 100 gives 148.8, rounded to 149, and
        // so an image of 229 x 240 with the margins. The viewBox height must be above zero.
        const int w = juce::roundToInt (renderHeight * svg.viewBox.getWidth() / svg.viewBox.getHeight());
        // The last argument clears the image to transparent, which the alpha checks rely on.
        juce::Image image (juce::Image::ARGB, w + 2 * margin, renderHeight + 2 * margin, true);
        juce::Graphics g (image);
        // drawWithin maps the drawable's own bounds onto the rectangle, not svg.viewBox, so the
        // margin shows overflow correctly just when the two agree. Stretching takes up the
        // rounding of w; a fit that kept proportions could leave a sliver at one side.
        svg.drawable->drawWithin (g,
                                  juce::Rectangle<float> ((float)margin, (float)margin, (float)w, (float)renderHeight),
                                  juce::RectanglePlacement::stretchToFit,
                                  1.0f);
        return image;
    }

    juce::Image decodePng (const char* resource)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (resource, size);
        // A missing resource and undecodable bytes both end in an invalid image, which callers
        // catch with isValid().
        return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, (size_t)size);
    }

    juce::Image picture (const char* resource)
    {
        // The suffix picks the decoder, and a name without "_png" is taken for an SVG. An SVG
        // comes back with the margin and a PNG without it, so two pictures compared for size must
        // be of the same kind.
        if (juce::String (resource).endsWith ("_png"))
            return decodePng (resource);
        const auto svg = loadSvg (resource);
        return svg.drawable == nullptr ? juce::Image() : renderWithMargin (svg);
    }

    /** Mean luminance (0..255) of the pixels at least half opaque. */
    double meanOpaqueLuminance (const juce::Image& image)
    {
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Leaving out the faint pixels keeps the empty ground, the margin and soft edges
                // from pulling the mean down.
                if (c.getAlpha() < 128)
                    continue;
                // The weights add up to 1, so white scores 255, while pure red scores only about
                // 54. A mostly red picture therefore needs a lower limit than a grey one.
                sum += 0.2126 * c.getRed() + 0.7152 * c.getGreen() + 0.0722 * c.getBlue();
                ++count;
            }
        // A picture with no such pixels scores 0 instead of dividing by zero, and then fails a
        // minimum.
        return count == 0 ? 0.0 : sum / count;
    }

    /** Opaque pixels whose red stands clearly above their blue: amber or red, not grey. */
    int warmPixels (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // A grey has equal channels and a difference of 0, whereas an amber of 255, 176, 0
                // gives 255. A slight tint such as 200, 130, 130 gives 70 and is not counted.
                if (c.getAlpha() >= 128 && c.getRed() - c.getBlue() > 80)
                    ++count;
            }
        return count;
    }

    // These must match the resource names exactly, and the order of "hover" and "menu" varies
    // between them. An SVG left out of this list is not checked for overflow or visibility.
    const char* const svgIcons[] = { "CAB_1_svg",
                                     "CAB_1_hover_svg",
                                     "CAB_2_svg",
                                     "CAB_2_hover_svg",
                                     "CAB_off_svg",
                                     "CAB_off_hover_svg",
                                     "CAB_IR_svg",
                                     "CAB_IR_hover_svg",
                                     "CAB_1_menu_svg",
                                     "CAB_1_hover_menu_svg",
                                     "CAB_2_menu_svg",
                                     "CAB_2_hover_menu_svg",
                                     "CAB_off_menu_svg",
                                     "CAB_off_menu_hover_svg",
                                     "CAB_IR_menu_svg",
                                     "CAB_IR_menu_hover_svg",
                                     "Zelta_technology_logo_svg",
                                     "SettingsOff_svg",
                                     "SettingsHover_svg",
                                     "rec_svg",
                                     "rec_hover_svg",
                                     "rec_circle_svg",
                                     "tuner_button_off_svg",
                                     "tuner_button_on_svg",
                                     "folder_svg",
                                     "folder_hover_svg",
                                     "metronome_button_off_svg",
                                     "metronome_button_on_svg",
                                     "metronome_active_right_svg" };

    struct HoverPair
    {
        const char* plain;
        const char* hover;
    };

    // Both names of a pair must be of one kind, since their canvases are compared. For the tuner
    // and metronome buttons the "on" picture stands as the brighter form.
    const HoverPair hoverPairs[] = {
        { "CAB_1_svg", "CAB_1_hover_svg" },
        { "CAB_2_svg", "CAB_2_hover_svg" },
        { "CAB_off_svg", "CAB_off_hover_svg" },
        { "CAB_IR_svg", "CAB_IR_hover_svg" },
        { "CAB_1_menu_svg", "CAB_1_hover_menu_svg" },
        { "CAB_2_menu_svg", "CAB_2_hover_menu_svg" },
        { "CAB_off_menu_svg", "CAB_off_menu_hover_svg" },
        { "CAB_IR_menu_svg", "CAB_IR_menu_hover_svg" },
        { "SettingsOff_svg", "SettingsHover_svg" },
        { "rec_svg", "rec_hover_svg" },
        { "folder_svg", "folder_hover_svg" },
        { "tuner_button_off_svg", "tuner_button_on_svg" },
        { "metronome_button_off_svg", "metronome_button_on_svg" },
        { "CAB_1_menu_png", "CAB_1_menu_hover_png" },
        { "CAB_2_menu_png", "CAB_2_menu_hover_png" },
        { "CAB_off_menu_png", "CAB_off_menu_hover_png" },
        { "CAB_IR_menu_png", "CAB_IR_menu_hover_png" },
        { "SettingsOff_png", "SettingsHover_png" },
    };
} // namespace

TEST (IconArt, EverySvgDrawsVisiblyAndOnlyInsideItsViewBox)
{
    // Declared first so that it is destroyed last, after the drawables and images that need JUCE
    // running.
    juce::ScopedJuceInitialiser_GUI gui;
    for (const char* name : svgIcons)
    {
        SCOPED_TRACE (name);
        const auto svg = loadSvg (name);
        // A failed ASSERT leaves the whole test, so the icons after a missing one go unchecked,
        // while a failed EXPECT lets the loop go on.
        ASSERT_NE (svg.drawable, nullptr);
        EXPECT_EQ (svg.drawable->getDrawableBounds(), svg.viewBox) << "the drawing's area is its viewBox";

        const auto image = renderWithMargin (svg);
        // Takes the margin off again: a 229 x 240 image leaves 149 x 160 starting at (40, 40), the
        // area the drawing was stretched into.
        const auto inner = image.getBounds().reduced (margin);
        int inside = 0, outside = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const int alpha = image.getPixelAt (x, y).getAlpha();
                // The limits differ on purpose. Inside, a pixel must be about a quarter opaque to
                // count as visible; outside, an alpha of 3 already counts as a spill.
                if (inner.contains (x, y))
                    inside += alpha > 64 ? 1 : 0;
                else
                    outside += alpha > 2 ? 1 : 0;
            }
        // For a square icon the area is 160 x 160, so more than 512 pixels must show.
        EXPECT_GT (inside, inner.getWidth() * inner.getHeight() / 50) << "too little shows";
        EXPECT_EQ (outside, 0) << "ink leaves the viewBox and would be cut off";

        // transparent ground: the corners of the drawing's own area stay empty
        for (auto corner : { inner.getTopLeft(),
                             inner.getTopRight() - juce::Point<int> (1, 0),
                             inner.getBottomLeft() - juce::Point<int> (0, 1),
                             inner.getBottomRight() - juce::Point<int> (1, 1) })
            EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0);
    }
}

TEST (IconArt, HoverFormsAreBrighterThanPlainOnes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (const auto& pair : hoverPairs)
    {
        SCOPED_TRACE (pair.hover);
        const auto plain = picture (pair.plain);
        const auto hover = picture (pair.hover);
        ASSERT_TRUE (plain.isValid());
        ASSERT_TRUE (hover.isValid());
        EXPECT_EQ (plain.getBounds(), hover.getBounds()) << "one control, one canvas";
        // The hover form must lead by more than 10 of 255 levels, so a difference too small to
        // notice does not pass.
        EXPECT_GT (meanOpaqueLuminance (hover), meanOpaqueLuminance (plain) + 10.0);
    }
}

TEST (IconArt, OnFormsCarryTheAccentAndPlainFormsStayNeutral)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Case
    {
        const char* name;
        bool warm;
    };
    const Case cases[] = {
        { "tuner_button_off_svg", false },
        { "tuner_button_on_svg", true },
        { "tuner_button_off_png", false },
        { "tuner_button_on_png", true },
        { "metronome_button_off_svg", false },
        { "metronome_button_on_svg", true },
        { "metronome_active_right_svg", true },
        { "rec_circle_svg", true },
        { "CAB_1_svg", false },
        { "SettingsHover_svg", false },
        { "Delete_button_51x51_png", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = picture (c.name);
        ASSERT_TRUE (image.isValid());
        // The two sides are not symmetrical: an accent form needs more than 20 warm pixels, but a
        // single one fails a neutral form.
        if (c.warm)
            EXPECT_GT (warmPixels (image), 20);
        else
            EXPECT_EQ (warmPixels (image), 0);
    }
}

TEST (IconArt, BitmapIconsSitOnATransparentGround)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Case
    {
        const char* name;
        double minLuminance; // of the opaque pixels: what reads on the dark panels
    };
    const Case cases[] = {
        { "CAB_1_menu_png", 100 },    { "CAB_IR_menu_hover_png", 100 },  { "SettingsOff_png", 100 },
        { "SettingsHover_png", 100 }, { "Settings_Logo_png", 100 },      { "MainMenu_Icon_png", 100 },
        { "info_png", 100 },          { "Delete_button_51x51_png", 60 }, // a red lamp with a light cross
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = decodePng (c.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_TRUE (image.hasAlphaChannel());
        // These are the last valid coordinates, so an image 51 pixels wide has r = 50.
        const int r = image.getWidth() - 1, b = image.getHeight() - 1;
        for (auto corner : { juce::Point<int> (0, 0), { r, 0 }, { 0, b }, { r, b } })
            EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0);
        EXPECT_GT (meanOpaqueLuminance (image), c.minLuminance);
    }
}

TEST (IconArt, MetronomeIconIsNeverEnlargedAboveItsDrawing)
{
    // The metronome button draws its pictures centred and only ever scaled down, so their viewBox
    // must be at least as tall as the button can get (0.04763 of an editor up to 4320 pixels high).
    juce::ScopedJuceInitialiser_GUI gui;
    for (const char* name : { "metronome_button_off_svg", "metronome_button_on_svg", "metronome_active_right_svg" })
    {
        SCOPED_TRACE (name);
        const auto svg = loadSvg (name);
        ASSERT_NE (svg.drawable, nullptr);
        // The limit comes to about 205.8, with one viewBox unit taken as one pixel. A drawing 200
        // units tall would fail and one of 206 would pass.
        EXPECT_GE (svg.viewBox.getHeight(), 0.04763f * 4320.0f);
    }
}
