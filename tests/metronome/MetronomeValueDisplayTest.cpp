// The value display over its label: typed entry clamped into the range, whole numbers while
// dragging, right clicks ignored, and the label's colour following the mouse only while enabled.
#include "kit/NimbraCentredLabel.h"
#include "metronome/MetronomeVerticalTextSlider.h"
#include "theme/MetronomeColors.h"

#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    // Used to show that the display's hooks stay silent for this button.
    const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

    /** A value display laid over its label, as the metronome windows hold them. */
    struct Display
    {
        Display (int minValue, int maxValue, int defaultValue, int maxDigits)
            : slider (minValue, maxValue, defaultValue, maxDigits)
        {
            parent.setSize (200, 100);
            // The label goes in first and the slider on top of it, so the slider gets the mouse
            // while the label shows the number.
            parent.addAndMakeVisible (label);
            parent.addAndMakeVisible (slider);
            // In order: no editing on a single click, editing on a double click, and no discarding
            // of the text when focus is lost.
            label.setEditable (false, true, false);
            // The x of 10.4 gives both a fractional offset, as the real layouts do.
            slider.setFloatBounds ({ 10.4f, 10.0f, 60.0f, 30.0f });
            label.setFloatBounds ({ 10.4f, 10.0f, 60.0f, 30.0f });
            // Attaching writes the current value into the label straight away, replacing the
            // dashes it was built with.
            slider.attachValueLabel (&label);
        }

        // The point 20, 15 stays fixed while at moves, so a drag is measured from the same start
        // throughout.
        juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1, bool dragged = false)
        {
            return testing_support::mouseEvent (slider, at, mods, { 20.0f, 15.0f }, clicks, dragged);
        }

        void doubleClick() { slider.mouseDoubleClick (event ({ 20.0f, 15.0f }, left, 2)); }

        /** Opens the editor with a double click, types the keys and presses Return. False when no
            editor opened. */
        bool typeEntry (const juce::String& keys)
        {
            doubleClick();
            auto* editor = label.getCurrentTextEditor();
            if (editor == nullptr)
                return false;

            // The whole old text is selected: a backspace empties it, as a user clearing the field.
            editor->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
            for (auto c : keys)
                editor->keyPressed (juce::KeyPress ((int)c, juce::ModifierKeys(), c));
            // Read before Return, which closes the editor. This keeps what the editor let in apart
            // from what the clamping then makes of it.
            typed = editor->getText();
            editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            return true;
        }

        // Declared before the children so that they are destroyed ahead of it.
        juce::Component parent;
        MetronomeVerticalTextSlider slider;
        NimbraCentredLabel label { "valueLabel", "---" };
        juce::String typed;
    };
} // namespace

TEST (MetronomeVerticalTextSlider, TypedEntriesAreClampedIntoTheRange)
{
    struct Case
    {
        const char* what;
        int minValue, maxValue, defaultValue, maxDigits;
        const char* keys;
        const char* typed; // what the editor holds before Return
        int expected;
    };
    // Two separate rules are at work. The editor refuses letters and surplus digits, so 1a5b0
    // becomes 150 and 123 becomes 12 with two digits allowed. The result is then clamped, so 999
    // becomes 300, and an empty entry ends at the minimum.
    const Case cases[] = {
        { "bpm above the range", 40, 300, 120, 3, "999", "999", 300 },
        { "bpm below the range", 40, 300, 120, 3, "5", "5", 40 },
        { "bpm empty entry", 40, 300, 120, 3, "", "", 40 },
        { "bpm inside the range", 40, 300, 120, 3, "87", "87", 87 },
        { "bpm letters refused", 40, 300, 120, 3, "1a5b0", "150", 150 },
        { "interval zero", 1, 50, 1, 2, "0", "0", 1 },
        { "interval above the range", 1, 50, 1, 2, "75", "75", 50 },
        { "interval third digit refused", 1, 50, 1, 2, "123", "12", 12 },
        { "step third digit refused", 1, 99, 10, 2, "999", "99", 99 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Display d (c.minValue, c.maxValue, c.defaultValue, c.maxDigits);
        int reports = 0;
        d.slider.onValueChangeExtra = [&] { ++reports; };
        testing_support::pumpMessages (20); // the construction's own notification

        // The notification from construction may have counted already, so counting starts here.
        reports = 0;
        ASSERT_TRUE (d.typeEntry (c.keys));
        EXPECT_EQ (d.typed, c.typed);

        // The value is polled through the message loop, as the entry need not be applied by the
        // time Return has been handled.
        EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return d.slider.getValue() == c.expected; }, 2000))
            << d.slider.getValue();
        EXPECT_EQ (d.label.getText(), juce::String (c.expected));
        // After the entry the label must be back in its resting colour.
        EXPECT_EQ (d.label.findColour (juce::Label::textColourId), MetronomeColors::getInstance()->valueText);
        // Only the interval zero case expects no report: 0 is raised to 1, which is already the
        // value.
        EXPECT_EQ (reports, c.expected != c.defaultValue ? 1 : 0) << "reported once, and only for a change";
    }
}

TEST (MetronomeVerticalTextSlider, EntryEqualToTheValueStillShowsTheClampedNumber)
{
    // At the minimum already, an empty or too small entry leaves the value unchanged, so no
    // notification rewrites the label: it must show the clamped number all the same.
    for (const auto* keys : { "", "3" })
    {
        SCOPED_TRACE (keys);
        // Starts at the minimum of 40, so both entries clamp to the value the slider already has.
        Display d (40, 300, 40, 3);
        testing_support::pumpMessages (20);
        ASSERT_TRUE (d.typeEntry (keys));
        // Gives any late update its time, so the label is read in its final state.
        testing_support::pumpMessages (50);
        EXPECT_EQ (d.slider.getValue(), 40.0);
        EXPECT_EQ (d.label.getText(), "40");
    }
}

TEST (MetronomeVerticalTextSlider, EditorOpensCentredInTheValueColourOnlyWhileEnabled)
{
    Display d (40, 300, 120, 3);
    // Read with no messages pumped, so the text must come from attaching and not from a later
    // notification.
    EXPECT_EQ (d.label.getText(), "120") << "attaching shows the value at once";

    // Disabling the slider alone must be enough to block the editor, even though the editor
    // belongs to the label.
    d.slider.setEnabled (false);
    d.doubleClick();
    EXPECT_EQ (d.label.getCurrentTextEditor(), nullptr);

    d.slider.setEnabled (true);
    d.doubleClick();
    auto* editor = d.label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // The editor has to match the label it covers, or the number would jump or change colour as
    // editing begins.
    EXPECT_EQ (editor->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), MetronomeColors::getInstance()->valueText);
    EXPECT_DOUBLE_EQ (d.slider.getValue(), 120.0) << "a double click never returns to a default";
}

TEST (MetronomeVerticalTextSlider, DraggingUpRaisesTheValueAndTheLabelShowsWholeNumbers)
{
    Display d (40, 300, 120, 3);
    // Lets the starting notification pass before the counter is attached.
    testing_support::pumpMessages (20);
    int reports = 0;
    d.slider.onValueChangeExtra = [&] { ++reports; };

    d.slider.mouseDown (d.event ({ 20.0f, 15.0f }, left));
    EXPECT_EQ (d.label.findColour (juce::Label::textColourId), MetronomeColors::getInstance()->valueTextDown);

    // Seven moves of 3.7 pixels add up to 25.9. Up means a smaller y, hence the subtraction.
    for (int step = 1; step <= 7; ++step)
    {
        d.slider.mouseDrag (d.event ({ 20.0f, 15.0f - 3.7f * (float)step }, left, 1, true));
        // The label must follow within the drag call, as nothing is pumped here. It shows the
        // value cut to a whole number, not rounded.
        EXPECT_EQ (d.label.getText(), juce::String ((int)d.slider.getValue()));
    }
    d.slider.mouseUp (d.event ({ 20.0f, 15.0f - 3.7f * 7 }, left, 1, true));

    // From 120 the value has to rise by more than 1, so a drag that barely registers does not
    // pass.
    EXPECT_GT (d.slider.getValue(), 121.0);
    EXPECT_GT (reports, 0);
    // A stray decimal point would mean that the slider's own text reached the label unformatted.
    EXPECT_FALSE (d.label.getText().containsChar ('.'));
    EXPECT_EQ (d.label.findColour (juce::Label::textColourId), MetronomeColors::getInstance()->valueText);
}

TEST (MetronomeVerticalTextSlider, RightClicksFireNoHooks)
{
    struct Case
    {
        juce::ModifierKeys mods;
        int expected;
    };
    // The left button runs first as the control: it proves that the same events do fire the hooks
    // once, so zero for the right button means something.
    for (const auto& c : { Case { left, 1 }, Case { right, 0 } })
    {
        SCOPED_TRACE (c.mods.isRightButtonDown() ? "right" : "left");
        // No label is attached, so the hooks and mouse handling must work without one.
        MetronomeVerticalTextSlider slider (40, 300, 120, 3);
        slider.setFloatBounds ({ 0.0f, 0.0f, 60.0f, 30.0f });
        int downs = 0, ups = 0, doubles = 0;
        slider.onMouseDown = [&] { ++downs; };
        slider.onMouseUp = [&] { ++ups; };
        slider.onDoubleClick = [&] { ++doubles; };

        const juce::Point<float> at { 20.0f, 15.0f };
        slider.mouseDown (testing_support::mouseEvent (slider, at, c.mods, at));
        // The release carries the same button as the press, so that it can be told which button
        // was let go.
        slider.mouseUp (testing_support::mouseEvent (slider, at, c.mods, at));
        slider.mouseDoubleClick (testing_support::mouseEvent (slider, at, c.mods, at, 2));
        EXPECT_EQ (downs, c.expected);
        EXPECT_EQ (ups, c.expected);
        EXPECT_EQ (doubles, c.expected);
    }
}

TEST (MetronomeVerticalTextSlider, LabelColourFollowsTheMouseOnlyWhileEnabled)
{
    const auto colours = MetronomeColors::getInstance();
    // The colour is the one expected while enabled; the disabled pass runs the same actions
    // against a fixed colour.
    struct Step
    {
        const char* what;
        std::function<void (Display&)> act;
        juce::Colour enabled;
    };
    // The order matters, as each action continues from the state left by the previous one. Release
    // goes to the resting colour and not to the hover colour, and a new enter is needed to bring
    // the hover colour back.
    const Step steps[] = {
        { "enter",
          [] (Display& d) {
              d.slider.mouseEnter (d.event ({ 20.0f, 15.0f }, {}));
          },
          colours->valueTextOver },
        { "press",
          [] (Display& d) {
              d.slider.mouseDown (d.event ({ 20.0f, 15.0f }, left));
          },
          colours->valueTextDown },
        { "release",
          [] (Display& d) {
              d.slider.mouseUp (d.event ({ 20.0f, 15.0f }, left));
          },
          colours->valueText },
        { "enter again",
          [] (Display& d) {
              d.slider.mouseEnter (d.event ({ 20.0f, 15.0f }, {}));
          },
          colours->valueTextOver },
        { "exit",
          [] (Display& d) {
              // The point 120, 95 lies outside the slider's 60 by 30, as it would when the mouse
              // has left.
              d.slider.mouseExit (d.event ({ 120.0f, 95.0f }, {}));
          },
          colours->valueText },
    };

    for (const bool enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        Display d (1, 99, 10, 2);
        // A colour different from those the display sets, so any write to the label shows up.
        const auto untouched = juce::Colour (0xFF123456);
        // Set after attaching and before the enabled state changes, so disabling must leave the
        // label's colour alone as well.
        d.label.setColour (juce::Label::textColourId, untouched);
        d.slider.setEnabled (enabled);

        for (const auto& s : steps)
        {
            SCOPED_TRACE (s.what);
            s.act (d);
            // Checked after every action, so a disabled display that changes the colour and later
            // restores it would still fail.
            EXPECT_EQ (d.label.findColour (juce::Label::textColourId), enabled ? s.enabled : untouched);
        }
    }
}
