/*
 * Checks how an editor turns a stored or requested width into a complete layout, and when it
 * redraws its pictures for that size. The fixture supplies a display and an editor over a
 * processor; a test then resizes the editor or changes its state and compares the result with
 * figures worked out here from the same proportions. Width leads throughout: it is clamped first,
 * the height follows from it, and controls are placed as fractions of both. A test that depends on
 * the display sets it before making the editor, because the first size is already fitted to it.
 * Picture tests also run the display check by hand, since that decides between source images and
 * resampled copies.
 */
#include "ProductEditorBaseFixture.h"

#include "identifiers/CoreIdentifiers.h"

using namespace testing_support;

namespace
{
    /** Every editor arms the store-news check for half a second later: let the last ones run before
        the process ends, so their timers are not left behind. */
    struct PendingTimersEnvironment : ::testing::Environment
    {
        // 700 ms outlasts the half-second delay by 200 ms, enough for a check armed by the very
        // last test.
        void TearDown() override { pumpMessages (700); }
    };

    // The variable exists only so that its initialiser registers the environment before main runs
    // the tests. GoogleTest takes ownership of the object and deletes it, so it must not be
    // deleted here.
    [[maybe_unused]] const auto* const pendingTimers =
        ::testing::AddGlobalTestEnvironment (new PendingTimersEnvironment);

    // Height over width, the inverse of the width-over-height ratio that a JUCE constrainer holds.
    constexpr double aspect = 0.713;

    // Truncates rather than rounds: 900 gives 641.7 and so 641, 1262 gives 899.8 and so 899.
    // Rounding here would put many expected heights one pixel too high.
    int heightFor (int width)
    {
        return (int)(aspect * width);
    }

    /** The size JUCE's VST3 wrapper proposes for a host's request, from the editor's constrainer. */
    juce::Rectangle<int> hostProposal (juce::ComponentBoundsConstrainer& constrainer, int width, int height)
    {
        // Both sides are clamped to the limits before the ratio is applied, so the shape compared
        // below is that of the clamped request, not of the original one.
        auto w =
            juce::jlimit ((double)constrainer.getMinimumWidth(), (double)constrainer.getMaximumWidth(), (double)width);
        auto h = juce::jlimit (
            (double)constrainer.getMinimumHeight(), (double)constrainer.getMaximumHeight(), (double)height);
        const auto ratio = constrainer.getFixedAspectRatio();

        // JUCE reports zero when no fixed ratio is set; the clamped size then stands, and the
        // divisions below are never reached with zero.
        if (ratio != 0.0)
        {
            // Too wide for the ratio: the height is kept and the width reduced. With a ratio of 1
            // / 0.713, 1600 x 900 has the shape 1.78 against 1.40, so the width becomes 900 x
            // 1.4025 = 1262.3.
            if (w / h > ratio)
            {
                w = h * ratio;
                if (w > constrainer.getMaximumWidth())
                {
                    h = constrainer.getMaximumWidth() / ratio;
                    w = constrainer.getMaximumWidth();
                }
            }
            else
            {
                // Too tall, or exact: the width is kept, so 1000 x 1000 becomes 1000 x 713. Should
                // the derived side pass its maximum, that side is pinned there and the other is
                // worked out again from it.
                h = w / ratio;
                if (h > constrainer.getMaximumHeight())
                {
                    w = constrainer.getMaximumHeight() * ratio;
                    h = constrainer.getMaximumHeight();
                }
            }
        }

        // Rounds to the nearest pixel, unlike the editor's truncated height. The 1262.3 x 900
        // above is proposed as 1262 x 900, and the editor has to correct that to 1262 x 899
        // itself.
        return { 0, 0, juce::roundToInt (w), juce::roundToInt (h) };
    }

    /** The size the resize corner proposes when dragged to the given size. */
    juce::Rectangle<int>
    cornerProposal (juce::ComponentBoundsConstrainer& constrainer, juce::Component& editor, int width, int height)
    {
        juce::Rectangle<int> bounds { editor.getX(), editor.getY(), width, height };
        // The flags say that the bottom and right edges are being dragged, so the top left corner
        // stays put. The editor's present bounds go in as the previous ones, so a proposal can
        // depend on the size the last request left behind. The constrainer changes the rectangle
        // in place.
        constrainer.checkBounds (bounds, editor.getBounds(), {}, false, false, true, true);
        return bounds;
    }
} // namespace

//==============================================================================
TEST_F (ProductEditorBaseFixture, InitialSizeFollowsStoredWidthClampedAndFittedToTheDisplay)
{
    struct Case
    {
        int storedWidth;
        int displayHeight;
        int expectedWidth;
        int expectedHeight;
    };

    // The limits show in the numbers. Widths stay within 500 and 5000, and the height within nine
    // tenths of the display's: on 1000 pixels that is 900, and 900 / 0.713 = 1262.3 gives 1262 x
    // 899. On 2160 it is 1944, which gives 2726 x 1943. The display's width sets no limit, as the
    // last case reaches 5000 on a display 3840 wide. Zero and negative stored widths end at the
    // minimum.
    const Case cases[] = {
        { 900, 2160, 900, 641 },        { 1000, 2160, 1000, 713 }, { 2000, 2160, 2000, 1426 },
        { 900, 1000, 900, 641 },        { 1000, 1000, 1000, 713 }, { 2000, 1000, 1262, 899 },
        { 0, 2160, 500, 356 },          { -5, 2160, 500, 356 },    { 1000000, 2160, 2726, 1943 },
        { 1000000, 20000, 5000, 3565 },
    };

    for (const auto& c : cases)
    {
        useDisplay (displayWith (3840, c.displayHeight));
        auto& editor = makeEditor (c.storedWidth);

        EXPECT_EQ (editor.getWidth(), c.expectedWidth) << c.storedWidth << " on " << c.displayHeight;
        EXPECT_EQ (editor.getHeight(), c.expectedHeight) << c.storedWidth << " on " << c.displayHeight;
        // The stored value is replaced by the clamped one, so -5 becomes 500 and 1000000 becomes
        // whatever fitted the display.
        EXPECT_EQ (processor->uiWidth.load(), c.expectedWidth) << "layout stores the width it used";
    }
}

TEST_F (ProductEditorBaseFixture, ResizeRequestsOfAnyShapeSettleAtTheAspectWithinTheLimits)
{
    // A display large enough that only the editor's own limits apply.
    useDisplay (displayWith (12000, 9000));
    auto& editor = makeEditor (900);
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 1.0 / aspect, 1.0e-6);

    // Besides shapes that are too wide, too tall, too small and too large, the list holds sizes a
    // pixel or so from a settled one, such as 1261 x 899 and 1262 x 900, where rounding and
    // truncation can disagree.
    const juce::Point<int> requests[] = { { 1600, 900 }, { 1600, 1140 }, { 1000, 1000 }, { 300, 200 },
                                          { 200, 900 },  { 7000, 2000 }, { 9000, 9000 }, { 1261, 899 },
                                          { 1262, 900 }, { 501, 357 },   { 4999, 3565 }, { 2431, 1733 } };

    for (const auto& request : requests)
    {
        // The same editor serves every request, so each one starts from the size where the
        // previous one settled.
        for (const auto fromHost : { true, false })
        {
            const auto proposal = fromHost ? hostProposal (*constrainer, request.x, request.y)
                                           : cornerProposal (*constrainer, editor, request.x, request.y);
            editor.setSize (proposal.getWidth(), proposal.getHeight());

            const auto w = editor.getWidth();
            SCOPED_TRACE (juce::String (fromHost ? "host " : "corner ") + juce::String (request.x) + " x "
                          + juce::String (request.y));
            EXPECT_GE (w, 500);
            EXPECT_LE (w, 5000);
            // No exact width is expected, because the host and the corner may settle one request
            // differently. What must hold is the range and a height derived from whichever width
            // was chosen.
            EXPECT_EQ (editor.getHeight(), heightFor (w));

            // Asked again for the size it settled at, the editor stays there.
            editor.setSize (w, editor.getHeight());
            // Working the width back from the truncated height would make the editor shrink at
            // each repeat: 899 / 0.713 is 1260.9, already less than the 1262 it came from.
            EXPECT_EQ (editor.getWidth(), w);
            EXPECT_EQ (editor.getHeight(), heightFor (w));
        }
    }
}

TEST_F (ProductEditorBaseFixture, DisplayLimitsAResizeAsItLimitsTheFirstSize)
{
    useDisplay (displayWith (3840, 1000));
    auto& editor = makeEditor (900);

    // setSize does not pass through the constrainer, so the limit seen here is applied by the
    // editor's own resizing. 2000 x 1426 already has the right shape; only the display's height is
    // in the way.
    editor.setSize (2000, 1426);

    EXPECT_EQ (editor.getWidth(), 1262);
    EXPECT_EQ (editor.getHeight(), 899);
}

//==============================================================================
TEST_F (ProductEditorBaseFixture, MainControlsTakeTheirCanvasRectanglesScaledToTheEditor)
{
    // 1215 is half the canvas width of 2430, which makes the horizontal scale exactly 0.5. The
    // height truncates from 866.3 to 866, so the vertical scale is 866 / 1733 = 0.4997.
    auto& editor = makeEditor (1215);
    ASSERT_EQ (editor.getWidth(), 1215);
    ASSERT_EQ (editor.getHeight(), 866);

    const auto knob = placedArea (editor.mainKnob);
    EXPECT_NEAR (knob.getX(), 826.5f, 0.01f);
    EXPECT_NEAR (knob.getY(), 317.317f, 0.01f);
    EXPECT_NEAR (knob.getWidth(), 300.0f, 0.01f);
    EXPECT_NEAR (knob.getHeight(), 299.827f, 0.01f);
    // The integer bounds are the smallest whole-pixel rectangle around the exact one: 826.5 to
    // 1126.5 becomes 826 to 1127, hence 301 wide. The fraction survives only in the float area.
    EXPECT_EQ (editor.mainKnob.getBounds(), juce::Rectangle<int> (826, 317, 301, 301));

    struct Case
    {
        const char* name;
        hv::FloatPrecisionPositioner* widget;
        juce::Rectangle<float> canvas;
    };

    const Case cases[] = {
        { "power", editor.powerButton.get(), { 625, 782, 312, 360 } },
        { "lamp 1", editor.lamp1.get(), { 796, 507, 737, 656 } },
        { "switch 1", editor.switch1.get(), { 1374, 741, 166, 234 } },
        { "switch 2", editor.switch2.get(), { 1374, 741, 166, 234 } },
        { "lamp 2", editor.lamp2.get(), { 796, 507, 737, 656 } },
        { "background", &editor.backgroundImage, { 0, 0, 2430, 1733 } },
    };

    // Each axis has its own factor. Scaling the lamps' y of 507 by 0.5 would give 253.5 instead of
    // 253.35, well outside the tolerance of 0.01.
    const auto sx = 1215.0f / 2430.0f;
    const auto sy = 866.0f / 1733.0f;
    for (const auto& c : cases)
    {
        ASSERT_NE (c.widget, nullptr) << c.name;
        const auto area = placedArea (*c.widget);
        EXPECT_NEAR (area.getX(), c.canvas.getX() * sx, 0.01f) << c.name;
        EXPECT_NEAR (area.getY(), c.canvas.getY() * sy, 0.01f) << c.name;
        EXPECT_NEAR (area.getWidth(), c.canvas.getWidth() * sx, 0.01f) << c.name;
        EXPECT_NEAR (area.getHeight(), c.canvas.getHeight() * sy, 0.01f) << c.name;
    }
}

TEST_F (ProductEditorBaseFixture, LevelRowPlacesCabinetMenuLabelsAndFadersFromTheAnchors)
{
    auto& editor = makeEditor (1000);
    const auto W = 1000.0f, H = 713.0f;
    // The row's centre line lies at 675.92 for this height, and the tool buttons sit 0.005 of the
    // height above it, at 672.36. Labels, faders and meters hang on the first, the two menu
    // buttons on the second.
    const auto r = 0.948f * H;
    const auto c = r - 0.005f * H;

    EXPECT_FLOAT_EQ (editor.getMeterRowY(), r);
    EXPECT_FLOAT_EQ (editor.getToolButtonsCentreY(), c);

    const auto cab = placedArea (editor.cabMenuButton);
    EXPECT_NEAR (cab.getCentreX(), 0.905f * W, 0.01f);
    EXPECT_NEAR (cab.getCentreY(), c, 0.01f);
    EXPECT_NEAR (cab.getHeight(), 0.0473f * H, 0.01f);
    EXPECT_EQ (placedArea (editor.irComboBox), cab) << "the list opens from the cabinet button";

    const auto menu = placedArea (editor.menuButton);
    EXPECT_NEAR (menu.getCentreX(), 0.957f * W, 0.01f);
    EXPECT_NEAR (menu.getWidth(), 1.0732f * 0.053f * H, 0.01f);

    // A label ends a quarter of its own text height before the anchor of its meter: 109.7 - 5.08 =
    // 104.62 for the input.
    const auto lh = 0.0285f * H;
    const auto inLabel = placedArea (editor.inputLabel);
    EXPECT_NEAR (inLabel.getRight(), 0.1097f * W - 0.25f * lh, 0.01f);
    EXPECT_NEAR (inLabel.getCentreY(), r, 0.01f);
    EXPECT_NEAR (editor.inputLabel.getFont().getHeight(), lh, 0.01f) << "the text is as high as the label";
    EXPECT_NEAR (placedArea (editor.outputLabel).getRight(), 0.362f * W - 0.25f * lh, 0.01f);

    // The fader is wider than its meter track but drawn at 0.92 of that size, so it starts 0.92 x
    // 0.04 x 179 = 6.6 pixels left of the track's anchor at 362.
    const auto mw = 0.179f * W;
    const auto fader = placedArea (editor.outputFader);
    EXPECT_NEAR (fader.getX(), 0.362f * W - 0.92f * 0.04f * mw, 0.01f);
    EXPECT_NEAR (fader.getWidth(), 0.92f * 1.08f * mw, 0.01f);
    EXPECT_NEAR (fader.getY(), r - 0.36f * 0.035f * H, 0.01f);

    EXPECT_NEAR (editor.knobValueLabel.labelHeight, 1.3f * 0.035f * H, 0.001f);
    EXPECT_NEAR (editor.inputValueLabel.labelWidth, 1.76f * 1.3f * 0.035f * H, 0.001f);
}

TEST_F (ProductEditorBaseFixture, MeterRowsFollowTheChannelCountsAndInputMode)
{
    struct Case
    {
        int ins;
        bool mono;
        int outs;
        bool secondInput;
        bool secondOutput;
    };

    // A second input meter needs two inputs and mono mode off; the second output meter depends on
    // the output count alone. The first two rows differ only in the mode, to show that it leaves
    // the outputs untouched.
    const Case cases[] = {
        { 2, true, 2, false, true },
        { 2, false, 2, true, true },
        { 1, false, 1, false, false },
        { 2, false, 1, true, false },
    };

    auto& editor = makeEditor (1000);
    const auto H = 713.0f;
    const auto r = 0.948f * H;
    const auto m = 0.0032f * H;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ins) + (c.mono ? " mono " : " stereo ") + juce::String (c.outs));
        auto& state = processor->guiState;
        // The properties are written on the message thread and the results read straight
        // afterwards without pumping messages, so the editor has to react before setProperty
        // returns.
        state.setProperty (hv::ids::numInputChannels, c.ins, nullptr);
        state.setProperty (hv::ids::monoInputMode, c.mono, nullptr);
        state.setProperty (hv::ids::numOutputChannels, c.outs, nullptr);

        EXPECT_EQ (editor.inputMeterR.isVisible(), c.secondInput);
        EXPECT_EQ (editor.outputMeterR.isVisible(), c.secondOutput);

        // Laid out again at once: a pair straddles the row, a single meter sits on it.
        const auto inTop = placedArea (editor.inputMeterL).getY();
        const auto outTop = placedArea (editor.outputMeterL).getY();
        // With m at 2.28, the upper meter of a pair starts at 673.20 and the lower one at 677.13,
        // while a single input meter starts at 675.09. Single input and output meters use
        // different offsets, 0.365 and 0.5.
        EXPECT_NEAR (inTop, c.secondInput ? r - 1.195f * m : r - 0.365f * m, 0.01f);
        EXPECT_NEAR (outTop, c.secondOutput ? r - 1.195f * m : r - 0.5f * m, 0.01f);
        // The right meter keeps its place in the lower half even while hidden, so this holds in
        // the single-meter cases too.
        EXPECT_NEAR (placedArea (editor.inputMeterR).getY(), r + 0.53f * m, 0.01f);
        EXPECT_NEAR (placedArea (editor.outputMeterL).getWidth(), 0.179f * 1000.0f, 0.01f);
    }
}

TEST_F (ProductEditorBaseFixture, OnlyVisibleMessagePopupsAreCentredAtALayout)
{
    auto& editor = makeEditor (1000);
    // A place and size no layout would choose, so any move of the hidden popup shows up.
    const juce::Rectangle<float> parked { 1.0f, 2.0f, 30.0f, 20.0f };
    editor.fileTooLargePopup.setFloatBounds (parked);
    editor.irErrorPopup.setFloatBounds (parked);
    editor.irErrorPopup.setVisible (true);

    // The size has to change, because JUCE calls resized only when it does. 1400 x 0.713 is 998.2,
    // so the request is kept as it is.
    editor.setSize (1400, 998);

    const auto pw = 0.4f * 1400.0f;
    const auto shown = placedArea (editor.irErrorPopup);
    EXPECT_NEAR (shown.getCentreX(), 700.0f, 0.01f);
    EXPECT_NEAR (shown.getCentreY(), 998.0f / 2.0f, 0.01f);
    EXPECT_NEAR (shown.getWidth(), pw, 0.01f);
    EXPECT_NEAR (shown.getHeight(), 0.48f * pw, 0.01f);
    EXPECT_EQ (placedArea (editor.fileTooLargePopup), parked);
}

//==============================================================================
TEST_F (ProductEditorBaseFixture, ImageComponentsFollowTheConfiguration)
{
    auto& product = makeEditor (1000);
    ASSERT_EQ (product.imageComponents.size(), 4);
    // The order is part of the check: power button, background, then the switches. The lamps are
    // not in the list even when the configuration creates them.
    EXPECT_EQ (product.imageComponents[0], product.powerButton.get());
    EXPECT_EQ (product.imageComponents[1], &product.backgroundImage);
    EXPECT_EQ (product.imageComponents[2], product.switch1.get());
    EXPECT_EQ (product.imageComponents[3], product.switch2.get());

    // An empty configuration creates neither switches nor lamps, so their pointers stay null and
    // code that uses them has to test first.
    auto& bare = makeEditor (1000, ProductBaseEditor::Config {});
    EXPECT_EQ (bare.switch1, nullptr);
    EXPECT_EQ (bare.switch2, nullptr);
    EXPECT_EQ (bare.lamp1, nullptr);
    EXPECT_EQ (bare.lamp2, nullptr);
    EXPECT_FALSE (bare.backgroundLed.isShowing());
    ASSERT_EQ (bare.imageComponents.size(), 2);
    EXPECT_EQ (bare.imageComponents[0], bare.powerButton.get());
    EXPECT_EQ (bare.imageComponents[1], &bare.backgroundImage);
}

TEST_F (ProductEditorBaseFixture, ScaleOneDisplayResamplesAtEveryResize)
{
    useDisplay (displayWith (3840, 2160, 1.0));
    auto& editor = makeEditor (1000);
    editor.checkDisplayScale();
    ASSERT_FALSE (editor.isHighDensityDisplay);

    auto passes = 0;
    // Installed after the editor is made and the display checked, so passes from the set-up are
    // not counted. The count is read right after setSize without waiting, so the pass must be
    // complete by then.
    editor.resamplingThread->onFinished = [&passes] { ++passes; };

    editor.setSize (1215, 866);

    EXPECT_EQ (passes, 1);
    EXPECT_EQ (processor->uiWidth.load(), 1215);
    for (auto* component : editor.imageComponents)
    {
        EXPECT_FALSE (component->useSourceImages);
        EXPECT_TRUE (component->resampledImagesReady.load());
        // The scale is the editor's width over the canvas width, 1215 / 2430 = 0.5; the power
        // button's copy is made half a percent larger, at 0.5025.
        const auto expected = component == editor.powerButton.get() ? 0.5 * 1.005 : 0.5;
        EXPECT_NEAR (component->scale.load(), expected, 1.0e-9);
    }

    // The background's copy is the canvas picture at the editor's size.
    ASSERT_GT (editor.backgroundImage.resampledImages.size(), 0);
    EXPECT_EQ (editor.backgroundImage.resampledImages[0]->getWidth(), 1215);
}

TEST_F (ProductEditorBaseFixture, HighDensityDisplayDrawsSourcesAndNeverResamples)
{
    useDisplay (displayWith (1920, 1080, 2.0));
    auto& editor = makeEditor (1000);
    editor.checkDisplayScale();
    ASSERT_TRUE (editor.isHighDensityDisplay);

    auto passes = 0;
    editor.resamplingThread->onFinished = [&passes] { ++passes; };
    // A rescale at the new size would set this to 0.5, so an unchanged value shows that the resize
    // skipped the rescale as well as the resampling.
    const auto scaleBefore = editor.backgroundImage.scale.load();

    editor.setSize (1215, 866);

    EXPECT_EQ (passes, 0);
    for (auto* component : editor.imageComponents)
        EXPECT_TRUE (component->useSourceImages);
    EXPECT_EQ (editor.backgroundImage.scale.load(), scaleBefore);

    // Moving to a scale-one display: one rescale and one resampled layout.
    useDisplay (displayWith (1920, 1080, 1.0));
    // The new display is noticed only in this call. No resize follows, so the switch itself has to
    // bring the copies up to date for the 1215 pixels chosen while they were unused.
    editor.checkDisplayScale();

    EXPECT_FALSE (editor.isHighDensityDisplay);
    EXPECT_EQ (passes, 1);
    for (auto* component : editor.imageComponents)
    {
        EXPECT_FALSE (component->useSourceImages);
        EXPECT_TRUE (component->resampledImagesReady.load());
    }
}

TEST_F (ProductEditorBaseFixture, RescaleMarksCopiesStaleWithoutResampling)
{
    auto& editor = makeEditor (1000);
    auto passes = 0;
    editor.resamplingThread->onFinished = [&passes] { ++passes; };

    // Called on its own, this sets the new scale and clears the ready flags, but starts no pass.
    editor.rescaleImages();

    EXPECT_EQ (passes, 0);
    for (auto* component : editor.imageComponents)
        EXPECT_FALSE (component->resampledImagesReady.load());
    EXPECT_NEAR (editor.powerButton->scale.load(), 1000.0 / 2430.0 * 1.005, 1.0e-9);
}

TEST_F (ProductEditorBaseFixture, SnapshotDrawsTheFaceWithItsControls)
{
    auto& editor = makeEditor (900);
    processor->guiState.setProperty (hv::ids::numOutputChannels, 2, nullptr);
    // The editor is already 900 x 641, and setting the same size again would do nothing. Going
    // through 901 x 642 forces a full layout at the final size.
    editor.setSize (901, 642);
    editor.setSize (900, 641);
    editor.updateLevelMeters (0.5f, 0.0f, 1.0f, 0.25f, 0.0f);

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    ASSERT_TRUE (saveArtefact (image, "product_editor_base_900x641.png"));

    // Not one flat colour, and the knob's area differs from the plain background beside it.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto first = pixels.getPixelColour (0, 0);
    auto differing = 0;
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            if (pixels.getPixelColour (x, y) != first)
                ++differing;
    // Every seventh pixel in both directions is one in 49, about 11800 samples here; a quarter of
    // them, 2943, must differ from the corner pixel.
    EXPECT_GT (differing, image.getWidth() * image.getHeight() / 49 / 4);

    const auto knob = editor.mainKnob.getBounds();
    const juce::Image knobOnly = image.getClippedImage (knob);
    // The knob's rectangle fits both pictures only because the background's resampled copy has the
    // editor's own pixel size; a source image would need canvas coordinates.
    const juce::Image withoutControls = editor.backgroundImage.resampledImages[0]->getClippedImage (knob);
    EXPECT_GT (pixelMismatches (knobOnly, withoutControls), knob.getWidth() * knob.getHeight() / 10);
}

TEST_F (ProductEditorBaseFixture, ProductMeterRowMovesTheToolsRowWithIt)
{
    // A product that puts its meter row at 0.97 of the height, as this product's editor does.
    struct LowerRow : ProductBaseEditor
    {
        using ProductBaseEditor::ProductBaseEditor;
        // Uses the current height, so the row moves with every resize.
        float getMeterRowY() override { return 0.97f * (float)getHeight(); }
    };

    LowerRow editor (*processor);
    // While the base constructor runs, virtual calls do not reach this override, so a layout made
    // there would use the base row. Two different sizes afterwards guarantee a layout with the
    // override, whatever size construction left.
    editor.setSize (901, 642);
    editor.setSize (900, 641);

    // The tools keep their distance of 0.005 of the height above the row: 0.97 - 0.005 = 0.965, or
    // 618.57 of 641 pixels.
    EXPECT_NEAR (editor.getToolButtonsCentreY(), 0.965f * 641.0f, 0.001f);
    EXPECT_NEAR (placedArea (editor.cabMenuButton).getCentreY(), 0.965f * 641.0f, 0.01f);
    EXPECT_NEAR (placedArea (editor.menuButton).getCentreY(), 0.965f * 641.0f, 0.01f);
    EXPECT_NEAR (placedArea (editor.inputLabel).getCentreY(), 0.97f * 641.0f, 0.01f);
}
