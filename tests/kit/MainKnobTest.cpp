// The filmstrip knobs (the main knob and the pan knob): which frame a value shows, how frames are
// found, and the main knob's keys.
#include "kit/MainKnob.h"
#include "kit/KnobFrames.h"
#include "kit/PanKnob.h"
#include "resources/CheckedResource.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    juce::Image decode (const char* resourceName)
    {
        int size = 0;
        const auto* data = getCheckedBinaryResource (resourceName, size);
        if (data == nullptr || size <= 0)
            return {};
        return juce::ImageFileFormat::loadFrom (data, (size_t)size);
    }

    /** The largest difference of any channel over the whole of two images of one size. */
    int maxDifference (const juce::Image& a, const juce::Image& b)
    {
        int worst = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                for (const auto d : { p.getAlpha() - q.getAlpha(),
                                      p.getRed() - q.getRed(),
                                      p.getGreen() - q.getGreen(),
                                      p.getBlue() - q.getBlue() })
                    worst = juce::jmax (worst, std::abs (d));
            }
        return worst;
    }

    bool isBlank (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    }

    // The big knob's filmstrip is 320 × 309 pixels a frame.
    const juce::Rectangle<float> nativeSize { 0.0f, 0.0f, 320.0f, 309.0f };
} // namespace

TEST (MainKnob, ValueChoosesTheFrameByProportion)
{
    MainKnob knob ("DialWithRef0", 126);
    knob.setRange (0.0, 10.0);

    struct Case
    {
        double value;
        int frame;
    };
    // lastFrameIndex × proportion, truncated: 0.999 gives 125.874, so 125.
    const Case cases[] = { { 0.0, 0 }, { 10.0, 126 }, { 5.0, 63 }, { 9.99, 125 } };
    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob.getFrameIndex(), c.frame) << "value " << c.value;
    }
}

TEST (MainKnob, DrawsTheChosenFrame)
{
    MainKnob knob ("DialWithRef0", 126);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5, juce::dontSendNotification);
    knob.setFloatBounds (nativeSize);

    const auto frame63 = decode ("DialWithRef0063_png");
    const auto frame0 = decode ("DialWithRef0000_png");
    ASSERT_TRUE (frame63.isValid());
    ASSERT_GT (maxDifference (frame63, frame0), 64) << "the frames must differ for this test to mean anything";

    // At native size the frame lands pixel for pixel.
    const auto snapshot = knob.createComponentSnapshot (knob.getLocalBounds());
    EXPECT_LE (maxDifference (snapshot, frame63), 1);
}

TEST (MainKnob, FrameNamesAndTheCache)
{
    EXPECT_EQ (knobFrameResourceName (7, "DialWithRef0"), "DialWithRef0007_png");
    EXPECT_EQ (knobFrameResourceName (42, "DialWithRef0"), "DialWithRef0042_png");
    EXPECT_EQ (knobFrameResourceName (126, "DialWithRef0"), "DialWithRef0126_png");
    EXPECT_EQ (knobFrameResourceName (0, "dial2_0"), "dial2_0000_png");

    const auto frame = loadKnobFrame (7, "DialWithRef0");
    const auto reference = decode ("DialWithRef0007_png");
    ASSERT_TRUE (frame.isValid());
    ASSERT_EQ (frame.getBounds(), reference.getBounds());
    EXPECT_EQ (maxDifference (frame, reference), 0);

    // Shared through the image cache under the knob's own id.
    const auto id = juce::String ("KnobAsset_DialWithRef0007_png@tonedial_assets").hashCode64();
    const auto cached = juce::ImageCache::getFromHashCode (id);
    ASSERT_TRUE (cached.isValid());
    EXPECT_EQ (cached.getPixelData(), frame.getPixelData());
    EXPECT_EQ (loadKnobFrame (7, "DialWithRef0").getPixelData(), frame.getPixelData());

    // A frame without a resource is null and leaves the cache alone.
    EXPECT_FALSE (loadKnobFrame (127, "DialWithRef0").isValid());
    EXPECT_FALSE (
        juce::ImageCache::getFromHashCode (juce::String ("KnobAsset_DialWithRef0127_png@tonedial_assets").hashCode64())
            .isValid());
    // Every small knob's strip is there too.
    for (const auto* prefix : { "dial2_0", "dial3_0", "dial4_0" })
        for (const int index : { 0, 126 })
            EXPECT_TRUE (loadKnobFrame (index, prefix).isValid()) << prefix << index;
}

TEST (MainKnob, MissingFrameDrawsNothing)
{
    // Four frames past the end of the strip: the top of the range has no picture.
    MainKnob knob ("DialWithRef0", 130);
    knob.setRange (0.0, 1.0);
    knob.setFloatBounds (nativeSize);
    ASSERT_EQ (knob.getSourceImages().size(), 131);

    knob.setValue (1.0, juce::dontSendNotification);
    ASSERT_EQ (knob.getFrameIndex(), 130);
    EXPECT_TRUE (isBlank (knob.createComponentSnapshot (knob.getLocalBounds())));

    knob.setValue (0.5, juce::dontSendNotification);
    EXPECT_FALSE (isBlank (knob.createComponentSnapshot (knob.getLocalBounds())));
}

TEST (MainKnob, KeysSetTheValue)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    struct Case
    {
        const char* name;
        KeyPress key;
        double interval;
        bool consumed;
        double value; // from 0.5, range 0 … 1, double-click value 0.25
    };
    const Case cases[] = {
        { "Home", KeyPress (KeyPress::homeKey), 0.0, true, 0.0 },
        { "End", KeyPress (KeyPress::endKey), 0.0, true, 1.0 },
        { "Delete", KeyPress (KeyPress::deleteKey), 0.0, true, 0.25 },
        { "Page Up", KeyPress (KeyPress::pageUpKey), 0.1, true, 0.6 },
        { "Page Down", KeyPress (KeyPress::pageDownKey), 0.1, true, 0.4 },
        { "Page Up without interval", KeyPress (KeyPress::pageUpKey), 0.0, false, 0.5 },
        { "Page Down without interval", KeyPress (KeyPress::pageDownKey), 0.0, false, 0.5 },
        { "Shift+Home", KeyPress (KeyPress::homeKey, ModifierKeys::shiftModifier, 0), 0.0, false, 0.5 },
        { "Ctrl+End", KeyPress (KeyPress::endKey, ModifierKeys::ctrlModifier, 0), 0.0, false, 0.5 },
        { "Alt+Delete", KeyPress (KeyPress::deleteKey, ModifierKeys::altModifier, 0), 0.0, false, 0.5 },
        // The framework steps on the arrows, by the interval or else by a hundredth of the range, yet
        // the key counts as not consumed.
        { "Up", KeyPress (KeyPress::upKey), 0.1, false, 0.6 },
        { "Down without interval", KeyPress (KeyPress::downKey), 0.0, false, 0.49 },
        { "a letter", KeyPress ('a'), 0.1, false, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MainKnob knob ("DialWithRef0", 126);
        knob.setRange (0.0, 1.0, c.interval);
        knob.setValue (0.5, juce::dontSendNotification);
        knob.setDoubleClickReturnValue (true, 0.25);
        int changes = 0;
        knob.onValueChangeExtra = [&changes] { ++changes; };

        EXPECT_EQ (knob.keyPressed (c.key), c.consumed);
        EXPECT_NEAR (knob.getValue(), c.value, 1.0e-9);
        // Changes are announced at once, not later from the message loop.
        EXPECT_EQ (changes, c.value != 0.5 ? 1 : 0);
    }
}

namespace
{
    /** A look that paints every rotary slider solid red: whatever shows of it was drawn by code. */
    struct RedRotaryLook : juce::LookAndFeel_V4
    {
        void
        drawRotarySlider (juce::Graphics& g, int x, int y, int w, int h, float, float, float, juce::Slider&) override
        {
            g.setColour (juce::Colours::red);
            g.fillRect (x, y, w, h);
        }
    };
} // namespace

TEST (PanKnob, DrawsTheFrameOfItsValueFromTheStripNotItsLook)
{
    RedRotaryLook look;
    PanKnob knob (&look);
    knob.setRange (-100.0, 100.0);
    ASSERT_EQ (knob.getSourceImages().size(), PanKnob::lastFrameIndex + 1);

    struct Case
    {
        double pan;
        int frame;
    };
    // Centre at the strip's middle; 126 × 0.75 = 94.5 gives 94.
    const Case cases[] = { { -100.0, 0 }, { 0.0, 63 }, { 50.0, 94 }, { 100.0, 126 } };
    for (const auto& c : cases)
    {
        knob.setValue (c.pan, juce::dontSendNotification);
        EXPECT_EQ (knob.getFrameIndex(), c.frame) << "pan " << c.pan;

        const auto frame = decode (knobFrameResourceName (c.frame, PanKnob::framePrefix).toRawUTF8());
        ASSERT_TRUE (frame.isValid()) << "frame " << c.frame;
        knob.setFloatBounds (frame.getBounds().toFloat());
        // At native size the frame lands pixel for pixel, and nothing of the look shows.
        EXPECT_LE (maxDifference (knob.createComponentSnapshot (knob.getLocalBounds()), frame), 1) << "pan " << c.pan;
    }

    EXPECT_GT (maxDifference (decode ("pan_0000_png"), decode ("pan_0126_png")), 64)
        << "the two ends of the strip must differ for this test to mean anything";
}
