// The preset bar's small widgets: SVG buttons and their blinking, the widened click area, the popup
// button's faces, the name field, and the preset fonts.
#include "presets/ExpandedButtonOverlay.h"
#include "presets/PresetManagerColors.h"
#include "presets/PresetManagerFonts.h"
#include "presets/PresetManagerPopupWindowButton.h"
#include "presets/PresetTextEditor.h"
#include "presets/SvgButton.h"
#include "presets/SvgButtonWithBlinking.h"

#include "TestDrawings.h"
#include "support/MouseEvents.h"
#include "support/PictureChecks.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hv;
using testing_support::TestDrawings;

namespace
{
    // Four colours that cannot be confused, so a single pixel tells which drawing is on show.
    const juce::Colour plainColour { 0xFF808080 }, offColour { 0xFF2040C0 }, hoverColour { 0xFF20C040 },
        onColour { 0xFFC02020 };

    /** The colour in the middle of the button as it shows now. */
    juce::Colour shownColour (SvgButton& button)
    {
        // The pixel at (10, 10) is the middle only for a button of 20 by 20, so place has to be
        // called first.
        return button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (10, 10);
    }

    void place (SvgButton& button)
    {
        button.setVisible (true);
        button.imageBounds = { 0.0f, 0.0f, 20.0f, 20.0f };
        button.setBounds (0, 0, 20, 20);
    }

    // Hands each character straight to keyPressed, so the editor needs neither a window nor the
    // keyboard focus.
    void type (juce::TextEditor& editor, const juce::String& text)
    {
        for (auto c : text)
            editor.keyPressed (juce::KeyPress ((int)c, juce::ModifierKeys(), c));
    }

    // Held during a press or a drag; the releases below pass empty modifiers, as the button is
    // then up.
    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
} // namespace

// Covers the choice of drawing when some are missing. With plain and hover only, a pressed button
// borrows the hover drawing, and a toggled one goes back to plain until the mouse is over it.
TEST (SvgButton, EachStateShowsItsDrawingOrTheFrameworksFallback)
{
    struct Case
    {
        const char* name;
        bool hasPlain, hasOff, hasHover, hasOn;
        // Off: normal, over, down; on: normal, over.
        juce::Colour offNormal, offOver, offDown, onNormal, onOver;
    };
    // In the first case the plain colour is expected nowhere, because an off drawing takes its
    // place whenever there is one.
    const Case cases[] = {
        { "all four", true, true, true, true, offColour, hoverColour, onColour, onColour, hoverColour },
        { "plain only", true, false, false, false, plainColour, plainColour, plainColour, plainColour, plainColour },
        { "plain and hover",
          true,
          false,
          true,
          false,
          plainColour,
          hoverColour,
          hoverColour,
          plainColour,
          hoverColour },
        { "off preferred to plain", true, true, false, false, offColour, offColour, offColour, offColour, offColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::map<std::string, juce::Colour> drawings;
        if (c.hasPlain)
            drawings["knob_svg"] = plainColour;
        if (c.hasOff)
            drawings["knob_off_svg"] = offColour;
        if (c.hasHover)
            drawings["knob_hover_svg"] = hoverColour;
        if (c.hasOn)
            drawings["knob_on_svg"] = onColour;
        // Declared before the button, so the drawings are in place while the button is built and
        // outlive it.
        TestDrawings catalogue (drawings);

        SvgButton button ("Knob", "knob");
        place (button);
        EXPECT_EQ (button.getName(), "Knob");
        EXPECT_EQ (button.drawables[SvgButton::plain] != nullptr, c.hasPlain);
        EXPECT_EQ (button.drawables[SvgButton::on] != nullptr, c.hasOn);

        struct Step
        {
            bool toggled;
            juce::Button::ButtonState state;
            juce::Colour expected;
        };
        // Toggling comes last, so the first three steps see the button off and the last two see it
        // on.
        const Step steps[] = {
            { false, juce::Button::buttonNormal, c.offNormal }, { false, juce::Button::buttonOver, c.offOver },
            { false, juce::Button::buttonDown, c.offDown },     { true, juce::Button::buttonNormal, c.onNormal },
            { true, juce::Button::buttonOver, c.onOver },
        };
        for (const auto& s : steps)
        {
            // Sent without a notification, as only the picture is of interest here and not the
            // click handling.
            button.setToggleState (s.toggled, juce::dontSendNotification);
            button.setState (s.state);
            EXPECT_EQ (shownColour (button), s.expected)
                << "toggled " << s.toggled << ", state " << (int)s.state << ": " << shownColour (button).toString();
        }
    }
}

TEST (SvgButton, DrawingIsFittedIntoTheImageBoundsTheOwnerSets)
{
    TestDrawings catalogue ({ { "dot_svg", onColour } });
    SvgButton button ("Dot", "dot");
    button.setVisible (true);
    // The drawing gets the right half of a button of 40 by 20. The pixel at x = 5 therefore lies
    // outside it and the one at x = 30 in its middle.
    button.imageBounds = { 20.0f, 0.0f, 20.0f, 20.0f };
    button.setBounds (0, 0, 40, 20);

    const auto image = button.createComponentSnapshot (button.getLocalBounds());
    EXPECT_NE (image.getPixelAt (5, 10), onColour);
    EXPECT_EQ (image.getPixelAt (30, 10), onColour);
}

TEST (SvgButton, WithoutAnyDrawingStillTogglesOnClick)
{
    // An empty catalogue makes every lookup fail; the button must then hold null drawings and
    // still paint and click.
    TestDrawings catalogue ({});
    SvgButton button ("Bare", "no_such_drawing");
    place (button);
    for (const auto& d : button.drawables)
        EXPECT_EQ (d, nullptr);

    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    const auto middle = juce::Point<float> (10.0f, 10.0f);
    // The first click turns the toggle on and the second turns it off, so clicking has to flip the
    // state by itself.
    for (const bool expected : { true, false })
    {
        // Button does not make its mouse handlers public but Component does, so the calls go
        // through a reference to the base.
        juce::Component& asComponent = button;
        asComponent.mouseDown (testing_support::mouseEvent (button, middle, left, middle));
        asComponent.mouseUp (testing_support::mouseEvent (button, middle, juce::ModifierKeys(), middle));
        EXPECT_EQ (button.getToggleState(), expected);
    }
    EXPECT_EQ (clicks, 2);
}

// Each tick shows the on or the off drawing in turn, starting with on, and the last tick stops the
// timer on off. A counter of 4 gives on, off, on, off; counters of 1 and 0 both end at the first
// tick.
TEST (SvgButtonWithBlinking, BlinksOnAndOffThenStopsOnTheOffDrawing)
{
    struct Case
    {
        const char* name;
        bool hasOff;
        int counter;
        // Also sets the number of ticks: the timer must still run before each of them and have
        // stopped after the last.
        std::vector<juce::Colour> shownAfterEachTick;
    };
    const Case cases[] = {
        { "counter 4", true, 4, { onColour, offColour, onColour, offColour } },
        { "counter 1 stops at once", true, 1, { offColour } },
        { "counter 2 without an off drawing falls back to plain", false, 2, { onColour, plainColour } },
        { "counter left at 0 stops at once", true, 0, { offColour } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::map<std::string, juce::Colour> drawings { { "a_svg", plainColour }, { "a_on_svg", onColour } };
        if (c.hasOff)
            drawings["a_off_svg"] = offColour;
        TestDrawings catalogue (drawings);

        SvgButtonWithBlinking button ("Snapshot A", "a");
        place (button);
        EXPECT_EQ (button.blinkCounter, 0);

        // The counter is set before the timer starts, as it decides how many ticks are left.
        button.blinkCounter = c.counter;
        button.startTimerHz (6);
        for (size_t tick = 0; tick < c.shownAfterEachTick.size(); ++tick)
        {
            ASSERT_TRUE (button.isTimerRunning()) << "tick " << tick;
            // Called by hand, so the test neither waits for the real timer nor needs a message
            // loop.
            button.timerCallback();
            EXPECT_EQ (shownColour (button), c.shownAfterEachTick[tick]) << "tick " << tick;
        }
        EXPECT_FALSE (button.isTimerRunning());

        // The other states keep their drawings after blinking.
        button.setState (juce::Button::buttonDown);
        // Blinking swaps only what the idle button shows; a press must still bring up the on
        // drawing.
        EXPECT_EQ (shownColour (button), onColour);
    }
}

TEST (ExpandedButtonOverlay, ClickOutsideTheButtonClicksItOnceButADragDoesNot)
{
    TestDrawings catalogue ({ { "arrow_svg", plainColour } });
    juce::Component parent;
    parent.setBounds (0, 0, 100, 100);
    SvgButton button ("Next Preset", "arrow");
    // The overlay keeps a pointer to the button, so the button is declared first and outlives it.
    ExpandedButtonOverlay overlay (button);
    parent.addAndMakeVisible (button);
    parent.addAndMakeVisible (overlay);
    button.setBounds (40, 40, 20, 20);
    // The button covers 40 to 60 in the parent and the overlay 30 to 70. The overlay's point (2,
    // 2) is thus (32, 32) in the parent, outside the button.
    overlay.setBounds (button.getBounds().expanded (10));

    EXPECT_EQ (overlay.getName(), "Next Preset");
    EXPECT_EQ (overlay.button, &button);
    EXPECT_EQ (overlay.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    // A corner of the overlay, outside the button.
    const juce::Point<float> corner { 2.0f, 2.0f };
    overlay.mouseDown (testing_support::mouseEvent (overlay, corner, left, corner));
    // The press alone already shows on the button, although the mouse is not over it; the click
    // follows on release.
    EXPECT_EQ (button.getState(), juce::Button::buttonDown);
    overlay.mouseUp (testing_support::mouseEvent (overlay, corner, juce::ModifierKeys(), corner));
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.getToggleState());

    // A press that becomes a drag: the drag never reaches the button, and the release clicks nothing.
    const juce::Point<float> far { 38.0f, 38.0f };
    overlay.mouseDown (testing_support::mouseEvent (overlay, corner, left, corner));
    overlay.mouseDrag (testing_support::mouseEvent (overlay, far, left, corner, 1, true));
    // Still down because the drag was not passed on. The release then has to let go of the button
    // without a click.
    EXPECT_EQ (button.getState(), juce::Button::buttonDown);
    overlay.mouseUp (testing_support::mouseEvent (overlay, far, juce::ModifierKeys(), corner, 1, true));
    EXPECT_EQ (clicks, 1);
    // Still on from the first click; a second click would have turned it off.
    EXPECT_TRUE (button.getToggleState());
}

TEST (PresetTextEditor, RefusesTheThirtySixthCharacterAndMasksOnRequest)
{
    const juce::String thirtyFive = "abcdefghijklmnopqrstuvwxyz012345678";
    // 26 letters and the digits 0 to 8 make 35. If the limit changes, the test stops here instead
    // of failing in confusing ways below.
    ASSERT_EQ (thirtyFive.length(), PresetTextEditor::maxLength);

    PresetTextEditor typed (false);
    // The added "9" is the 36th character and is dropped, while the 35 before it stay.
    type (typed, thirtyFive + "9");
    EXPECT_EQ (typed.getText(), thirtyFive);

    PresetTextEditor pasted (false);
    type (pasted, "ab");
    // Puts 70 characters on the real system clipboard, replacing what was there.
    juce::SystemClipboard::copyTextToClipboard (thirtyFive + thirtyFive);
    pasted.paste();
    // A paste that is too long is cut, not refused: two characters are there already, so 33 of the
    // pasted ones fit.
    EXPECT_EQ (pasted.getText(), "ab" + thirtyFive.substring (0, 33));

    EXPECT_EQ (typed.getPasswordCharacter(), 0);
    EXPECT_EQ (typed.getName(), "");
    EXPECT_EQ (typed.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (typed.getLeftIndent(), 0);
    EXPECT_EQ (typed.getTopIndent(), 0);

    PresetTextEditor masked (true);
    type (masked, "Crunch");
    // Masking changes only what is drawn; the text read back is the one that was typed.
    EXPECT_EQ (masked.getText(), "Crunch");
    // The mask is the Unicode bullet character.
    EXPECT_EQ (masked.getPasswordCharacter(), (juce::juce_wchar)0x2022);

    const auto colours = HV_Core::PresetManager::Colors::getInstance();
    EXPECT_EQ (typed.findColour (juce::TextEditor::textColourId), juce::Colour (200, 200, 200));
    EXPECT_EQ (typed.findColour (juce::TextEditor::highlightedTextColourId), colours->activeText);
    EXPECT_EQ (typed.findColour (juce::TextEditor::backgroundColourId), juce::Colour (55, 55, 55));
    EXPECT_EQ (typed.findColour (juce::TextEditor::highlightColourId), juce::Colour (70, 70, 70));
}

// Being disabled outranks the mouse: the dark disabled case is hovered and pressed as well, yet
// gets the disabled face.
TEST (PresetManagerPopupWindowButton, FaceAndCaptionFollowStyleAndState)
{
    struct Case
    {
        const char* name;
        bool custom, enabled, highlighted, down;
        juce::Colour face, caption;
    };
    // The custom colour itself shows only on the disabled face, darkened to 0.3 of its brightness
    // and partly transparent. The enabled light faces are fixed greys whatever colour was given.
    const auto crimsonDisabled = juce::Colour (0xffdc143c).withMultipliedBrightness (0.3f).withAlpha (0.7f);
    const Case cases[] = {
        { "dark, pressed", false, true, false, true, juce::Colour (80, 80, 80), juce::Colour (230, 230, 230) },
        { "dark, hover", false, true, true, false, juce::Colour (80, 80, 80), juce::Colour (230, 230, 230) },
        { "dark, idle", false, true, false, false, juce::Colour (89, 89, 89), juce::Colour (230, 230, 230) },
        { "dark, disabled", false, false, true, true, juce::Colour (45, 45, 45), juce::Colour (154, 154, 154) },
        { "light, pressed", true, true, false, true, juce::Colour (234, 234, 234), juce::Colour (86, 86, 86) },
        { "light, idle", true, true, false, false, juce::Colour (217, 217, 217), juce::Colour (86, 86, 86) },
        { "light, disabled", true, false, false, false, crimsonDisabled, juce::Colour (40, 40, 40) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetManagerPopupWindowButton button ("DELETE");
        EXPECT_EQ (button.getName(), "DELETE");
        EXPECT_FALSE (button.useCustomColour);
        if (c.custom)
            button.setCustomColour (juce::Colour (0xffdc143c));
        button.setEnabled (c.enabled);
        button.setFloatBounds ({ 0.0f, 0.0f, 240.0f, 80.0f });

        // Starts fully transparent, so a pixel the button does not paint keeps an alpha of 0.
        juce::Image image (juce::Image::ARGB, 240, 80, true);
        {
            juce::Graphics g (image);
            button.paintButton (g, c.highlighted, c.down);
        }

        // The face's corner is rounded (0.15 of the height): the very corner stays clear.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        // Halfway down the left side: clear of the rounded corners, whose radius is 12 at this
        // height, and to the left of the caption.
        const auto face = image.getPixelAt (6, 40);
        // Red is enough to tell these faces apart. One step of difference is allowed because
        // blending a translucent colour rounds.
        EXPECT_NEAR (face.getRed(), c.face.getRed(), 1) << face.toString();
        EXPECT_NEAR (face.getAlpha(), c.face.getAlpha(), 1) << face.toString();

        // The caption is drawn in its colour: some pixel inside the strokes of its letters has it.
        auto captionPixels = 0;
        // Smoothed letter edges mix with the face, so only pixels inside a stroke match exactly.
        // The search covers the middle of the button, and a single match is enough.
        for (int y = 20; y < 60; ++y)
            for (int x = 40; x < 200; ++x)
                if (image.getPixelAt (x, y) == c.caption)
                    ++captionPixels;
        EXPECT_GT (captionPixels, 0);
    }
}

TEST (PresetManagerPopupWindowButton, SnapshotOfTheSixFacesShowsSixDifferentFaces)
{
    // Dark and light rows; hovered, idle and disabled columns.
    juce::Image sheet (juce::Image::ARGB, 3 * 200, 2 * 70, true);
    std::vector<juce::Rectangle<int>> cells;
    {
        juce::Graphics g (sheet);
        g.fillAll (HV_Core::PresetManager::Colors::getInstance()->popupBackground);

        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
            {
                PresetManagerPopupWindowButton button (row == 0 ? "CANCEL" : "SAVE");
                if (row == 1)
                    button.setCustomColour (juce::Colours::white);
                button.setEnabled (column != 2);
                // The bounds start between pixels, at 0.3 and 0.4, so the face touches one more
                // column and row than its size: 181 by 51, the size noted for each cell.
                button.setFloatBounds ({ 0.3f, 0.4f, 180.0f, 50.0f });

                // Restores the origin at the end of each round. Without it the shifts would add
                // up, as setOrigin is relative to the current one.
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (column * 200 + 10, row * 70 + 10);
                button.paintButton (g, column == 0, false);
                cells.push_back ({ column * 200 + 10, row * 70 + 10, 181, 51 });
            }
    }

    // The sheet is also saved as a picture, so the faces can be looked at after a run.
    EXPECT_TRUE (testing_support::saveArtefact (sheet, "preset_popup_buttons.png"));

    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto face = sheet.getClippedImage (cells[i]);
        EXPECT_TRUE (testing_support::pictureNotBlank (face, {}, 8)) << i;
        // Compares each face with those before it, which covers all 15 pairs once. More than a
        // quarter of the 181 by 51 pixels must differ, so a different caption or edge alone is not
        // meant to be enough.
        for (size_t j = 0; j < i; ++j)
            EXPECT_GT (testing_support::pixelMismatches (face, sheet.getClippedImage (cells[j])),
                       face.getWidth() * face.getHeight() / 4)
                << j << " and " << i;
    }
}

TEST (PresetManagerFonts, MediumAndRegularMontserratSharedWhileHeld)
{
    // Held for the whole test, so the later getInstance call can be compared with an instance that
    // is still in use.
    auto fonts = HV_Core::PresetManager::Fonts::getInstance();
    // Stops the test if the typeface could not be loaded, since the next lines use the pointer.
    ASSERT_NE (fonts->medium.getTypefacePtr(), nullptr);
    EXPECT_EQ (fonts->medium.getTypefacePtr()->getName(), "Montserrat");
    EXPECT_EQ (fonts->medium.getTypefacePtr()->getStyle(), "Medium");
    EXPECT_EQ (fonts->regular.getTypefacePtr()->getStyle(), "Regular");
    EXPECT_EQ (HV_Core::PresetManager::Fonts::getInstance(), fonts);
    // Both results live until the comparison is over, so they share one instance even if nobody
    // else holds it.
    EXPECT_EQ (HV_Core::PresetManager::Colors::getInstance(), HV_Core::PresetManager::Colors::getInstance());
}
