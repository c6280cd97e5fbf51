// The metronome window's widgets: the beat dots' layout, lighting and pictures, the plus and minus
// signs by state, the picture buttons' choice of picture, and the icon's right click.
#include "metronome/MetronomeAnimatedIconButton.h"
#include "metronome/MetronomeBpmHorizontalSlider.h"
#include "metronome/MetronomeNoteButton.h"
#include "metronome/MetronomePopupDotsComponent.h"
#include "metronome/MetronomePopupMinusButton.h"
#include "metronome/MetronomePopupPauseButton.h"
#include "metronome/MetronomePopupPlayButton.h"
#include "metronome/MetronomePopupPlusButton.h"
#include "metronome/MetronomePopupSlider.h"
#include "metronome/MetronomeSoundButton.h"
#include "metronome/MetronomeTapTempoButton.h"
#include "metronome/MetronomeTrainerButton.h"
#include "metronome/MetronomeVolumeButton.h"
#include "resources/BinaryData.h"
#include "theme/MetronomeColors.h"

#include "support/MouseEvents.h"
#include "support/PictureChecks.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace hv;

namespace
{
    // Each state holds one mouse button and no keyboard modifier, so whether a press counts as a
    // right click depends on the button alone.
    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

    // The image starts fully transparent, so an alpha of 0 in a test means that nothing was
    // painted at that pixel. Tests call a widget's paint method through this with the state they
    // want, and need no window or mouse.
    juce::Image drawn (int width, int height, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    /** Where the dot lies in its row's coordinates, sub-pixel offset included. */
    juce::Rectangle<float> placeOf (const MetronomeClickIndicator& dot)
    {
        // floatBounds is measured from the dot's own integer corner. A dot at x = 12 whose
        // floatBounds start at 0.3 therefore lies at 12.3 in the row.
        return dot.floatBounds.translated ((float)dot.getX(), (float)dot.getY());
    }
} // namespace

// The thirteen-dot row fixes the spacing and smaller counts reuse it. With a height of 40 a dot is
// 38 high and 25.84 wide, so the twelve gaps share 520 - 13 * 25.84 = 184.08, or 15.34 each. Four
// dots then span 4 * 25.84 + 3 * 15.34 = 149.38 about the row's centre.
TEST (MetronomePopupDotsComponent, ThirteenDotsSpanTheRowAndFewerStayACentredGroupWithTheSameSpacing)
{
    MetronomePopupDotsComponent dots;
    // The fractional corner makes the row's local bounds carry a sub-pixel offset, so a layout
    // that rounded to whole pixels would miss the tolerances below.
    dots.setFloatBounds ({ 20.3f, 7.6f, 520.0f, 40.0f });
    const auto row = dots.floatLocalBounds;

    EXPECT_EQ (dots.numVisibleDots, 7);
    EXPECT_FLOAT_EQ (dots.dotHeight, 0.95f * 40.0f);
    EXPECT_FLOAT_EQ (dots.dotWidth, 0.68f * dots.dotHeight);

    // The order both shrinks and grows the group: going from 13 to 4 must hide dots again, and
    // going from 4 to 7 must bring hidden ones back.
    for (const int n : { 13, 4, 7, 2 })
    {
        SCOPED_TRACE (n);
        dots.numVisibleDots = n;
        // The count is a plain field, so the layout and the dots' visibility follow it only after
        // this call.
        dots.updateVisibleDots();

        const auto first = placeOf (*dots.dotList[0]);
        const auto last = placeOf (*dots.dotList[(size_t)n - 1]);
        // The midpoint between the first dot's left edge and the last dot's right edge is the
        // centre of the whole group, whatever the count.
        EXPECT_NEAR ((first.getX() + last.getRight()) / 2.0f, row.getCentreX(), 1e-3f);
        EXPECT_NEAR (first.getCentreY(), row.getCentreY(), 1e-3f);
        EXPECT_NEAR (first.getWidth(), dots.dotWidth, 1e-4f);
        // Only the full row touches both ends; with fewer dots the group is narrower than the row.
        if (n == 13)
        {
            EXPECT_NEAR (first.getX(), row.getX(), 1e-3f);
            EXPECT_NEAR (last.getRight(), row.getRight(), 1e-3f);
        }
        // Each dot is compared with its predecessor, hence the start at 1. The step is dot width
        // plus gap, about 41.18 here, and is the same for every count.
        for (int i = 1; i < n; ++i)
            EXPECT_NEAR (placeOf (*dots.dotList[(size_t)i]).getX() - placeOf (*dots.dotList[(size_t)i - 1]).getX(),
                         dots.dotWidth + dots.dotGap,
                         1e-3f)
                << i;
        for (int i = 0; i < MetronomePopupDotsComponent::numDots; ++i)
            EXPECT_EQ (dots.dotList[(size_t)i]->isVisible(), i < n) << i;
    }
}

// highlightDot reads litDot, replaces an index that has no visible dot by 0 and leaves exactly one
// dot lit. This matters when the number of beats drops while a bar is still sounding.
TEST (MetronomePopupDotsComponent, LightingFallsBackToTheFirstDotBeyondTheVisibleOnes)
{
    struct Case
    {
        int visible, litDot, expectedLit;
    };
    // With four dots visible the valid indices are 0 to 3, so 4 is the first that falls back and 3
    // the last that is kept. 13 with 12 checks the same upper edge for the full row.
    const Case cases[] = { { 4, 5, 0 }, { 4, 4, 0 }, { 4, 3, 3 }, { 13, 12, 12 }, { 7, 0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.visible) + " visible, lit " + juce::String (c.litDot));
        MetronomePopupDotsComponent dots;
        dots.numVisibleDots = c.visible;
        dots.updateVisibleDots();
        // With 4 or 7 dots showing, dot 9 is hidden. The highlight must therefore clear the hidden
        // dots too, or this one would reappear lit once more beats are shown.
        dots.dotList[9]->isLit = true; // left from an earlier bar
        dots.litDot = c.litDot;
        dots.highlightDot();

        // The fallback is written back into litDot, so the field and the lit dot agree afterwards.
        EXPECT_EQ (dots.litDot, c.expectedLit);
        for (int i = 0; i < MetronomePopupDotsComponent::numDots; ++i)
            EXPECT_EQ (dots.dotList[(size_t)i]->isLit, i == c.expectedLit) << i;

        // Clearing goes over all thirteen dots as well, not just the visible ones.
        dots.clearLitDots();
        for (auto* dot : dots.dotList)
            EXPECT_FALSE (dot->isLit);
    }
}

TEST (MetronomePopupDotsComponent, SnapshotOfARowShowsTheBeatsTheirAccentsAndTheSoundingOne)
{
    // Four beats, dots 0 and 2 accented, dot 2 sounding; on the window's grey.
    juce::Component panel;
    // The panel is larger than the row by 10 pixels on each side, which gives the row a known
    // offset for the pixel areas computed below.
    panel.setSize (420, 60);
    MetronomePopupDotsComponent dots;
    panel.addAndMakeVisible (dots);
    dots.setFloatBounds ({ 10.0f, 10.0f, 400.0f, 40.0f });
    dots.numVisibleDots = 4;
    dots.updateVisibleDots();
    // Dot 0 is accented from construction, so only dot 2 has to be set to get the two accents.
    dots.dotList[2]->isAccented = true;
    dots.litDot = 2;
    dots.highlightDot();

    juce::Image image (juce::Image::ARGB, 420, 60, true);
    {
        // The graphics context lives in its own scope, so it is gone before the image is saved and
        // its pixels are counted.
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF202020));
        // Painting the component tree directly needs no desktop window. The panel paints its
        // visible children, so the row and its dots are drawn at their laid-out places.
        panel.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (testing_support::saveArtefact (image, "metronome-dots.png"));

    EXPECT_TRUE (testing_support::pictureNotBlank (image));
    EXPECT_TRUE (testing_support::shownInside (
        panel, dots.getBoundsInParent(), { dots.dotList[0], dots.dotList[1], dots.dotList[2], dots.dotList[3] }));

    // The sounding beat alone is filled; the accented ones alone carry the accent's marks.
    const auto colours = MetronomeColors::getInstance();
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        // placeOf answers in the row's coordinates, and the row sits at (10, 10) in the panel.
        // Rounding outwards keeps the dot's partly covered edge pixels inside the counted area.
        const auto area = placeOf (*dots.dotList[(size_t)i]).translated (10.0f, 10.0f).getSmallestIntegerContainer();
        const auto filled = testing_support::pixelsOfColour (image, area, colours->activeFill);
        const auto marked = testing_support::pixelsOfColour (image, area, colours->accentMark);
        // For a dot 26 pixels wide the threshold is 26 * 26 / 4 = 169 pixels, so a few stray
        // pixels of the fill colour cannot pass for a filled disc.
        if (i == 2)
            EXPECT_GT (filled, area.getWidth() * area.getWidth() / 4);
        else
            EXPECT_EQ (filled, 0);
        if (i == 0 || i == 2)
            EXPECT_GT (marked, 0);
        else
            EXPECT_EQ (marked, 0);
    }
}

// A dot's index appears in its name, description and help text and is the argument of the row's
// click callback. The numbering starts at 0 in all of them.
TEST (MetronomePopupDotsComponent, DotsAreNamedByIndexAndReportTheirClicks)
{
    MetronomePopupDotsComponent dots;
    EXPECT_TRUE (dots.dotList[0]->isAccented);
    EXPECT_FALSE (dots.dotList[1]->isAccented);
    EXPECT_EQ (dots.dotList[0]->getName(), "Accent 0");
    EXPECT_EQ (dots.dotList[12]->getName(), "Accent 12");
    EXPECT_EQ (dots.dotList[12]->getDescription(), "Toggle accent beat 12");
    EXPECT_EQ (dots.dotList[3]->getHelpText(), "Toggle between accented and normal beat 3");

    std::vector<int> clicked;
    dots.accentDotClicked = [&] (int i) { clicked.push_back (i); };
    // triggerClick posts the click to the message queue instead of running it, so the callbacks
    // arrive only while messages are pumped. Waiting for both also lets the order of arrival be
    // checked.
    dots.dotList[5]->triggerClick();
    dots.dotList[0]->triggerClick();
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return clicked.size() == 2; }, 2000));
    EXPECT_EQ (clicked, (std::vector<int> { 5, 0 }));
    EXPECT_FALSE (dots.dotList[5]->isAccented) << "the dot's look is changed only by whoever handles the click";
}

// Two flags act independently: the accent brings the sign and the outer ring, the lit state brings
// the disc. The four cases cover every combination, so neither flag can hide or add the other's
// marks.
TEST (MetronomeClickIndicator, AccentSignOuterRingAndDiscByState)
{
    const auto colours = MetronomeColors::getInstance();
    constexpr int w = 68, h = 100;
    // The circle: outer diameter 0.86 w resting on the bottom edge; its stroke is 0.04 w.
    const auto t = 0.04f * w, d = 0.86f * w;
    // With w = 68 and h = 100 the stroke is 2.72 and the diameter 58.48. The centre is then at y =
    // 100 - 1.36 - 29.24 = 69.4, so row 69 is sampled, and the ring's top is at y = 40.16, so row
    // 40.
    const juce::Point<int> centre { w / 2, (int)std::lround (h - t / 2 - d / 2) };
    const juce::Point<int> outerRing { centre.x, (int)std::lround (h - d - t / 2) };

    struct Case
    {
        const char* what;
        bool accented, lit;
        bool sign, ring, disc;
    };
    const Case cases[] = {
        { "plain", false, false, false, false, false },
        { "plain, lit", false, true, false, false, true },
        { "accented", true, false, true, true, false },
        { "accented, lit", true, true, true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MetronomeClickIndicator dot (c.accented);
        dot.isLit = c.lit;
        dot.setFloatBounds ({ 0.0f, 0.0f, (float)w, (float)h });
        // The hover and pressed arguments are both false, so the differences between the cases
        // come from the dot's own two flags.
        const auto image = drawn (w, h, [&] (juce::Graphics& g) { dot.paintButton (g, false, false); });

        EXPECT_EQ (image.getPixelAt (centre.x, centre.y) == colours->activeFill, c.disc);
        if (!c.disc)
        {
            // An unlit dot leaves its middle transparent, so whatever lies behind the dot shows
            // through the circle.
            EXPECT_EQ (image.getPixelAt (centre.x, centre.y).getAlpha(), 0);
        }
        // An alpha above 128 means the pixel is more than half covered. The ring's edge is
        // anti-aliased, so an exact colour would be too strict here.
        EXPECT_EQ (image.getPixelAt (outerRing.x, outerRing.y).getAlpha() > 128, c.ring);

        // The accent sign stands above the circle: a wedge pointing right, so its bounding box is
        // empty at the left end of its middle row (a missing glyph's box would not be).
        juce::RectangleList<int> signPixels;
        // The scan stops short of the circle: (int) 38.8 - 1 = 37, so rows 0 to 36 are read. The
        // ring's stroke starts at about 38.8 and cannot be taken for part of the sign.
        for (int y = 0; y < (int)(h - d - t) - 1; ++y)
            for (int x = 0; x < w; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    signPixels.add ({ x, y, 1, 1 });
        // With no sign the list is empty and its bounds have zero size, so the size check below
        // also covers the unaccented cases.
        const auto sign = signPixels.getBounds();
        EXPECT_EQ (sign.getWidth() > 6 && sign.getHeight() > 6, c.sign) << sign.toString();
        if (c.sign)
        {
            EXPECT_NEAR (sign.getCentreX(), w / 2, 2);
            EXPECT_GT (sign.getY(), 0) << "cut off at the top";
            EXPECT_LT (image.getPixelAt (sign.getX(), sign.getCentreY()).getAlpha(), 64) << "not a wedge";
            EXPECT_GT (image.getPixelAt (sign.getRight() - 2, sign.getCentreY()).getAlpha(), 128) << "no point";
        }
    }
}

// The enabled flag is read from the button, while hover and press are handed to the paint method.
// The last case sets all of them against each other to show that disabled wins.
TEST (MetronomePlusMinusButtons, SignsTakeTheDisabledGreyBeforeAnyState)
{
    const auto colours = MetronomeColors::getInstance();
    struct Case
    {
        const char* what;
        bool enabled, over, down;
        juce::Colour expected;
    };
    const Case cases[] = {
        { "normal", true, false, false, colours->plusMinus },
        { "over", true, true, false, colours->plusMinusOver },
        { "down", true, true, true, colours->plusMinusDown },
        { "disabled", false, false, false, colours->plusMinusDisabled },
        { "disabled, over and down", false, true, true, colours->plusMinusDisabled },
    };
    // The cases compare the buttons with the shared colour table, so a changed table entry would
    // pass unnoticed. This line fixes the disabled grey itself.
    EXPECT_EQ (colours->plusMinusDisabled, juce::Colour (0xFF6E6E6E));

    constexpr int side = 50;
    MetronomePopupMinusButton minus;
    MetronomePopupPlusButton plus;
    // The two buttons have different types, so the list names their common base class explicitly;
    // the compiler could not deduce one element type from the two addresses.
    for (auto* b : std::initializer_list<FloatPrecisionTextButton*> { &minus, &plus })
        b->setFloatBounds ({ 0.0f, 0.0f, (float)side, (float)side });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        minus.setEnabled (c.enabled);
        plus.setEnabled (c.enabled);
        const auto m = drawn (side, side, [&] (juce::Graphics& g) { minus.paintButton (g, c.over, c.down); });
        const auto p = drawn (side, side, [&] (juce::Graphics& g) { plus.paintButton (g, c.over, c.down); });

        // The bar runs across the middle; only the plus has an upright bar above it.
        EXPECT_EQ (m.getPixelAt (side / 2 - 8, side / 2), c.expected);
        // The samples are at (17, 25) on the left arm and (25, 17) on the upper arm. Both lie 8
        // pixels from the centre, clear of the crossing, so each arm is checked alone.
        EXPECT_EQ (p.getPixelAt (side / 2 - 8, side / 2), c.expected);
        EXPECT_EQ (p.getPixelAt (side / 2, side / 2 - 8), c.expected);
        EXPECT_EQ (m.getPixelAt (side / 2, side / 2 - 8).getAlpha(), 0);
    }
}

// Each button's picture is compared pixel by pixel with its SVG drawn separately at the same size,
// both without and with the hover frame.
TEST (MetronomePictureButtons, EachStateShowsItsOwnPictureWithTheHoverFrameOnTop)
{
    struct Case
    {
        const char* what;
        // A factory gives every case a fresh button, so no state is carried over. The two "as
        // built" cases never call updateImage and so check the picture chosen by the constructor.
        std::function<std::unique_ptr<MetronomePopupCircleTextButton>()> make;
        const char* data;
        int size;
    };
    auto note = [] (int v)
    {
        // The value is captured by copy because the returned lambda runs long after the outer call
        // has ended.
        return [v]
        {
            auto b = std::make_unique<MetronomeNoteButton>();
            b->noteValue = v;
            // The field is plain data, so updateImage has to follow the assignment for the picture
            // to match it.
            b->updateImage();
            return std::unique_ptr<MetronomePopupCircleTextButton> (std::move (b));
        };
    };
    auto sound = [] (int v)
    {
        return [v]
        {
            auto b = std::make_unique<MetronomeSoundButton>();
            b->soundId = v;
            b->updateImage();
            return std::unique_ptr<MetronomePopupCircleTextButton> (std::move (b));
        };
    };
    auto trainer = [] (bool on, bool active)
    {
        return [on, active]
        {
            auto b = std::make_unique<MetronomeTrainerButton>();
            // The two flags are set separately because either one alone is enough for the "on"
            // picture, as the two trainer cases in the table show.
            b->isTrainerOn = on;
            b->isActive = active;
            b->updateImage();
            return std::unique_ptr<MetronomePopupCircleTextButton> (std::move (b));
        };
    };
    auto volume = [] (bool active)
    {
        return [active]
        {
            auto b = std::make_unique<MetronomeVolumeButton>();
            b->isActive = active;
            b->updateImage();
            return std::unique_ptr<MetronomePopupCircleTextButton> (std::move (b));
        };
    };
    using namespace BinaryData;
    // Values and pictures do not pair one to one. Note value 7 shows the same triplet picture as
    // 3, and sound ids count from 0 while their pictures count from 1, so id 2 shows the third
    // picture.
    const Case cases[] = {
        { "note as built",
          [] { return std::make_unique<MetronomeNoteButton>(); },
          note_quarter_svg,
          note_quarter_svgSize },
        { "note 1", note (1), note_eight_svg, note_eight_svgSize },
        { "note 2", note (2), note_sixteenth_svg, note_sixteenth_svgSize },
        { "note 3", note (3), note_triplet_svg, note_triplet_svgSize },
        { "note 7", note (7), note_triplet_svg, note_triplet_svgSize },
        { "note back to 0", note (0), note_quarter_svg, note_quarter_svgSize },
        { "sound as built",
          [] { return std::make_unique<MetronomeSoundButton>(); },
          sound_1_button_svg,
          sound_1_button_svgSize },
        { "sound 1", sound (1), sound_2_button_svg, sound_2_button_svgSize },
        { "sound 2", sound (2), sound_3_button_svg, sound_3_button_svgSize },
        { "trainer off", trainer (false, false), speed_trainer_button_svg, speed_trainer_button_svgSize },
        { "trainer on", trainer (true, false), speed_trainer_button_on_svg, speed_trainer_button_on_svgSize },
        { "trainer window open", trainer (false, true), speed_trainer_button_on_svg, speed_trainer_button_on_svgSize },
        { "volume", volume (false), volume_button_svg, volume_button_svgSize },
        { "volume slider showing", volume (true), volume_button_on_svg, volume_button_on_svgSize },
    };

    constexpr int side = 75;
    const juce::Rectangle<float> area { 0.0f, 0.0f, (float)side, (float)side };
    auto expected = [&] (const char* data, int size, bool withFrame)
    {
        return drawn (side,
                      side,
                      [&] (juce::Graphics& g)
                      {
                          // Placement, size and opacity have to equal the button's own drawing,
                          // since the comparison allows no differing pixel at all.
                          juce::Drawable::createFromImageData (data, (size_t)size)
                              ->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
                          // The frame is drawn second, so it lies over the picture; the reverse
                          // order would give different pixels wherever the two overlap.
                          if (withFrame)
                              juce::Drawable::createFromImageData (button_hover_svg, (size_t)button_hover_svgSize)
                                  ->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
                      });
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto button = c.make();
        button->setFloatBounds (area);
        // The same button is painted in both states, which also shows that the hover frame depends
        // on the argument alone and leaves the chosen picture as it was.
        for (const bool over : { false, true })
        {
            const auto image = drawn (side, side, [&] (juce::Graphics& g) { button->paintButton (g, over, false); });
            EXPECT_EQ (testing_support::pixelMismatches (image, expected (c.data, c.size, over)), 0) << over;
        }
    }
}

// A right press and release must run onRightClick once and never onClick, while the extra
// mouse-down callback runs for both buttons. The counters are never reset, so the later
// expectations are running totals.
TEST (MetronomeAnimatedIconButton, RightClickReportsWithoutClicking)
{
    MetronomeAnimatedIconButton icon;
    icon.setFloatBounds ({ 0.0f, 0.0f, 37.2f, 40.0f });
    icon.setVisible (true);
    EXPECT_EQ (icon.getName(), "Metronome");

    int clicks = 0, rightClicks = 0, presses = 0;
    icon.onClick = [&] { ++clicks; };
    icon.onRightClick = [&] { ++rightClicks; };
    icon.additionalOnMouseDown = [&] { ++presses; };

    const juce::Point<float> at { 10.0f, 10.0f };
    // A release carries the button it releases.
    icon.mouseDown (testing_support::mouseEvent (icon, at, right, at));
    // The right press does not put the button into its down state, so the release that follows has
    // no press to complete as a click.
    EXPECT_FALSE (icon.isDown());
    icon.mouseUp (testing_support::mouseEvent (icon, at, right, at));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 0);
    EXPECT_EQ (presses, 1);

    // The left click is the counterpart: it adds one click and one press, and the right-click
    // count stays at 1.
    icon.mouseDown (testing_support::mouseEvent (icon, at, left, at));
    icon.mouseUp (testing_support::mouseEvent (icon, at, left, at));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (presses, 2);
}

// Two fields and the hover argument select among three pictures: rest, hover, and the one shifted
// to the right. The phase counts only while playing, and a playing icon off the phase shows the
// hover picture even without the mouse.
TEST (MetronomeAnimatedIconButton, WhilePlayingTheBeatPictureSwingsRight)
{
    MetronomeAnimatedIconButton icon;
    constexpr int w = 93, h = 100;
    icon.setFloatBounds ({ 0.0f, 0.0f, (float)w, (float)h });

    auto paint = [&] (bool playing, bool phase, bool over)
    {
        // Both fields are set on every call, so the checks below do not depend on their order.
        icon.isPlaying = playing;
        icon.beatPhase = phase;
        return drawn (w, h, [&] (juce::Graphics& g) { icon.paintButton (g, over, false); });
    };
    // The picture's area is 0.91 * 93 = 84.63 wide. Shifted by 0.09 * 93 = 8.37 it ends exactly at
    // the right edge, 93, so the swing stays inside the icon.
    auto picture = [&] (const char* data, int size, float shift)
    {
        return drawn (w,
                      h,
                      [&] (juce::Graphics& g)
                      {
                          juce::Drawable::createFromImageData (data, (size_t)size)
                              ->drawWithin (g,
                                            { shift, 0.0f, 0.91f * w, (float)h },
                                            juce::RectanglePlacement::centred
                                                | juce::RectanglePlacement::onlyReduceInSize,
                                            1.0f);
                      });
    };
    using namespace BinaryData;
    const auto rest = picture (metronome_button_off_svg, metronome_button_off_svgSize, 0.0f);
    const auto hover = picture (metronome_button_on_svg, metronome_button_on_svgSize, 0.0f);
    const auto beat = picture (metronome_active_right_svg, metronome_active_right_svgSize, 0.09f * w);

    EXPECT_EQ (testing_support::pixelMismatches (paint (false, false, false), rest), 0);
    // The phase is set here although nothing plays, and the plain hover picture is still expected.
    EXPECT_EQ (testing_support::pixelMismatches (paint (false, true, true), hover), 0);
    EXPECT_EQ (testing_support::pixelMismatches (paint (true, false, false), hover), 0);
    EXPECT_EQ (testing_support::pixelMismatches (paint (true, true, false), beat), 0);
    // If the beat and hover pictures were alike, the checks above could not tell the two phases
    // apart, so a difference between them is required.
    EXPECT_GT (testing_support::pixelMismatches (beat, hover), 0);
}

TEST (MetronomeWidgets, SnapshotOfTheControlsForReview)
{
    // A picture to look at, at the metronome window's sizes for a window 1100 px wide and 300 high:
    // play and pause, tap tempo, the fader at 120 between minus and plus (minus disabled), the
    // volume slider at 0 dB, and the icon at rest and on a beat.
    constexpr float W = 1100.0f, H = 300.0f;
    // The panel is declared before its children and so destroyed after them, which lets each child
    // leave a parent that still exists.
    juce::Component panel;
    panel.setSize ((int)W, (int)H);

    MetronomePopupPlayButton play;
    MetronomePopupPauseButton pause;
    MetronomeTapTempoButton tap;
    MetronomeBpmHorizontalSlider fader;
    MetronomePopupMinusButton minus;
    MetronomePopupPlusButton plus;
    MetronomePopupSlider volume;
    MetronomeAnimatedIconButton restingIcon, beatIcon;
    for (auto* c : std::initializer_list<juce::Component*> {
             &play, &pause, &tap, &fader, &minus, &plus, &volume, &restingIcon, &beatIcon })
        panel.addAndMakeVisible (c);

    // Half a button is 0.145 H, so the centres lie 0.2 H to either side of 0.505 W: play at 495.5
    // and pause at 615.5, each 87 wide.
    play.setFloatBounds ({ 0.505f * W - 0.145f * H - 0.2f * H, 0.055f * H, 0.29f * H, 0.29f * H });
    pause.setFloatBounds ({ 0.505f * W - 0.145f * H + 0.2f * H, 0.055f * H, 0.29f * H, 0.29f * H });
    tap.setFloatBounds ({ 0.855f * W - 0.51f * H, 0.125f * H, 0.51f * H, 0.15f * H });
    // The range is set before the value because a slider clamps a new value to the range it has at
    // that moment.
    fader.setRange (40.0, 300.0, 0.0);
    fader.setValue (120.0, juce::dontSendNotification);
    fader.setFloatBounds ({ 0.145f * W, 0.348f * H, 0.71f * W, 0.13f * H });
    minus.setFloatBounds ({ 0.136f * W - 0.12f * H, 0.34f * H, 0.12f * H, 0.12f * H });
    minus.setEnabled (false);
    plus.setFloatBounds ({ 0.864f * W, 0.34f * H, 0.12f * H, 0.12f * H });
    // These are local units, s = 58.5 and g = 16.5 pixels. They put the volume slider at about x =
    // 706, 123 wide and 20 high, centred vertically on 0.82 H.
    const auto s = 0.195f * H, g = 0.015f * W;
    volume.setRange (-24.0, 12.0, 0.0);
    volume.setValue (0.0, juce::dontSendNotification);
    volume.setFloatBounds ({ 0.5f * W + 1.5f * g + 2.25f * s, 0.82f * H - 0.175f * s, 2.1f * s, 0.35f * s });
    restingIcon.setFloatBounds ({ 0.2f * W, 0.7f * H, 0.93f * 0.2f * H, 0.2f * H });
    beatIcon.setFloatBounds ({ 0.3f * W, 0.7f * H, 0.93f * 0.2f * H, 0.2f * H });
    // Both flags are needed for the swung picture; playing without the phase would show the hover
    // picture.
    beatIcon.isPlaying = beatIcon.beatPhase = true;

    juce::Image image (juce::Image::ARGB, (int)W, (int)H, true);
    {
        juce::Graphics gr (image);
        gr.fillAll (juce::Colour (0xFF232323));
        panel.paintEntireComponent (gr, false);
    }
    // The thumb sits on the groove at 120 bpm: (120 - 40) / 260 of the way along.
    const auto thumbCentreX = 0.145f * W + (0.71f * W - 0.13f * H) * (80.0f / 260.0f) + 0.065f * H;
    // The thumb is as wide as the fader is high, 39, so it travels 781 - 39 = 742. At 120 its
    // centre is 159.5 + 742 * 80 / 260 + 19.5, about 407, and the sample is taken at (407, 118).
    // The background's brightness is about 0.14, so 0.3 needs something lighter there.
    EXPECT_GT (image.getPixelAt ((int)thumbCentreX, (int)(0.348f * H + 0.35f * 0.13f * H)).getBrightness(), 0.3f);
    EXPECT_TRUE (testing_support::saveArtefact (image, "metronome-controls.png"));
}
