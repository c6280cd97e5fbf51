// The tuner's small parts: picture loading, the close, mute, step and tuner buttons, the text table
// and the look of text fields.
#include "TunerTestSupport.h"

#include "kit/TonedialAssets.h"
#include "support/MouseEvents.h"
#include "support/TestHelpers.h"
#include "tuner/FineTuneUpDownButton.h"
#include "tuner/TunerButton.h"
#include "tuner/TunerColors.h"
#include "tuner/TunerFonts.h"
#include "tuner/TunerLookAndFeel.h"
#include "tuner/TunerMuteButton.h"
#include "tuner/TunerPopupWindow.h"
#include "tuner/TunerQuitButton.h"

#include <gtest/gtest.h>

using namespace hv;
using namespace testing_support;

namespace
{
    juce::Image render (juce::Rectangle<int> size, const std::function<void (juce::Graphics&)>& draw)
    {
        // The picture starts out transparent, so pixels that draw leaves alone keep alpha 0; the
        // test of the text fields reads that. The rectangle lends its width and height, its
        // position plays no part.
        juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    /** The picture drawn stretched into the area, as the widgets are expected to draw it. */
    juce::Image expected (juce::Rectangle<int> size, const juce::Image& picture, juce::Rectangle<float> area)
    {
        return render (
            size, [&] (juce::Graphics& g) { g.drawImage (picture, area, juce::RectanglePlacement::stretchToFit); });
    }

    juce::Image painted (juce::Button& button, bool highlighted, bool down)
    {
        // paintButton is protected in juce::Button; Access just makes it callable here, and as the
        // method is virtual the widget's own version runs. Hover and press are passed in as
        // arguments, so no mouse is needed.
        struct Access : juce::Button
        {
            using juce::Button::paintButton;
        };
        return render (button.getLocalBounds(),
                       [&] (juce::Graphics& g) { static_cast<Access&> (button).paintButton (g, highlighted, down); });
    }

    struct TunerWidgetsTest : ::testing::Test
    {
        juce::ScopedJuceInitialiser_GUI gui;
    };
} // namespace

TEST_F (TunerWidgetsTest, EveryPictureDecodesWithItsSizeAndUnknownOnesAreEmpty)
{
    // The mute picture is 154 high because it holds two frames of 77, which
    // MuteButtonShowsTheLowerFrameWhileOn cuts apart.
    const struct
    {
        const char* name;
        int width, height;
    } named[] = {
        { "TunerBackground", 1600, 436 }, { "TunerArrow", 56, 64 },        { "TunerDelete", 51, 51 },
        { "TunerDropdown", 24, 18 },      { "TunerUpDownArrow", 24, 18 },  { "TunerMuteButton", 198, 154 },
        { "up_normal", 28, 29 },          { "up_hover", 28, 29 },          { "up_down", 28, 29 },
        { "down_normal", 28, 29 },        { "down_hover", 28, 29 },        { "down_down", 28, 29 },
        { "tuner_button_off", 128, 128 }, { "tuner_button_on", 128, 128 },
    };
    for (const auto& n : named)
    {
        const auto image = getTunerImage (n.name);
        EXPECT_EQ (image.getWidth(), n.width) << n.name;
        EXPECT_EQ (image.getHeight(), n.height) << n.name;
    }

    for (int i = 0; i < numTunerNotes; ++i)
    {
        EXPECT_EQ (loadNoteImages (i).getBounds(), juce::Rectangle<int> (160, 108)) << "note " << i;
        // The same picture comes back from the cache.
        EXPECT_EQ (loadNoteImages (i).getPixelData(), loadNoteImages (i).getPixelData()) << "note " << i;
    }

    for (int i = 0; i < numTunerLeds; ++i)
    {
        // A strip stacks its frames from top to bottom: one frame wide, numLedFrames frames high.
        const auto frame = getLedFrameSize (i);
        EXPECT_EQ (loadLedImage (i).getWidth(), frame.getWidth()) << "LED " << i;
        EXPECT_EQ (loadLedImage (i).getHeight(), numLedFrames * frame.getHeight()) << "LED " << i;
    }
    EXPECT_EQ (getLedFrameSize (0), juce::Rectangle<int> (100, 77));
    EXPECT_EQ (getLedFrameSize (10), juce::Rectangle<int> (104, 56));

    // Names must match exactly: a trailing space or a different letter case already gives an
    // invalid image.
    for (auto* unknown : { "", "TunerBackground ", "tunerbackground", "Tuner_Note_0", "tuner_bg_jpg" })
        EXPECT_FALSE (getTunerImage (unknown).isValid()) << unknown;
    // Indexes out of range, negative ones included, give an invalid image rather than a
    // neighbour's picture. LEDs run from 0 to 20, so 21 is the first beyond them.
    for (int index : { -1, 12, 1000 })
        EXPECT_FALSE (loadNoteImages (index).isValid()) << index;
    for (int index : { -1, 21 })
        EXPECT_FALSE (loadLedImage (index).isValid()) << index;
}

TEST_F (TunerWidgetsTest, LedFramesRunFromDarkToLit)
{
    for (int i = 0; i < numTunerLeds; ++i)
    {
        const auto strip = loadLedImage (i);
        const auto size = getLedFrameSize (i);
        // Starts below zero so that a completely black first frame, with a sum of 0, still counts
        // as brighter.
        double previous = -1.0;
        for (int frame = 0; frame < numLedFrames; ++frame)
        {
            // Moves the frame's rectangle down the strip: with 56 rows per frame, frame 1 of LED
            // 10 starts at row 56. The sums can be compared without dividing, since the frames of
            // one LED are equally large.
            const auto picture = strip.getClippedImage (size.withY (frame * size.getHeight()));
            double sum = 0.0;
            for (int y = 0; y < picture.getHeight(); ++y)
                for (int x = 0; x < picture.getWidth(); ++x)
                    sum += picture.getPixelAt (x, y).getBrightness();
            EXPECT_GT (sum, previous) << "LED " << i << ", frame " << frame;
            previous = sum;
        }
    }
}

TEST_F (TunerWidgetsTest, QuitButtonDrawsTheDeletePictureWithATenthMargin)
{
    TunerQuitButton button;
    // The area is off the pixel grid, so the margin of 4, a tenth of 40, is taken from
    // floatLocalBounds and not from the whole-pixel bounds.
    button.setFloatBounds ({ 2.4f, 3.7f, 40.0f, 40.0f });
    const auto want =
        expected (button.getLocalBounds(), getTunerImage ("TunerDelete"), button.floatLocalBounds.reduced (4.0f));

    for (bool over : { false, true })
        for (bool down : { false, true })
            EXPECT_EQ (pixelMismatches (painted (button, over, down), want), 0) << over << down;
}

TEST_F (TunerWidgetsTest, MuteButtonShowsTheLowerFrameWhileOn)
{
    TunerMuteButton button;
    // 99 by 38.5 is half the size of one 198 by 77 frame, so the picture keeps its proportions.
    button.setFloatBounds ({ 0.3f, 0.0f, 99.0f, 38.5f });
    const auto strip = getTunerImage ("TunerMuteButton");
    const auto off =
        expected (button.getLocalBounds(), strip.getClippedImage ({ 0, 0, 198, 77 }), button.floatLocalBounds);
    const auto on =
        expected (button.getLocalBounds(), strip.getClippedImage ({ 0, 77, 198, 77 }), button.floatLocalBounds);
    // If both frames looked alike, the comparisons below would pass whichever one is drawn, so the
    // test stops here in that case.
    ASSERT_GT (pixelMismatches (off, on), 100);

    EXPECT_EQ (pixelMismatches (painted (button, false, false), off), 0);
    // Sets the state without running click callbacks. The painted frame follows this state, and
    // the check with hover and press below shows that neither changes it.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (pixelMismatches (painted (button, false, false), on), 0);
    EXPECT_EQ (pixelMismatches (painted (button, true, true), on), 0);
}

TEST_F (TunerWidgetsTest, StepButtonsDrawPressedThenHoverThenNormal)
{
    for (bool up : { true, false })
    {
        FineTuneUpDownButton button (up);
        button.setFloatBounds ({ 0.0f, 0.0f, 40.0f, 40.0f });
        // 0.175 x 40 = 7 pixels come off each side, which leaves a picture of 26 by 26.
        const auto area = button.floatLocalBounds.reduced (0.175f * 40.0f);
        const auto prefix = juce::String (up ? "up_" : "down_");
        const auto want = [&] (const char* state)
        { return expected (button.getLocalBounds(), getTunerImage (prefix + state), area); };

        EXPECT_EQ (pixelMismatches (painted (button, false, false), want ("normal")), 0) << prefix;
        EXPECT_EQ (pixelMismatches (painted (button, true, false), want ("hover")), 0) << prefix;
        EXPECT_EQ (pixelMismatches (painted (button, true, true), want ("down")), 0) << prefix;
        // Press wins over hover, and counts without it as well.
        EXPECT_EQ (pixelMismatches (painted (button, false, true), want ("down")), 0) << prefix;
    }
}

TEST_F (TunerWidgetsTest, TunerButtonCallsItsPressHookFirstEvenWhenItIgnoresThePress)
{
    TunerButton button;
    // JUCE keeps a button that is not visible in its normal state, so without this isDown would
    // stay false after the second press.
    button.setVisible (true);
    EXPECT_EQ (button.getName(), "TunerButton");
    button.setFloatBounds ({ 0.0f, 0.0f, 30.0f, 30.0f });

    int hooks = 0;
    // Starts as true, so the false expected later can only come from the hook itself, which reads
    // isDown before the button has handled the press.
    bool downWhenHooked = true;
    button.additionalOnMouseDown = [&]
    {
        ++hooks;
        downWhenHooked = button.isDown();
    };

    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    // With the filter chord held the button ignores the press, yet the hook has run.
    const auto chord = mouseFilterChord.withFlags (juce::ModifierKeys::leftButtonModifier);

    button.mouseDown (mouseEvent (button, { 5.0f, 5.0f }, chord, { 5.0f, 5.0f }));
    EXPECT_EQ (hooks, 1);
    EXPECT_FALSE (button.isDown());

    button.mouseDown (mouseEvent (button, { 5.0f, 5.0f }, left, { 5.0f, 5.0f }));
    EXPECT_EQ (hooks, 2);
    EXPECT_FALSE (downWhenHooked);
    EXPECT_TRUE (button.isDown());
    // Releases the button again, so it is back up before the drawing checks.
    button.mouseUp (mouseEvent (button, { 5.0f, 5.0f }, left, { 5.0f, 5.0f }));

    // The hover drawing shows while pressed or hovered.
    const auto normal = loadEmbeddedDrawable ("tuner_button_off_svg");
    const auto hover = loadEmbeddedDrawable ("tuner_button_on_svg");
    // Both drawings are dereferenced below, so a missing one has to end the test here.
    ASSERT_NE (normal, nullptr);
    ASSERT_NE (hover, nullptr);
    const auto drawn = [&] (juce::Drawable& d)
    {
        return render (button.getLocalBounds(),
                       [&] (juce::Graphics& g)
                       { d.drawWithin (g, button.floatBounds, juce::RectanglePlacement::stretchToFit, 1.0f); });
    };
    EXPECT_EQ (pixelMismatches (painted (button, false, false), drawn (*normal)), 0);
    EXPECT_EQ (pixelMismatches (painted (button, true, false), drawn (*hover)), 0);
    // Backs up the two checks above: they tell the drawings apart only if these differ.
    EXPECT_GT (pixelMismatches (drawn (*normal), drawn (*hover)), 0);
}

TEST_F (TunerWidgetsTest, TextTablesColoursAndFont)
{
    const auto names = TunerComponentNames::getInstance();
    EXPECT_EQ (names, TunerComponentNames::getInstance());
    // The first and third text are what the tuner's mute button returns as its name and help text.
    EXPECT_EQ (names->mute, (ComponentText { "Mute", "Mutes audio", "Mutes the audio while tuning the instrument" }));
    EXPECT_EQ (names->tunerPitch,
               (ComponentText { "Tuner Pitch", "Tuner Pitch value", "Set referefence pitch for the tuner." }));
    EXPECT_EQ (names->tuner, (ComponentText { "Tuner", "Open tuner window", "Opens a floating tuner window." }));

    const auto colours = TunerColors::getInstance();
    for (auto c :
         { colours->valueLabelText, colours->entryText, colours->selectedEntryText, colours->selectionHighlight })
        EXPECT_EQ (c, juce::Colour (178, 166, 145));

    // The digital face, not the fallback sans-serif.
    const auto fonts = TunerFonts::getInstance();
    EXPECT_NE (fonts->digital.getTypefaceName(), juce::Font().getTypefaceName());
}

TEST_F (TunerWidgetsTest, TextFieldsGetABlackPlateExceptTheReferenceEntry)
{
    TunerLookAndFeel lookAndFeel;
    // The component name decides: the field called pitchValueEditor gets no plate.
    juce::TextEditor field ("anyField"), entry ("pitchValueEditor");
    const auto fill = [&] (juce::TextEditor& editor)
    {
        return render ({ 200, 100 },
                       [&] (juce::Graphics& g) { lookAndFeel.fillTextEditorBackground (g, 200, 100, editor); });
    };

    const auto plate = fill (field);
    EXPECT_EQ (plate.getPixelAt (100, 50), juce::Colours::black);
    // The plate reaches the top edge in the middle, while the corner checked next stays clear.
    EXPECT_EQ (plate.getPixelAt (100, 0), juce::Colours::black);
    EXPECT_EQ (plate.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
    const auto none = fill (entry);
    EXPECT_EQ (none.getPixelAt (100, 50).getAlpha(), 0);
}

TEST_F (TunerWidgetsTest, PopupWrapsThePanelWithoutPaintingAPanel)
{
    TunerParameters parameters;
    juce::Component parent;
    parent.setSize (1200, 800);
    TunerPopupWindow popup (parameters.state);
    parent.addAndMakeVisible (popup);
    popup.setFloatBounds ({ 20.0f, 100.0f, 1148.4f, 364.0f });

    ASSERT_NE (popup.tunerComponent, nullptr);
    EXPECT_EQ (popup.tunerComponent->getParentComponent(), &popup);
    const auto content = popup.tunerComponent->floatBounds + popup.tunerComponent->getPosition().toFloat();
    EXPECT_NEAR (content.getWidth(), 1148.4f, 1.0e-3f);
    // 346.46 high in a window of 364, with both bottoms level: this leaves a strip of about 17.5
    // pixels on top, where the pixels at y = 5 are read.
    EXPECT_NEAR (content.getHeight(), 0.301693f * 1148.4f, 1.0e-2f);
    EXPECT_NEAR (content.getBottom(), 364.0f, 1.0e-2f);

    // Only the panel's content and the close button paint: the strip above the content stays clear
    // except where the close button sits, half over the right edge.
    const auto snapshot = popup.createComponentSnapshot (popup.getLocalBounds(), false);
    EXPECT_EQ (snapshot.getPixelAt (300, 5).getAlpha(), 0);
    EXPECT_EQ (snapshot.getPixelAt (5, 5).getAlpha(), 0);

    // The close button is found as the child that is not the panel; with several such children the
    // last one would be taken.
    juce::Component* close = nullptr;
    for (auto* child : popup.getChildren())
        if (child != popup.tunerComponent)
            close = child;
    ASSERT_NE (close, nullptr);
    const auto side = 0.038f * 1148.4f;
    // side is 43.64, so the button starts near 1126.6 and reaches 21.8 past the popup's width.
    // getX and its relatives give whole pixels, hence the wide tolerances.
    EXPECT_NEAR ((float)close->getX(), 1148.4f - 0.5f * side, 1.5f);
    EXPECT_NEAR ((float)close->getY(), 0.018f * side, 1.5f);
    EXPECT_NEAR ((float)close->getWidth(), side, 2.0f);
}
