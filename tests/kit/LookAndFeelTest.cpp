// The editor's default look and the pan knob's look, checked on rendered pixels.
#include "LookAndFeelRendering.h"
#include "kit/BaseLookAndFeel.h"
#include "kit/MicSelectorLookAndFeel.h"
#include "kit/TonedialLookAndFeel.h"
#include "theme/TonedialColors.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace hv;
using namespace kit_testing;

namespace
{
    using Base = BaseLookAndFeel<TonedialColors>;

    /** Keeps a component drawn by a look-and-feel and lets go of it before the look-and-feel goes. */
    template <typename ComponentType>
    struct Styled : ComponentType
    {
        // The look is set before the size, so any layout that the resize triggers already runs
        // with it. The caller keeps ownership of styling, which must outlive this component; the
        // tests do this by declaring the look first.
        Styled (juce::LookAndFeel& styling, int width, int height)
        {
            this->setLookAndFeel (&styling);
            this->setSize (width, height);
        }
        // Runs before ComponentType's own destructor, while the component is still whole. A
        // juce::LookAndFeel asserts in debug builds if it is destroyed while a component still
        // uses it.
        ~Styled() override { this->setLookAndFeel (nullptr); }
    };

    // Both kinds of button get the same 140 × 30 size, so two results can be compared pixel by
    // pixel. Deleting through juce::Button still reaches ~Styled, because component destructors
    // are virtual.
    juce::Image renderButton (juce::LookAndFeel& lookAndFeel, bool toggle, const char* name, const char* text)
    {
        std::unique_ptr<juce::Button> button;
        if (toggle)
            button = std::make_unique<Styled<juce::ToggleButton>> (lookAndFeel, 140, 30);
        else
            button = std::make_unique<Styled<juce::TextButton>> (lookAndFeel, 140, 30);
        // Name and text are set separately, so a test can vary one and hold the other still.
        button->setName (name);
        button->setButtonText (text);
        return renderComponent (*button);
    }
} // namespace

// Each case renders two buttons and compares the whole images, once as text buttons and once as
// toggle buttons.
TEST (BaseLookAndFeel, ButtonsShowTheirComponentNameNotTheirText)
{
    Base lookAndFeel;
    // The last case covers an empty name: if the look fell back to the text, both images would
    // read "Apply" and come out the same.
    const struct
    {
        const char *nameA, *textA, *nameB, *textB;
        bool same;
    } cases[] = {
        { "Apply", "Apply", "Apply", "Cancel", true },  // the text changes nothing
        { "Apply", "Apply", "Cancel", "Apply", false }, // the name does
        { "", "Apply", "Apply", "Apply", false },
    };

    for (const auto toggle : { false, true })
        for (const auto& c : cases)
            EXPECT_EQ (samePixels (renderButton (lookAndFeel, toggle, c.nameA, c.textA),
                                   renderButton (lookAndFeel, toggle, c.nameB, c.textB)),
                       c.same)
                << (toggle ? "toggle " : "text button ") << c.nameA << "/" << c.textA << " vs " << c.nameB << "/"
                << c.textB;
}

// The fields hold no text, so the centre pixel shows the background alone. renderComponent starts
// from a transparent image, so a result equal to juce::Colour() means that nothing was painted
// there.
TEST (BaseLookAndFeel, OnlyThePitchFieldGoesWithoutBackground)
{
    Base lookAndFeel;
    const struct
    {
        const char* name;
        juce::Colour middle;
    } cases[] = {
        { "pitchValueEditor", juce::Colour() },
        { "PitchValueEditor", juce::Colours::black }, // the name must match exactly
        { "pitchValueEditor2", juce::Colours::black },
        { "", juce::Colours::black },
    };

    for (const auto& c : cases)
    {
        Styled<juce::TextEditor> field (lookAndFeel, 120, 30);
        field.setName (c.name);
        EXPECT_EQ (renderComponent (field).getPixelAt (60, 15), c.middle) << c.name;
    }
}

TEST (BaseLookAndFeel, CategoryItemsShowTheirNameAndARightChevron)
{
    Base lookAndFeel;
    constexpr int w = 240, h = 30;
    const auto background = TonedialColors().popupMenuBackground;

    // The sub-menu flag is false for every item, so a chevron can only come from the text passed
    // in. Only the active flag is true.
    auto item = [&] (const char* text)
    {
        return renderImage (w,
                            h,
                            [&] (juce::Graphics& g) {
                                lookAndFeel.drawPopupMenuItem (
                                    g, { 0, 0, w, h }, false, true, false, false, false, text, {}, nullptr, nullptr);
                            });
    };

    // The chevron: s = 0.3 h = 9, t = 0.6 s = 5.4, from x = w − 1.8 t to its tip at w − 0.8 t.
    const juce::Rectangle<int> chevronBox (228, 9, 10, 13);
    // With w = 240 the chevron spans x = 230.28 to 235.68, so text compared up to x = 225 stays
    // clear of it.
    const juce::Rectangle<int> textPart (0, 0, 226, h);

    const auto category = item ("My Presets_category");
    const auto plain = item ("My Presets");
    // Equal pixels show that the suffix is not drawn, and also that the chevron neither shifts nor
    // squeezes the name.
    EXPECT_TRUE (samePixels (category, plain, textPart));
    EXPECT_TRUE (anyPixelOtherThan (category, chevronBox, background));
    EXPECT_FALSE (anyPixelOtherThan (plain, chevronBox, background));

    // Pointing right: the rightmost column it reaches holds only the tip, at mid-height.
    int right = -1;
    // Columns are scanned left to right and the last hit wins, so right ends as the rightmost
    // painted column, or stays at -1 when nothing was painted.
    for (int x = chevronBox.getX(); x < chevronBox.getRight(); ++x)
        if (anyPixelOtherThan (category, { x, 0, 1, h }, background))
            right = x;
    ASSERT_GE (right, 0);
    // Rows 13 to 17 are accepted, which leaves room for stroke width and blending. A chevron
    // pointing left would end in two arm tips away from the middle and fail here.
    for (int y = 0; y < h; ++y)
    {
        if (category.getPixelAt (right, y) != background)
        {
            EXPECT_NEAR (y, h / 2, 2) << "row " << y;
        }
    }

    // Without "category" an underscore is only a character.
    EXPECT_FALSE (samePixels (item ("Amp_Models"), item ("Amp")));
    EXPECT_FALSE (anyPixelOtherThan (item ("Amp_Models"), chevronBox, background));
}

// The count from litMeterBlocks and the painted blocks are checked against the same table, so the
// arithmetic and the drawing cannot drift apart.
TEST (BaseLookAndFeel, LevelMeterLightsNothingAtSilence)
{
    Base lookAndFeel;
    const TonedialColors colors;
    constexpr int w = 700, h = 20;

    // The expected counts fit 7 × level rounded to the nearest whole number, plus one, held at 7:
    // 0.5 gives 3.5, rounds to 4 and lights 5. Zero, negative and NaN levels light none; NaN needs
    // its own row because it fails every ordered comparison.
    const struct
    {
        float level;
        int lit;
    } cases[] = {
        { 0.0f, 0 }, { -0.1f, 0 }, { 0.01f, 1 }, { 1.0f / 7.0f, 2 }, { 3.0f / 7.0f, 4 },
        { 0.5f, 5 }, { 0.9f, 7 },  { 1.0f, 7 },  { 4.0f, 7 },        { std::nanf (""), 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Base::litMeterBlocks (c.level), c.lit) << c.level;

        const auto image =
            renderImage (w, h, [&] (juce::Graphics& g) { lookAndFeel.drawLevelMeter (g, w, h, c.level); });
        // At w = 700 a block is 70 wide and starts every 105, so + 35 is its middle and + 88 the
        // middle of the gap. After the last block that gap sample is x = 718, beyond the image,
        // where getPixelAt returns transparent.
        for (int i = 0; i < Base::meterBlocks; ++i)
        {
            // Blocks of 0.1 w every 0.15 w: sample each in its middle, and the gap after it.
            EXPECT_EQ (image.getPixelAt (i * 105 + 35, h / 2), i < c.lit ? colors.redA22D28 : colors.grey14Alt2)
                << "level " << c.level << ", block " << i;
            EXPECT_EQ (image.getPixelAt (i * 105 + 88, h / 2).getAlpha(), 0);
        }
    }
}

// The expected radii are the smaller half less 5: 100 × 40 gives 20 − 5 = 15. The 61 × 61 case
// pins the integer division, 30 − 5 = 25, and the swapped 75 and 60 show that either side may be
// the smaller.
TEST (TonedialLookAndFeel, RingRadiusComesFromTheSmallerIntegerHalf)
{
    const struct
    {
        int width, height, r;
    } cases[] = { { 75, 60, 25 }, { 60, 75, 25 }, { 61, 61, 25 }, { 100, 40, 15 } };

    for (const auto& c : cases)
        EXPECT_EQ (TonedialLookAndFeel::knobRadius (c.width, c.height), c.r) << c.width << " x " << c.height;
}

TEST (TonedialLookAndFeel, ArcRunsFromTheCentrePositionToTheKnob)
{
    TonedialLookAndFeel lookAndFeel;
    Styled<juce::Slider> slider (lookAndFeel, 75, 60);

    constexpr auto pi = juce::MathConstants<float>::pi;
    // The sweep of 1.6 pi is centred on 2 pi, which is straight up, and leaves a gap at the bottom
    // from 0.8 pi to 1.2 pi.
    constexpr auto start = 1.2f * pi, end = 2.8f * pi; // the centre position points up
    constexpr float cx = 37.5f, cy = 30.0f;

    auto render = [&] (float position)
    {
        return renderImage (75,
                            60,
                            [&] (juce::Graphics& g)
                            { lookAndFeel.drawRotarySlider (g, 0, 0, 75, 60, position, start, end, slider); });
    };

    // Strongest alpha around the point at that radius and angle (clockwise from twelve o'clock).
    auto alphaAt = [&] (const juce::Image& image, float radius, float angle)
    {
        // Angles run clockwise from the top, so sine gives x and cosine gives y, subtracted
        // because y grows downwards. At radius 26.5 and 0.5 pi, x is 37.5 + 26.5 = 64.
        const auto x = (int)std::floor (cx + radius * std::sin (angle));
        const auto y = (int)std::floor (cy - radius * std::cos (angle));
        juce::uint8 alpha = 0;
        // Taking the maximum of nine pixels lets a thin line fall between pixel centres and still
        // be found. A result of 0 is therefore strict: all nine must be blank.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                alpha = juce::jmax (alpha, image.getPixelAt (x + dx, y + dy).getAlpha());
        return alpha;
    };

    // r = 25: ring at 26.5, dot at 26.5 − 1.8 − 2 = 22.7, arc at r + 4 = 29.
    const struct
    {
        float position;
        bool arcRight, arcLeft;
    } cases[] = { { 0.5f, false, false }, { 0.75f, true, false }, { 0.25f, false, true }, { 1.0f, true, false } };

    for (const auto& c : cases)
    {
        const auto image = render (c.position);
        // Position 0.75 gives 1.2 pi + 0.75 × 1.6 pi = 2.4 pi, which is 0.4 pi right of the top.
        // The dot is then read from a single pixel, which must be solid white.
        const auto angle = start + c.position * (end - start);

        EXPECT_GT (alphaAt (image, 26.5f, 0.5f * pi), 100) << c.position; // the ring all round
        EXPECT_GT (alphaAt (image, 26.5f, pi), 100) << c.position;
        EXPECT_EQ (image.getPixelAt ((int)std::floor (cx + 22.7f * std::sin (angle)),
                                     (int)std::floor (cy - 22.7f * std::cos (angle))),
                   juce::Colours::white)
            << c.position;

        // The probes sit close to the top on both sides. An arc drawn from the start of the range
        // instead of the centre would light the left one at 0.75 as well.
        EXPECT_EQ (alphaAt (image, 29.0f, 0.15f * pi) > 100, c.arcRight) << c.position;
        EXPECT_EQ (alphaAt (image, 29.0f, -0.15f * pi) > 100, c.arcLeft) << c.position;
        EXPECT_EQ (alphaAt (image, 29.0f, pi), 0) << c.position; // never past the knob
    }
}

namespace
{
    /** Paints through one look-and-feel call, for widgets the framework draws only inside its own
        dialogs (tick boxes, level meters, menu rows). */
    struct Painter : juce::Component
    {
        explicit Painter (std::function<void (juce::Graphics&, Painter&)> drawWith)
            : draw (std::move (drawWith))
        {
        }
        // Passing itself along lets the callback read the size that setBounds gave. The callbacks
        // capture by reference, so what they use must live until painting is done.
        void paint (juce::Graphics& g) override { draw (g, *this); }
        std::function<void (juce::Graphics&, Painter&)> draw;
    };
} // namespace

// Looks are declared before the widgets that use them, so they are destroyed after them. The
// widgets are painted together through one panel, then two meter pixels are checked and the
// picture is saved.
TEST (LookAndFeels, Snapshot)
{
    Base base;
    TonedialLookAndFeel knobLook;
    const TonedialColors colors;

    juce::Component panel;
    panel.setSize (520, 310);

    juce::TextButton button;
    // Name and text differ on purpose, so the picture shows which of them the button draws.
    button.setName ("Apply");
    button.setButtonText ("not shown");
    button.setBounds (20, 20, 140, 36);

    juce::ToggleButton toggle ("Metronome");
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.setBounds (180, 20, 160, 36);

    Painter ticks (
        [&] (juce::Graphics& g, Painter&)
        {
            base.drawTickBox (g, panel, 0.0f, 0.0f, 30.0f, 30.0f, true, true, false, false);
            base.drawTickBox (g, panel, 40.0f, 0.0f, 30.0f, 30.0f, false, true, false, false);
        });
    ticks.setBounds (360, 23, 70, 30);

    juce::ComboBox combo;
    // Item ids start at 1, so selecting id 2 shows "Crunch Stack".
    combo.addItemList ({ "Clean Twin", "Crunch Stack" }, 1);
    combo.setSelectedId (2, juce::dontSendNotification);
    combo.setBounds (20, 80, 220, 32);

    Painter meter ([&] (juce::Graphics& g, Painter& self)
                   { base.drawLevelMeter (g, self.getWidth(), self.getHeight(), 3.0f / 7.0f); });
    meter.setBounds (20, 136, 220, 14);

    Painter menu (
        [&] (juce::Graphics& g, Painter& self)
        {
            const auto w = self.getWidth();
            base.drawPopupMenuItem (
                g, { 0, 0, w, 30 }, false, true, true, false, false, "Factory_category", {}, nullptr, nullptr);
            base.drawPopupMenuItem (
                g, { 0, 30, w, 30 }, false, true, false, false, false, "My Presets_category", {}, nullptr, nullptr);
            base.drawPopupMenuItem (
                g, { 0, 60, w, 30 }, false, true, false, true, false, "Clean Twin", {}, nullptr, nullptr);
        });
    menu.setBounds (280, 80, 220, 90);

    MicSelectorLookAndFeel<TonedialColors> micLook;
    Painter micMenu (
        [&] (juce::Graphics& g, Painter& self)
        {
            const auto w = self.getWidth();
            micLook.drawPopupMenuBackground (g, w, self.getHeight());
            const struct
            {
                const char* text;
                bool highlighted, ticked, subMenu;
            } rows[] = { { "Greenback Vintage 4x12 Closed Back Room Mic*", false, false, false },
                         { "British 2x12", false, true, false },
                         { "More cabinets", true, false, true },
                         { "Custom IR*", false, false, false } };
            // Four rows of 26 starting at 4 end at 108, which leaves the same margin of 4 at the
            // bottom of the 112 high menu. They go on after the background, which would otherwise
            // cover them.
            for (int i = 0; i < 4; ++i)
                micLook.drawPopupMenuItem (g,
                                           { 0, 4 + 26 * i, w, 26 },
                                           false,
                                           true,
                                           rows[i].highlighted,
                                           rows[i].ticked,
                                           rows[i].subMenu,
                                           rows[i].text,
                                           {},
                                           nullptr,
                                           nullptr);
        });
    micMenu.setBounds (280, 185, 220, 112);

    juce::Slider pan (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    pan.setRange (0.0, 1.0);
    pan.setValue (0.75, juce::dontSendNotification);
    pan.setBounds (20, 170, 75, 60);

    juce::Slider centred (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    centred.setRange (0.0, 1.0);
    centred.setValue (0.5, juce::dontSendNotification);
    centred.setBounds (110, 170, 75, 60);

    // The list type is spelled out because the pointers have different types and could not be
    // deduced together. micMenu is left out, since its callback calls micLook directly.
    for (auto* c : std::initializer_list<juce::Component*> { &button, &toggle, &ticks, &combo, &meter, &menu })
    {
        c->setLookAndFeel (&base);
        panel.addAndMakeVisible (c);
    }
    panel.addAndMakeVisible (micMenu);
    for (auto* c : { &pan, &centred })
    {
        c->setLookAndFeel (&knobLook);
        panel.addAndMakeVisible (c);
    }

    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        // The inner scope ends the Graphics object before any pixel is read, so all drawing has
        // reached the image.
        juce::Graphics g (image);
        g.fillAll (colors.background);
        panel.paintEntireComponent (g, true);
    }
    // The meter at 3/7 lights four blocks: the fourth red, the fifth dark.
    EXPECT_EQ (image.getPixelAt (20 + 3 * 33 + 11, 143), colors.redA22D28);
    // At 220 wide a block is 22 wide and starts every 33, so + 11 is its middle: here 20 + 132 +
    // 11 = 163. Row 143 is the meter's top at 136 plus half its height.
    EXPECT_EQ (image.getPixelAt (20 + 4 * 33 + 11, 143), colors.grey14Alt2);

    EXPECT_TRUE (testing_support::saveArtefact (image, "look-and-feels.png"));

    // These widgets are not Styled, so their looks are detached by hand before base and knobLook
    // are destroyed.
    for (auto* c :
         std::initializer_list<juce::Component*> { &button, &toggle, &ticks, &combo, &meter, &menu, &pan, &centred })
        c->setLookAndFeel (nullptr);
}
