// The metronome window on its own: layout at the editor's proportions, keys, the background release,
// the beats controls and a picture.
#include "metronome/MetronomePopupWindow.h"

#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testing_support;

namespace
{
    /** Where a placed child's exact rectangle lies in the window. */
    juce::Rectangle<float> placedArea (hv::FloatPrecisionPositioner& widget)
    {
        // A component's own position is whole pixels, so the fractional part of a placement lives
        // in floatBounds, measured from that position. Adding the two gives the exact place: a
        // widget at whole x 49 with floatBounds x 0.6 lies at 49.6.
        return widget.floatBounds + widget.owner->getPosition().toFloat();
    }

    /** A window placed at the origin at the size the editor gives it at these proportions. */
    struct WindowFixture : ::testing::Test
    {
        // With a height of 100, fractions of the height read directly as pixels: a row centred at
        // 0.2 sits at y 20. The width enters the expected values below as 367.6 and, halved, as
        // 183.8.
        WindowFixture() { window.setFloatBounds ({ 0.0f, 0.0f, 367.6f, 100.0f }); }

        hv::MetronomePopupWindow window;
    };

    // Compares the edges one by one, and the text in what names the widget in a failure, since
    // several rectangles pass through here in a single test.
    void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
    {
        // Tight enough to catch a layout that snaps to whole pixels: 49.6 rounded to 50 would be
        // off by 0.4.
        constexpr float tolerance = 0.05f;
        EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << what;
        EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << what;
        EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance) << what;
        EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance) << what;
    }
} // namespace

TEST_F (WindowFixture, LaysOutTheRowsAtTheEditorsProportions)
{
    expectRect (placedArea (window.bpmValueSlider), { 49.6f, 11.0f, 36.0f, 18.0f }, "value slider");
    // The slider and its label must cover the same rectangle, because the label shows the number
    // for which the slider takes the mouse.
    expectRect (placedArea (window.bpmValueLabel), placedArea (window.bpmValueSlider), "value label");

    // Four circle buttons of side 19.5 with gaps of 0.015 W, centred on the middle.
    const auto gap = 0.015f * 367.6f;
    // Half of the row is two buttons and one and a half of its three gaps. The gap is 5.514, so
    // the row starts at 183.8 - 8.271 - 39 = 136.529.
    const auto left = 183.8f - 1.5f * gap - 2.0f * 19.5f;
    // The row's centre is 0.82 of the height, here 82, and 9.75 is half a button, which puts the
    // top at 72.25.
    const auto top = 82.0f - 9.75f;
    // The array order is the order on screen from left to right, as the index in the loop sets the
    // expected x.
    hv::FloatPrecisionPositioner* circles[] = {
        &window.noteButton, &window.trainerButton, &window.soundButton, &window.volumeButton
    };
    // Neighbours are 19.5 + 5.514 = 25.014 apart, so the left edges fall near 136.53, 161.54,
    // 186.56 and 211.57.
    for (int i = 0; i < 4; ++i)
        expectRect (placedArea (*circles[i]), { left + (float)i * (19.5f + gap), top, 19.5f, 19.5f }, "circle button");

    // The fader spans the middle 0.71 of the width; the dots row is 1.01 times as wide, centred.
    const auto fader = placedArea (window.bpmFader);
    const auto dots = placedArea (window.dots);
    EXPECT_NEAR (fader.getCentreX(), 183.8f, 0.05f);
    EXPECT_NEAR (dots.getCentreX(), 183.8f, 0.05f);
    // The fader is 0.71 * 367.6 = 261.0 wide and the dots 263.6. Sharing a centre, the dots stick
    // out by about 1.3 at either end.
    EXPECT_NEAR (dots.getWidth(), 1.01f * fader.getWidth(), 0.05f);
    // The tap button ends flush with the fader, at about 183.8 + 130.5 = 314.3.
    EXPECT_NEAR (placedArea (window.tapTempoButton).getRight(), fader.getRight(), 0.05f);

    // The rows are centred at 0.2, 0.4, 0.55 and 0.82 of the height.
    EXPECT_NEAR (placedArea (window.bpmValueSlider).getCentreY(), 20.0f, 0.05f);
    EXPECT_NEAR (placedArea (window.bpmMinusButton).getCentreY(), 40.0f, 0.05f);
    EXPECT_NEAR (dots.getCentreY(), 55.0f, 0.05f);
    EXPECT_NEAR (placedArea (window.beatsPlusButton).getCentreY(), 82.0f, 0.05f);
    EXPECT_NEAR (placedArea (window.volumeSlider).getCentreY(), 82.0f, 0.05f);
    // A quarter of a button separates the volume button from its slider: the button ends near
    // 231.07 and the slider starts near 235.95. The slider has its place even though nothing here
    // has opened it.
    EXPECT_NEAR (
        placedArea (window.volumeSlider).getX(), placedArea (window.volumeButton).getRight() + 0.25f * 19.5f, 0.05f);
}

TEST_F (WindowFixture, CloseButtonOverhangsTheTopRightCorner)
{
    // The button comes back as a pointer, so the test stops on null before anything reads through
    // it.
    auto* quit = window.getQuitButton();
    ASSERT_NE (quit, nullptr);
    ASSERT_TRUE (quit->isVisible());

    // The exact bounds are on the positioner side of the button, which the returned pointer type
    // does not expose. A null result means the button was not built as a float-placed widget.
    auto* positioner = dynamic_cast<hv::FloatPrecisionPositioner*> (quit);
    ASSERT_NE (positioner, nullptr);
    const auto area = placedArea (*positioner);

    EXPECT_NEAR (area.getWidth(), 14.3f, 0.05f);
    EXPECT_NEAR (area.getHeight(), 14.3f, 0.05f);
    // The right edge lies at 378.2 and the left at 363.9, so 3.7 of the 14.3 pixels overlap the
    // window across. Downwards the button runs from -11.8 to 2.5.
    EXPECT_NEAR (area.getRight() - 367.6f, 10.6f, 0.05f);
    EXPECT_NEAR (-area.getY(), 11.8f, 0.05f);

    // Drawn whole although it lies partly outside the window.
    EXPECT_TRUE (window.isPaintingUnclipped());
}

TEST_F (WindowFixture, KeysTapAndStepTheFader)
{
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    // Each case brings its own starting tempo, so no row depends on the one before it. The flag
    // handled is what keyPressed must return; false leaves the key for someone else.
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        double startBpm;
        bool handled;
        double bpmAfter;
        bool taps;
    };

    // A plain minus or equals moves the tempo by 10 and ctrl narrows the step to 1. Results stop
    // at 40 and 300, so 45 goes to 40 and not 35. From 120.7 ctrl minus gives the whole number
    // 119, not 119.7. For t the modifiers make no difference.
    const Case cases[] = {
        { "t", juce::KeyPress ('t'), 120.0, true, 120.0, true },
        { "shift t", juce::KeyPress ('T', shift, 'T'), 120.0, true, 120.0, true },
        { "ctrl t", juce::KeyPress ('t', ctrl, 0), 120.0, true, 120.0, true },
        { "alt t", juce::KeyPress ('t', alt, 't'), 120.0, true, 120.0, true },
        { "minus", juce::KeyPress ('-'), 120.0, true, 110.0, false },
        { "ctrl minus", juce::KeyPress ('-', ctrl, 0), 120.0, true, 119.0, false },
        { "number pad minus", juce::KeyPress (juce::KeyPress::numberPadSubtract), 120.0, true, 110.0, false },
        { "equals", juce::KeyPress ('='), 120.0, true, 130.0, false },
        { "ctrl equals", juce::KeyPress ('=', ctrl, 0), 120.0, true, 121.0, false },
        { "minus near the bottom", juce::KeyPress ('-'), 45.0, true, 40.0, false },
        { "equals near the top", juce::KeyPress ('='), 295.0, true, 300.0, false },
        { "fractional fader", juce::KeyPress ('-', ctrl, 0), 120.7, true, 119.0, false },
        { "cursor left", juce::KeyPress (juce::KeyPress::leftKey), 120.0, false, 120.0, false },
        { "cursor right", juce::KeyPress (juce::KeyPress::rightKey), 120.0, false, 120.0, false },
        { "cursor up", juce::KeyPress (juce::KeyPress::upKey), 120.0, false, 120.0, false },
        { "cursor down", juce::KeyPress (juce::KeyPress::downKey), 120.0, false, 120.0, false },
        { "other letter", juce::KeyPress ('x'), 120.0, false, 120.0, false },
        { "r", juce::KeyPress ('r'), 120.0, false, 120.0, false },
    };

    int taps = 0;
    window.tapTempoButtonClicked = [&taps] { ++taps; };

    for (const auto& c : cases)
    {
        // Setting the start silently keeps the setup from being announced as a change of its own.
        window.bpmFader.setValue (c.startBpm, juce::dontSendNotification);
        taps = 0;

        // The key goes straight to the window, so the test needs no keyboard focus. The fader is
        // read on the next line with no messages pumped, which requires the step to be applied
        // inside the call.
        EXPECT_EQ (window.keyPressed (c.key), c.handled) << c.what;
        EXPECT_DOUBLE_EQ (window.bpmFader.getValue(), c.bpmAfter) << c.what;

        // The tap goes through the button as a click does, on the next turn of the message loop.
        if (c.taps)
            EXPECT_TRUE (pumpMessagesUntil ([&] { return taps == 1; }, 2000)) << c.what;
        else
            pumpMessages (20);
        // For keys that must not tap, the 20 ms of messages just pumped gave a stray tap the
        // chance to arrive before this count is taken.
        EXPECT_EQ (taps, c.taps ? 1 : 0) << c.what;
    }
}

TEST_F (WindowFixture, FaderChangesFromKeysReachTheValueDisplayAndAreReported)
{
    std::vector<int> reported;
    // The window announces its starting tempo through the message loop. Pumping and then clearing
    // removes that 120, which would otherwise fail the check for 130 below.
    window.bpmSliderValueChanged = [&reported] (int bpm) { reported.push_back (bpm); };
    pumpMessages (50);
    reported.clear();

    ASSERT_TRUE (window.keyPressed (juce::KeyPress ('=')));
    // The fader takes the new value at once, but the label is given time to follow through the
    // message loop. From the starting 120 one press of equals makes 130.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window.bpmValueLabel.getText() == "130"; }, 2000));
    // A little more pumping lets late reports in, so a wrong value that trails the right one is
    // caught too.
    pumpMessages (50);

    // Without this check the loop below would pass on an empty list. How many reports arrive is
    // left open; their value is not.
    ASSERT_FALSE (reported.empty());
    for (auto bpm : reported)
        EXPECT_EQ (bpm, 130);
    EXPECT_DOUBLE_EQ (window.bpmValueSlider.getValue(), 130.0);
}

TEST_F (WindowFixture, BackgroundReleaseReportsFirstThenHidesTheVolumeSlider)
{
    // Calling the handler directly opens the slider before the next line runs, with no wait for
    // the message loop.
    window.volumeButton.onClick();
    ASSERT_TRUE (window.volumeSlider.isVisible());
    ASSERT_TRUE (window.volumeButton.isActive);

    std::vector<bool> sliderShownWhenReported;
    // The callback records the slider's visibility at the moment it runs, which is how the test
    // sees the order of events: true means the report came before the hiding.
    window.backgroundClicked = [&] { sliderShownWhenReported.push_back (window.volumeSlider.isVisible()); };

    const auto where = juce::Point<float> (5.0f, 95.0f);
    window.mouseUp (mouseEvent (window, where, {}, where));

    // Stops the test unless there was exactly one report, which also keeps the index on the next
    // line in range.
    ASSERT_EQ (sliderShownWhenReported.size(), 1u);
    EXPECT_TRUE (sliderShownWhenReported[0]);
    EXPECT_FALSE (window.volumeSlider.isVisible());
    EXPECT_FALSE (window.volumeButton.isActive);

    // Without the slider a release only reports.
    window.mouseUp (mouseEvent (window, where, {}, where));
    EXPECT_EQ (sliderShownWhenReported.size(), 2u);
    EXPECT_FALSE (window.volumeSlider.isVisible());
}

TEST_F (WindowFixture, BeatsControlsStopAtTwoAndThirteen)
{
    // The count moves in steps of one, as the window's own buttons move it.
    window.beatsButtonClicked = [this] (int beats) { window.numBeats = juce::jlimit (2, 13, beats); };

    // The fields after the button are the state expected once it has been pressed.
    struct Step
    {
        juce::Button* button;
        int beats;
        bool minusEnabled;
        bool plusEnabled;
    };

    // The steps build on each other and must stay in this order. The first minus has to give 3, so
    // the window starts at 4 and the count runs 3, 2, 3, 4. Minus goes dead at 2 and comes back at
    // 3.
    const Step steps[] = {
        { &window.beatsMinusButton, 3, true, true },
        { &window.beatsMinusButton, 2, false, true },
        { &window.beatsPlusButton, 3, true, true },
        { &window.beatsPlusButton, 4, true, true },
    };

    for (const auto& step : steps)
    {
        // The handler is called directly, so the press takes effect at once and does not depend on
        // whether the button is enabled.
        step.button->onClick();
        EXPECT_EQ (window.numBeats, step.beats);
        EXPECT_EQ (window.beatsMinusButton.isEnabled(), step.minusEnabled) << step.beats;
        EXPECT_EQ (window.beatsPlusButton.isEnabled(), step.plusEnabled) << step.beats;
        EXPECT_EQ (window.beatsLabel.getText(), juce::String (step.beats));
    }

    // The loop ends because the callback above stores the raised count on each press: nine presses
    // lead from 4 to 13.
    while (window.numBeats < 13)
        window.beatsPlusButton.onClick();
    EXPECT_FALSE (window.beatsPlusButton.isEnabled());
    EXPECT_TRUE (window.beatsMinusButton.isEnabled());
    EXPECT_EQ (window.beatsLabel.getText(), "13");

    // One step back from the upper limit must revive the plus button, so its state has to be
    // worked out afresh after a minus press as well.
    window.beatsMinusButton.onClick();
    EXPECT_TRUE (window.beatsPlusButton.isEnabled());
    EXPECT_EQ (window.beatsLabel.getText(), "12");
}

TEST_F (WindowFixture, FaderStartsAtOneHundredTwentyAndReportsIt)
{
    // Declared before the window so that it outlives it, as the window's callback writes into this
    // list.
    std::vector<int> reported;
    hv::MetronomePopupWindow fresh;
    // The callback is attached after construction and still has to hear the first value, which
    // works because that report waits for the message loop.
    fresh.bpmSliderValueChanged = [&reported] (int bpm) { reported.push_back (bpm); };

    EXPECT_DOUBLE_EQ (fresh.bpmFader.getValue(), 120.0);
    EXPECT_EQ (fresh.bpmValueLabel.getText(), "120");
    EXPECT_TRUE (fresh.playButton.isVisible());
    EXPECT_FALSE (fresh.pauseButton.isVisible());
    EXPECT_FALSE (fresh.volumeSlider.isVisible());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return !reported.empty(); }, 2000));
    for (auto bpm : reported)
        EXPECT_EQ (bpm, 120);
}

TEST (MetronomePopupWindowPicture, Snapshot)
{
    // A dark backdrop with room around the window for the overhanging close button.
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1b1d22)); }
    } backdrop;
    // The window's 1100 by 299.2 has the same 3.676 proportion as the fixture's. It leaves 40
    // pixels at either side and 30 above, room for the close button that sticks out at the top
    // right.
    backdrop.setSize (1180, 340);

    // Declared after the backdrop, so the child is destroyed before its parent.
    hv::MetronomePopupWindow window;
    backdrop.addAndMakeVisible (window);
    window.setFloatBounds ({ 40.0f, 30.0f, 1100.0f, 299.2f });

    // Dot 0 accented and sounding, dot 2 accented; five beats; the volume slider out.
    window.numBeats = 5;
    // The number of dots has to be set before updateVisibleDots, which takes no argument and works
    // from the stored state. The same goes for litDot and highlightDot below.
    window.dots.numVisibleDots = 5;
    window.dots.updateVisibleDots();
    window.updateBeatsControls();
    window.dots.dotList[2]->isAccented = true;
    window.dots.litDot = 0;
    window.dots.highlightDot();
    window.volumeButton.onClick();
    pumpMessages (100);

    const auto image = backdrop.createComponentSnapshot (backdrop.getLocalBounds());
    EXPECT_TRUE (saveArtefact (image, "metronome-window.png"));

    // The outline is drawn in its grey just inside the panel's left edge, half way down.
    const auto panelLeft = 40 + (int)std::ceil (0.01f * 299.2f);
    // The scan covers x 42 to 45, around 40 + 3, and y 180 is the window's middle, 30 + 149.6. The
    // backdrop's brightness is about 0.13, so it cannot pass the 0.3 threshold by itself.
    bool outlineFound = false;
    for (int x = panelLeft - 1; x <= panelLeft + 2; ++x)
        outlineFound = outlineFound || image.getPixelAt (x, 180).getBrightness() > 0.3f;
    EXPECT_TRUE (outlineFound);
}
