// The tuner panel: frequency to note, deviation, LEDs and arrow; the count that clears the display;
// the layout of the LED arc and what the painting shows.
#include "TunerTestSupport.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

using namespace hv;
using namespace testing_support;

namespace
{
    // One row of the table below: reference and frequency go in, the other members are compared
    // with what the tuner reports. ledIndex counts from the centre while litLeds counts from the
    // left, so index 2 belongs to LED 12 and index -5 to LED 5.
    struct PitchCase
    {
        const char* what;
        float reference;
        float frequency;
        const char* note;
        int ledIndex;
        bool arrow;
        std::vector<std::pair<int, float>> litLeds; // every other LED dark
    };

    // Walks through the whole arc rather than just the listed LEDs, so stray light fails too. An
    // empty list demands that the arc is dark. The tolerance of 0.01 leaves room for levels
    // rounded to two decimals.
    void expectLeds (const TunerComponent& tuner, const std::vector<std::pair<int, float>>& lit, const char* what)
    {
        for (int led = 0; led < numTunerLeds; ++led)
        {
            float expected = 0.0f;
            for (auto [index, level] : lit)
                if (index == led)
                    expected = level;
            EXPECT_NEAR (tuner.getLedLevel (led), expected, 0.01f) << what << ", LED " << led;
        }
    }

    struct TunerComponentTest : ::testing::Test
    {
        // Has to stay first: members are built in the order of declaration and destroyed in
        // reverse, so JUCE is running for the whole life of the parameters and the tuner.
        juce::ScopedJuceInitialiser_GUI gui;
        TunerParameters parameters;
        TunerComponent tuner { parameters.state };
    };
} // namespace

TEST_F (TunerComponentTest, FrequencyBecomesNoteDeviationLedsAndArrow)
{
    // The light is shared between the two LEDs around deviation x 20: 1.57 leaves 0.43 on LED 11
    // and 0.57 on LED 12, while the index rounds to 2. A whole value, as -0.25 x 20 = -5, lights
    // one LED. At 0.4 cent the arrow shows, at 0.8 cent it is gone although the index is 0 in
    // both, so the arrow's limit is the tighter one.
    const PitchCase cases[] = {
        { "in tune", 440.0f, 440.0f, "A", 0, true, { { 10, 1.0f } } },
        // +7.85 cent: deviation x 20 = 1.57.
        { "7.85 cent sharp", 440.0f, 442.0f, "A", 2, false, { { 12, 0.57f }, { 11, 0.43f } } },
        { "A sharp", 440.0f, 466.16f, "Asharp", 0, true, { { 10, 1.0f } } },
        { "low E", 440.0f, 82.407f, "E", 0, true, { { 10, 1.0f } } },
        // -1.51 semitones rounds to -2: G, 0.49 semitone sharp.
        { "reference 480", 480.0f, 440.0f, "G", 10, false, { { 20, 0.87f }, { 19, 0.13f } } },
        { "0.4 cent sharp", 440.0f, semitonesFrom (440.0f, 0.004), "A", 0, true, { { 10, 0.92f }, { 11, 0.08f } } },
        { "0.8 cent sharp", 440.0f, semitonesFrom (440.0f, 0.008), "A", 0, false, { { 10, 0.84f }, { 11, 0.16f } } },
        { "0.8 cent flat", 440.0f, semitonesFrom (440.0f, -0.008), "A", 0, false, { { 10, 0.84f }, { 9, 0.16f } } },
        { "a quarter tone flat", 440.0f, semitonesFrom (440.0f, -0.25), "A", -5, false, { { 5, 1.0f } } },
    };

    for (const auto& c : cases)
    {
        // A new tuner for each row, so a note or light left over from the row before cannot make a
        // check pass.
        TunerComponent fresh { parameters.state };
        fresh.referencePitch = c.reference;
        fresh.updatePitch (c.frequency);

        EXPECT_FALSE (fresh.hasNoPitch()) << c.what;
        EXPECT_EQ (fresh.getNoteName(), juce::String (c.note)) << c.what;
        EXPECT_EQ (fresh.getLedIndex(), c.ledIndex) << c.what;
        EXPECT_EQ (fresh.isArrowShown(), c.arrow) << c.what;
        expectLeds (fresh, c.litLeds, c.what);
    }
}

// Covers the far end of the arc: 0.5 x 20 = 10 puts the light on LED 20, the last one, so no
// visible part of it goes to a neighbour.
TEST_F (TunerComponentTest, HalfASemitoneSharpLightsTheLastLedAlone)
{
    // 1.5 semitones below the reference lies half way between two notes; the upper half rounds away
    // from zero, so the note below shows at +0.5. One step lower keeps the tie's side in float.
    const auto frequency = std::nextafter (semitonesFrom (440.0f, -1.5), 0.0f);
    tuner.updatePitch (frequency);

    EXPECT_EQ (tuner.getNoteName(), "G");
    EXPECT_NEAR (tuner.getDeviation(), 0.5f, 1.0e-4f);
    EXPECT_EQ (tuner.getLedIndex(), 10);
    EXPECT_FALSE (tuner.isArrowShown());
    expectLeds (tuner, { { 20, 1.0f } }, "half a semitone sharp");
}

TEST_F (TunerComponentTest, StartsIdleWithEveryLedDark)
{
    EXPECT_TRUE (tuner.hasNoPitch());
    EXPECT_EQ (tuner.getNoteName(), "-");
    EXPECT_FALSE (tuner.isArrowShown());
    expectLeds (tuner, {}, "idle");
}

TEST_F (TunerComponentTest, FifteenCallsWithoutPitchClearTheNoteAndAPitchRestartsTheCount)
{
    const auto noPitch = [this] (int calls)
    {
        for (int i = 0; i < calls; ++i)
        {
            // The values take turns within a run, so 14 calls contain each kind at least three
            // times. Were one kind not counted, the fifteenth call would come too early to clear
            // the display.
            const float none[] = {
                -1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()
            };
            tuner.updatePitch (none[i % 4]); // each means no pitch
        }
    };

    tuner.updatePitch (440.0f);
    noPitch (14);
    EXPECT_EQ (tuner.getNoteName(), "A");
    EXPECT_FALSE (tuner.hasNoPitch());
    expectLeds (tuner, { { 10, 1.0f } }, "after 14 calls");

    // Still an A, so the name does not change here. Without the restart the count would reach 15
    // on the first call of the next run and clear the note.
    tuner.updatePitch (442.0f); // restarts the count
    noPitch (14);
    EXPECT_EQ (tuner.getNoteName(), "A");

    noPitch (1);
    EXPECT_TRUE (tuner.hasNoPitch());
    EXPECT_EQ (tuner.getNoteName(), "-");
    EXPECT_FALSE (tuner.isArrowShown());
    expectLeds (tuner, {}, "cleared");

    // Idle stays idle, and the next pitch shows at once.
    noPitch (30);
    tuner.updatePitch (329.63f);
    EXPECT_EQ (tuner.getNoteName(), "E");
}

TEST_F (TunerComponentTest, AFrequencyBelowTheNoteTableLeavesTheDisplayAsItWas)
{
    tuner.updatePitch (440.0f);
    // Against 440 Hz, 43 Hz lies 40.3 semitones down and rounds to -40; against 480 Hz it lies
    // 41.8 down and rounds to -42. Changing the reference does not by itself redraw the note that
    // is already shown.
    tuner.referencePitch = 480.0f;
    tuner.updatePitch (43.0f); // 42 semitones below the reference: before the table's low E

    EXPECT_EQ (tuner.getNoteName(), "A");
    EXPECT_EQ (tuner.getLedIndex(), 0);
    EXPECT_TRUE (tuner.isArrowShown());
}

TEST_F (TunerComponentTest, LedArcFollowsTheDisplayArea)
{
    tuner.setFloatBounds ({ 10.3f, 20.6f, 1000.0f, 301.693f });
    const auto r = tuner.floatLocalBounds;

    // The display is centred across the panel and the LED area lies inside it: 0.011 of the width
    // comes off on each side and 0.037 of the height at top and bottom, hence 0.022 and 0.074
    // below. At a width of 1000 the display is 977.67 wide and the LED area 955.67.
    const auto displayWidth = 0.9776728f * r.getWidth();
    const auto ledX = r.getX() + 0.5f * r.getWidth() - displayWidth / 2.0f + 0.011f * r.getWidth();
    const auto ledY = r.getY() + 0.083f * r.getHeight() + 0.037f * r.getHeight();
    const auto ledW = displayWidth - 0.022f * r.getWidth();
    const auto ledH = 0.27228808f * displayWidth - 0.074f * r.getHeight();

    // Fractions of the LED area for both ends and the centre: LED 0 starts 0.093 x 955.67 = 88.9
    // right of the area's left edge.
    struct
    {
        int led;
        float x, y, w, h;
    } const rows[] = { { 0, 0.093f, 0.614f, 0.043f, 0.114f },
                       { 10, 0.481f, 0.459f, 0.044f, 0.083f },
                       { 20, 0.87f, 0.611f, 0.043f, 0.114f } };

    for (const auto& row : rows)
    {
        const auto rect = tuner.getLedRect (row.led);
        EXPECT_NEAR (rect.getX(), ledX + row.x * ledW, 1.0e-3f) << row.led;
        EXPECT_NEAR (rect.getY(), ledY + row.y * ledH, 1.0e-3f) << row.led;
        EXPECT_NEAR (rect.getWidth(), row.w * ledW, 1.0e-3f) << row.led;
        EXPECT_NEAR (rect.getHeight(), row.h * ledH, 1.0e-3f) << row.led;
    }

    // Neighbours step from left to right and the arc is lowest in the middle.
    for (int led = 1; led < numTunerLeds; ++led)
        EXPECT_GT (tuner.getLedRect (led).getX(), tuner.getLedRect (led - 1).getX()) << led;
    // Y grows downwards in JUCE, so the smaller value puts the centre LED higher on the screen
    // than both ends.
    EXPECT_LT (tuner.getLedRect (10).getY(), tuner.getLedRect (0).getY());
    EXPECT_LT (tuner.getLedRect (10).getY(), tuner.getLedRect (20).getY());
}

TEST_F (TunerComponentTest, ControlsSitUnderTheDisplay)
{
    tuner.setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 301.693f });
    const auto h = 301.693f;

    // floatBounds is relative to the button's whole-pixel position, so the sum gives the area in
    // the tuner's own coordinates. The width follows from the height: 0.11 x 301.693 = 33.19 high,
    // 2.57 times that = 85.29 wide.
    const auto mute = tuner.muteButton.floatBounds + tuner.muteButton.getPosition().toFloat();
    EXPECT_NEAR (mute.getHeight(), 0.11f * h, 1.0e-3f);
    EXPECT_NEAR (mute.getWidth(), 2.57f * 0.11f * h, 1.0e-3f);
    EXPECT_NEAR (mute.getRight(), 875.25f, 1.0e-3f);
    EXPECT_NEAR (mute.getY(), 0.789f * h, 1.0e-3f);

    const auto slider = tuner.fineTuneSlider.floatBounds + tuner.fineTuneSlider.getPosition().toFloat();
    EXPECT_NEAR (slider.getX(), 130.0f, 1.0e-3f);
    EXPECT_NEAR (slider.getY(), 0.805f * h, 1.0e-3f);
    EXPECT_NEAR (slider.getHeight(), 0.078f * h, 1.0e-3f);
    EXPECT_NEAR (slider.getWidth(), 3.8f * 0.078f * h, 1.0e-3f);
}

TEST_F (TunerComponentTest, ControlsCarryTheirTextsAndReportChanges)
{
    EXPECT_EQ (tuner.muteButton.getName(), "Mute");
    EXPECT_EQ (tuner.muteButton.getHelpText(), "Mutes the audio while tuning the instrument");
    EXPECT_EQ (tuner.fineTuneSlider.getName(), "Tuner Pitch");
    EXPECT_EQ (tuner.fineTuneSlider.getHelpText(), "Set referefence pitch for the tuner.");
    EXPECT_EQ (tuner.fineTuneSlider.getMinimum(), 400.0);
    EXPECT_EQ (tuner.fineTuneSlider.getMaximum(), 480.0);
    EXPECT_EQ (tuner.fineTuneSlider.getInterval(), 1.0);
    EXPECT_FALSE (tuner.fineTuneSlider.getSliderSnapsToMousePosition());

    std::vector<bool> mutes;
    std::vector<float> references;
    tuner.muteButtonClicked = [&] (bool on) { mutes.push_back (on); };
    tuner.onFineTuneValueChange = [&] (float hz) { references.push_back (hz); };

    // triggerClick posts a message instead of calling back at once, so the callback runs while the
    // messages are pumped. The slider's synchronous notification below has arrived when setValue
    // returns.
    tuner.muteButton.triggerClick();
    pumpMessagesUntil ([&] { return !mutes.empty(); });
    tuner.fineTuneSlider.setValue (452.0, juce::sendNotificationSync);

    EXPECT_EQ (mutes, std::vector<bool> { true });
    EXPECT_EQ (references, std::vector<float> { 452.0f });
    EXPECT_EQ (tuner.referencePitch, 452.0f);

    // The new reference moves the notes: 452 Hz is now in tune.
    tuner.updatePitch (452.0f);
    // Against 440 Hz, 452 Hz would also be an A, 0.47 semitone sharp; it is the arrow that proves
    // the new reference is in use.
    EXPECT_EQ (tuner.getNoteName(), "A");
    EXPECT_TRUE (tuner.isArrowShown());
}

TEST_F (TunerComponentTest, PaintingLightsTheLedsOfTheDeviationAndShowsTheArrowInTune)
{
    // arrowArea below is given in pixels of this size, so it has to move if the width changes.
    tuner.setFloatBounds ({ 0.0f, 0.0f, 1200.0f, 1200.0f * 0.301693f });
    const auto paint = [this] { return tuner.createComponentSnapshot (tuner.getLocalBounds(), true, 1.0f); };
    const auto ledArea = [this] (int led) { return tuner.getLedRect (led).getSmallestIntegerContainer(); };
    const auto arrowArea = juce::Rectangle<int> (587, 214, 26, 29); // inside the arrow, above the note

    const auto idle = paint();
    tuner.updatePitch (442.0f);
    const auto sharp = paint();
    tuner.updatePitch (440.0f);
    const auto inTune = paint();

    // 442 Hz lights LED 12 fully and LED 11 part way; every other LED stays as it was.
    EXPECT_GT (pixelMismatches (idle, sharp, ledArea (12)), 50);
    EXPECT_GT (pixelMismatches (idle, sharp, ledArea (11)), 50);
    for (int led : { 0, 5, 9, 10, 13, 20 })
        EXPECT_EQ (pixelMismatches (idle, sharp, ledArea (led)), 0) << led;
    EXPECT_EQ (pixelMismatches (idle, sharp, arrowArea), 0);

    // LED 11 is less bright than LED 12 (partly lit against fully lit frames).
    const auto brightness = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        double sum = 0.0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += image.getPixelAt (x, y).getBrightness();
        return sum / (double)area.getWidth() / (double)area.getHeight();
    };
    EXPECT_GT (brightness (sharp, ledArea (12)), brightness (sharp, ledArea (11)));
    EXPECT_GT (brightness (sharp, ledArea (11)), brightness (idle, ledArea (11)));

    // In tune: the centre LED and the arrow.
    EXPECT_GT (pixelMismatches (idle, inTune, ledArea (10)), 50);
    EXPECT_GT (pixelMismatches (idle, inTune, arrowArea), 50);
    // LED 12 was lit for 442 Hz, so this also shows that the old light goes out.
    EXPECT_EQ (pixelMismatches (idle, inTune, ledArea (12)), 0);
}
