// The metronome's pictures: drawings the SVG parser reads whole, switched-on and hover forms that
// change the look but not the place, and thumb and toolbar pictures that keep one canvas.
#include "MetronomeDrawings.h"
#include "resources/BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace
{
    constexpr int renderSize = 150; // two pixels per unit of the 75 × 75 drawings

    // A reference to the list that addMetronomeArt also reads, so a drawing added there is checked
    // here without a second list to keep in step.
    const auto& buttonDrawings = art::metronomeButtonDrawings;

    // Returns a copy of the bytes, or an empty block for an unknown name. The failure then shows
    // up later, as XML that does not parse or an image that is not valid.
    juce::MemoryBlock resourceBytes (const char* name)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (name, size);
        return data != nullptr ? juce::MemoryBlock (data, (size_t)size) : juce::MemoryBlock();
    }

    /** The drawing as the picture buttons draw it: parsed from the bytes, fitted into a square. */
    juce::Image renderDrawing (const char* name)
    {
        const auto bytes = resourceBytes (name);
        juce::Image image (juce::Image::ARGB, renderSize, renderSize, true);
        // Bytes that give no drawable leave the image fully transparent and raise no failure here.
        // Callers have to check alpha or coverage to notice it.
        if (auto drawable = juce::Drawable::createFromImageData (bytes.getData(), bytes.getSize()))
        {
            juce::Graphics g (image);
            // A 75 x 75 drawing is scaled by exactly 2. Another shape would keep its proportions
            // and be centred, leaving empty strips.
            drawable->drawWithin (
                g, { 0.0f, 0.0f, (float)renderSize, (float)renderSize }, juce::RectanglePlacement::centred, 1.0f);
        }
        return image;
    }

    juce::Image decodePng (const char* name)
    {
        const auto bytes = resourceBytes (name);
        // Converting to ARGB gives the bitmaps the same pixel format as the rendered drawings they
        // are compared with.
        return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize()).convertedToFormat (juce::Image::ARGB);
    }

    float brightness (juce::Colour c)
    {
        // A plain average, not a weighted luminance, so a grey gives back its own level: 0xD9 in
        // all channels gives 217, which the tests compare with directly.
        return (c.getRed() + c.getGreen() + c.getBlue()) / 3.0f;
    }

    struct Coverage
    {
        int pixels = 0;           // pixels at least half opaque
        float meanBrightness = 0; // over those pixels
    };

    // The optional filter picks pixels by position; inRing and inside are passed here as they
    // stand. Without one the whole image counts.
    Coverage coverage (const juce::Image& image, std::function<bool (int, int)> where = {})
    {
        Coverage c;
        double sum = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // The filter is tested before the call because calling an empty std::function
                // throws.
                if (where && !where (x, y))
                    continue;
                const auto p = image.getPixelAt (x, y);
                if (p.getAlpha() >= 128)
                {
                    ++c.pixels;
                    sum += brightness (p);
                }
            }
        // With no pixel counted the mean stays 0 instead of dividing by zero, so check pixels
        // where an empty result matters.
        c.meanBrightness = c.pixels > 0 ? (float)(sum / c.pixels) : 0.0f;
        return c;
    }

    /** Pixels of the two images whose colour or alpha differ by more than tolerance levels. */
    int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 24)
    {
        // The loops run over the size of a, so both images must have the same dimensions for the
        // count to mean anything.
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const auto pa = p.getAlpha(), qa = q.getAlpha();
                // Colour is compared only where both pixels are at least half opaque, since the
                // colour of a nearly clear pixel is hardly seen. Alphas of 100 and 110 count as
                // equal whatever their colours, while 200 and 150 differ by 50 and count.
                const bool colourCounts = pa >= 128 && qa >= 128;
                if (std::abs (pa - qa) > tolerance
                    || (colourCounts && std::abs (brightness (p) - brightness (q)) > (float)tolerance))
                    ++n;
            }
        return n;
    }

    // The outline ring runs round the edge; the symbols keep inside the middle.
    bool inRing (int x, int y)
    {
        // Six pixels are three units of the drawing. The band from here to the 14 pixels that
        // inside() leaves out belongs to neither, so soft edges of the outline do not count as
        // symbol.
        return x < 6 || y < 6 || x >= renderSize - 6 || y >= renderSize - 6;
    }
    bool inside (int x, int y)
    {
        return x >= 14 && y >= 14 && x < renderSize - 14 && y < renderSize - 14;
    }

    // The fixture builds the JUCE initialiser before each test body and destroys it afterwards, so
    // it outlives every image and drawable local to a test.
    class MetronomeArt : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
    };
} // namespace

TEST_F (MetronomeArt, DrawingsUseOnlyElementsTheSvgParserDrawsAndShowSomething)
{
    const std::set<juce::String> allowed { "svg",     "defs", "g",        "path",    "rect",           "circle",
                                           "ellipse", "line", "polyline", "polygon", "linearGradient", "radialGradient",
                                           "stop" };
    for (const auto* name : buttonDrawings)
    {
        SCOPED_TRACE (name);
        const auto bytes = resourceBytes (name);
        auto xml = juce::parseXML (bytes.toString());
        ASSERT_NE (xml, nullptr);

        // The lambda calls itself through the captured variable, which needs a named std::function
        // type; an auto variable could not be used in its own initialiser. EXPECT rather than
        // ASSERT lets one run list every offending element.
        std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& e)
        {
            EXPECT_EQ (allowed.count (e.getTagName()), 1u) << "<" << e.getTagName() << ">";
            EXPECT_FALSE (e.hasAttribute ("style")) << "<" << e.getTagName() << "> carries CSS";
            for (auto* child : e.getChildIterator())
                walk (*child);
        };
        walk (*xml);

        const auto drawn = coverage (renderDrawing (name));
        // The limit is 450 of the 22500 pixels. It also catches a drawing that parsed as XML but
        // rendered nothing.
        EXPECT_GT (drawn.pixels, renderSize * renderSize / 50) << "too little of the drawing shows";
    }
}

TEST_F (MetronomeArt, PlainPicturesAreAnOutlineAroundASymbolAndSwitchedOnOnesAFilledLightSquare)
{
    struct Case
    {
        const char* name;
        bool switchedOn;
    };
    const Case cases[] = { { "note_quarter_svg", false },         { "note_eight_svg", false },
                           { "note_sixteenth_svg", false },       { "note_triplet_svg", false },
                           { "speed_trainer_button_svg", false }, { "sound_1_button_svg", false },
                           { "sound_2_button_svg", false },       { "sound_3_button_svg", false },
                           { "volume_button_svg", false },        { "speed_trainer_button_on_svg", true },
                           { "volume_button_on_svg", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = renderDrawing (c.name);
        // At (2, 75) the sample lies one drawing unit in from the left edge, halfway down.
        const auto edge = image.getPixelAt (2, renderSize / 2); // on the outline's left side
        const auto corner = image.getPixelAt (16, 16);          // inside the square, clear of the symbol
        // Checked first because the brightness of a nearly clear pixel would say nothing about the
        // outline's colour.
        ASSERT_GE (edge.getAlpha(), 200);
        if (c.switchedOn)
        {
            // 0xD9 is 217, so 201 to 233 passes. Edge and corner must both be this light, which is
            // how a filled square differs from a bare outline.
            EXPECT_NEAR (brightness (edge), 0xD9, 16);
            EXPECT_GE (corner.getAlpha(), 250);
            EXPECT_NEAR (brightness (corner), 0xD9, 16);
        }
        else
        {
            EXPECT_NEAR (brightness (edge), 0x4E, 16);
            EXPECT_EQ (corner.getAlpha(), 0);
            // Only the middle is measured, because the darker outline would pull the mean down.
            // 0x95 is 149, so 137 to 161 passes.
            EXPECT_NEAR (coverage (image, inside).meanBrightness, 0x95, 12) << "the symbol's grey";
        }
    }
}

TEST_F (MetronomeArt, SwitchingOnChangesTheLookButNotWhereTheSymbolIs)
{
    const std::pair<const char*, const char*> pairs[] = { { "speed_trainer_button_svg", "speed_trainer_button_on_svg" },
                                                          { "volume_button_svg", "volume_button_on_svg" } };
    for (const auto& [plainName, onName] : pairs)
    {
        SCOPED_TRACE (onName);
        const auto plain = renderDrawing (plainName);
        const auto on = renderDrawing (onName);
        // These two counts give the overlap of the symbols as shared area over total area. Two
        // symbols of 1000 pixels that share 960 give 960 / 1040, about 0.92, and pass; sharing 940
        // gives about 0.89 and fails.
        int both = 0, either = 0;
        for (int y = 0; y < renderSize; ++y)
            for (int x = 0; x < renderSize; ++x)
            {
                if (!inside (x, y))
                    continue;
                const bool inPlain = plain.getPixelAt (x, y).getAlpha() >= 128;
                // Alpha cannot find the symbol here, as the filled square is opaque all over, so
                // darkness does. This relies on the fill being there: a clear pixel reads as black
                // and would count as symbol.
                const bool inOn = brightness (on.getPixelAt (x, y)) < 0xA2; // the dark symbol on the light fill
                both += (inPlain && inOn) ? 1 : 0;
                either += (inPlain || inOn) ? 1 : 0;
            }
        // Guards the division, and stops two pictures with no symbol from going further.
        ASSERT_GT (either, 0);
        EXPECT_GT ((double)both / either, 0.9) << "the symbol moved between the two forms";
        EXPECT_GT (coverage (on).meanBrightness, coverage (plain).meanBrightness + 60);
    }
}

TEST_F (MetronomeArt, HoverFrameLiesOnThePlainOutlineBrighterAndLeavesThePictureVisible)
{
    const auto hover = renderDrawing ("button_hover_svg");
    const auto plain = renderDrawing ("note_quarter_svg");

    // Only alpha is compared in the ring, as the colours are meant to differ. A single pixel off
    // by more than 24 levels fails, since the plain outline would show beside the hover frame.
    int ringMismatch = 0;
    for (int y = 0; y < renderSize; ++y)
        for (int x = 0; x < renderSize; ++x)
            if (inRing (x, y)
                && std::abs (hover.getPixelAt (x, y).getAlpha() - plain.getPixelAt (x, y).getAlpha()) > 24)
                ++ringMismatch;
    EXPECT_EQ (ringMismatch, 0) << "the hover frame does not cover the outline exactly";

    EXPECT_GT (coverage (hover, inRing).meanBrightness, coverage (plain, inRing).meanBrightness + 80);
    // Counts pixels at least half opaque, so a fainter wash over the middle would still be
    // accepted.
    EXPECT_EQ (coverage (hover, inside).pixels, 0) << "the hover frame hides the symbol";
}

TEST_F (MetronomeArt, EachNoteValueAndEachSoundHasItsOwnPicture)
{
    const std::vector<std::vector<const char*>> groups = {
        { "note_quarter_svg", "note_eight_svg", "note_sixteenth_svg", "note_triplet_svg" },
        { "sound_1_button_svg", "sound_2_button_svg", "sound_3_button_svg" }
    };
    // Starting j at i + 1 compares each pair once: six pairs for the note values and three for the
    // sounds. Each pair must differ in more than 225 pixels.
    for (const auto& group : groups)
        for (size_t i = 0; i < group.size(); ++i)
            for (size_t j = i + 1; j < group.size(); ++j)
                EXPECT_GT (differingPixels (renderDrawing (group[i]), renderDrawing (group[j])),
                           renderSize * renderSize / 100)
                    << group[i] << " and " << group[j] << " look alike";
}

TEST_F (MetronomeArt, FaderThumbsShareTheirCanvasWithTheCapOnTheGrooveAndHoverIsBrighter)
{
    const auto plain = decodePng ("FaderHandle_metronome_png");
    const auto hover = decodePng ("FaderHandle_metronome_hover_png");
    ASSERT_TRUE (plain.isValid() && hover.isValid());
    EXPECT_EQ (plain.getBounds(), hover.getBounds());

    for (const auto* image : { &plain, &hover })
    {
        // The fader's groove runs at 0.35 of its height and the thumb is drawn into a square as
        // high as the fader: the opaque cap must be centred there, across the width's middle.
        juce::Rectangle<int> cap;
        // Grows a box around the nearly opaque pixels. The high limit of 240 keeps a soft shadow
        // out, which would otherwise shift the centre.
        for (int y = 0; y < image->getHeight(); ++y)
            for (int x = 0; x < image->getWidth(); ++x)
                if (image->getPixelAt (x, y).getAlpha() >= 240)
                    cap = cap.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : cap.getUnion ({ x, y, 1, 1 });
        ASSERT_FALSE (cap.isEmpty());
        const float h = (float)image->getHeight();
        // In an image 100 pixels high, a cap on rows 20 to 49 has its centre at 35 and gives 0.35.
        // The tolerance allows two hundredths of the height either way.
        EXPECT_NEAR (cap.toFloat().getCentreY() / h, 0.35f, 0.02f);
        EXPECT_NEAR (cap.toFloat().getCentreX() / (float)image->getWidth(), 0.5f, 0.02f);
    }

    // The mask comes from the plain thumb and is used for both images, so the same pixels are
    // compared and a hover glow outside the cap cannot change the result. It relies on the two
    // canvases being equal.
    const auto capOnly = [&] (int x, int y) { return plain.getPixelAt (x, y).getAlpha() >= 240; };
    EXPECT_GT (coverage (hover, capOnly).meanBrightness, coverage (plain, capOnly).meanBrightness + 10);
}

TEST_F (MetronomeArt, ToolbarBitmapsAreTheEditorButtonsDrawings)
{
    const auto off = decodePng ("metronome_button_off_png");
    const auto on = decodePng ("metronome_button_on_png");
    const auto right = decodePng ("metronome_active_right_png");
    ASSERT_TRUE (off.isValid() && on.isValid() && right.isValid());
    EXPECT_EQ (off.getBounds(), on.getBounds());
    EXPECT_EQ (on.getBounds(), right.getBounds());
    EXPECT_GT (coverage (on).meanBrightness, coverage (off).meanBrightness + 20);
    // The two lit pictures must differ in more than one pixel in a hundred, or the active one
    // could not be told from the other.
    EXPECT_GT (differingPixels (on, right), on.getWidth() * on.getHeight() / 100);

    // Each bitmap is its SVG namesake, so the icon looks the same whichever form is drawn.
    const std::pair<const juce::Image*, const char*> pairs[] = { { &off, "metronome_button_off_svg" },
                                                                 { &on, "metronome_button_on_svg" },
                                                                 { &right, "metronome_active_right_svg" } };
    for (const auto& [png, svgName] : pairs)
    {
        SCOPED_TRACE (svgName);
        const auto bytes = resourceBytes (svgName);
        auto drawable = juce::Drawable::createFromImageData (bytes.getData(), bytes.getSize());
        ASSERT_NE (drawable, nullptr);
        // The SVG is drawn at the bitmap's own size, so the comparison goes pixel by pixel without
        // scaling the PNG.
        juce::Image drawn (juce::Image::ARGB, png->getWidth(), png->getHeight(), true);
        {
            // The inner scope ends the Graphics before the pixels are read, so any drawing it
            // finishes on destruction is in the image.
            juce::Graphics g (drawn);
            drawable->drawWithin (g, drawn.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
        }
        // The tolerance is 40 instead of the default 24, which leaves room for edges smoothed
        // differently. Fewer than one pixel in 200 may differ: at 93 x 100 the limit is 46.
        EXPECT_LT (differingPixels (*png, drawn, 40), png->getWidth() * png->getHeight() / 200);
    }
}
