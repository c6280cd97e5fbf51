// Pictures of the tuner window for a person to look at: in tune at 440 Hz, 442 Hz with the light
// between two LEDs, and the product editor with the tuner button and the open tuner.
#include "TunerTestSupport.h"

#include "editor/ToneDialEditorFixture.h"

#include "support/PictureChecks.h"
#include "support/TestHelpers.h"
#include "tuner/TunerPopupWindow.h"

#include <gtest/gtest.h>

using namespace hv;
using namespace testing_support;

TEST (TunerSnapshot, WindowAt440And442Hz)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TunerParameters parameters;

    // The editor's proportions at a width of 1200: the popup is 0.957 of it, 0.317 of that high.
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF141414)); }
    } editor;
    editor.setSize (1200, 855);
    TunerPopupWindow popup (parameters.state);
    editor.addAndMakeVisible (popup);
    const auto width = 0.957f * 1200.0f, height = 0.317f * width;
    // Centred on the backdrop of 1200 by 855: the popup is 1148.4 wide and 364.04 high, so its
    // left edge lies at 25.8 and the margin of 24 added below still fits on the backdrop.
    popup.setFloatBounds ({ 600.0f - width / 2.0f, 427.5f - height / 2.0f, width, height });

    auto& tuner = *popup.tunerComponent;
    tuner.fineTuneSlider.setValue (440.0, juce::sendNotificationSync);
    const auto area = popup.getBounds().expanded (24, 24);
    // The snapshot starts at the corner of area, not of the editor, so a rectangle is first moved
    // into the editor's coordinates and then shifted by that corner.
    const auto inPicture = [&] (juce::Component& c, juce::Rectangle<int> r)
    { return editor.getLocalArea (&c, r) - area.getPosition(); };

    std::vector<juce::Image> pictures;
    for (auto [hz, name] :
         { std::pair { 440.0f, "tuner_window_440Hz.png" }, std::pair { 442.0f, "tuner_window_442Hz.png" } })
    {
        // The same popup serves both pictures, so the pitch is the one thing the test changes
        // between them.
        tuner.updatePitch (hz);
        pictures.push_back (editor.createComponentSnapshot (area, true, 1.0f));
        EXPECT_TRUE (saveArtefact (pictures.back(), name)) << name;
        EXPECT_EQ (tuner.getNoteName(), "A");
        EXPECT_TRUE (pictureNotBlank (pictures.back())) << name;
        EXPECT_TRUE (shownInside (popup, popup.getLocalBounds(), { &tuner, &tuner.muteButton, &tuner.fineTuneSlider }))
            << name;
    }

    // Two cents sharp moves the light; the reference read-out stays.
    const auto face = inPicture (tuner, tuner.getLocalBounds());
    const auto reference = inPicture (tuner.fineTuneSlider, tuner.fineTuneSlider.getLocalBounds());
    // 442 Hz is 7.85 cents above 440 Hz, which moves the light from LED 10 to LEDs 11 and 12.
    EXPECT_GT (pixelMismatches (pictures[0], pictures[1], face), 0);
    EXPECT_EQ (pixelMismatches (pictures[0], pictures[1], reference), 0);
}

TEST (TunerSnapshot, EditorWithTheTunerOpen)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto environment = hv::HostEnvironment::current();
    // Just the display lookup is replaced in the copy, so the display reported does not depend on
    // the monitor of the machine. The override reaches beyond this test until resetForTests ends
    // it.
    environment.displayFor = [] (juce::Rectangle<int>) { return std::optional (displayOf (3840, 2160)); };
    hv::HostEnvironment::overrideForTests (environment);
    {
        // The inner block ends the editor and then the processor before the environment is put
        // back.
        ToneDialProcessor processor;
        processor.uiWidth = 1200;
        ToneDialEditor editor (processor);

        const auto closed = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (saveArtefact (closed, "tuner_editor_closed.png"));

        editor.tunerButton.onClick();
        // Lies 5.03 semitones below 440 Hz: that rounds to -5, an E, and leaves it 3.3 cents flat.
        editor.tunerPopupWindow.tunerComponent->updatePitch (329.0f); // E, a little flat
        const auto open = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (saveArtefact (open, "tuner_editor_open.png"));
        EXPECT_EQ (editor.tunerPopupWindow.tunerComponent->getNoteName(), "E");

        EXPECT_TRUE (pictureNotBlank (closed));
        EXPECT_TRUE (shownInside (editor, editor.getLocalBounds(), { &editor.tunerButton }));
        EXPECT_TRUE (shownInside (
            editor, editor.getLocalBounds(), { &editor.tunerPopupWindow, editor.tunerPopupWindow.tunerComponent }));
        const auto window = editor.tunerPopupWindow.getBoundsInParent();
        // Asks for more than half of the window's pixels to change, so a few differing edges are
        // not enough.
        EXPECT_GT (pixelMismatches (closed, open, window), window.getWidth() * window.getHeight() / 2);
    }
    hv::HostEnvironment::resetForTests();
}
