// The speed-trainer window: its state just built and after the tick box, the sentence row's
// layout, typed and dragged values reported as whole numbers, and a snapshot of both states.
#include "metronome/MetronomeTrainerPopupWindow.h"
#include "theme/HVComponentNames.h"
#include "theme/MetronomeColors.h"

#include "support/MouseEvents.h"
#include "support/PictureChecks.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hv;

namespace
{
    // Hand-made mouse events carry the pressed button in their modifiers; without it they would
    // not look like a left press.
    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };

    /** The trainer window on a stand-in editor, at the proportions the editor gives it. */
    struct TrainerOnEditor
    {
        TrainerOnEditor()
        {
            // The area below follows from this size: 760 * 0.935 = 710.6, then 710.6 * 0.785 =
            // 557.8 wide and 710.6 * 0.272 * 0.52 = 100.5 high.
            editor.setSize (760, 420);
            editor.addAndMakeVisible (window);
            window.setFloatBounds (area);
            testing_support::pumpMessages (20); // the displays' own first notifications
        }

        // Painted through the editor and cropped to the window's whole-pixel bounds, so the
        // picture shows the window over what lies behind it and pixel 0, 0 is the window's own
        // corner.
        juce::Image snapshot() { return editor.createComponentSnapshot (window.getBoundsInParent()); }

        /** A point of the window in snapshot pixels. */
        juce::Point<int> at (float fx, float fy) const
        {
            // The point is cut to whole pixels in the editor's coordinates first, and then the
            // window's whole position is taken off. For 0.6 across, 82.3 + 334.8 = 417.1 becomes
            // 417 before the subtraction.
            return { (int)(area.getX() + fx * area.getWidth()) - window.getX(),
                     (int)(area.getY() + fy * area.getHeight()) - window.getY() };
        }

        /** Where a child lies in the window's coordinates, sub-pixel offset included. */
        static juce::Rectangle<float> placeOf (juce::Component& c)
        {
            // The cast is to a reference, so a child that is not float-placed throws and fails the
            // test instead of giving a wrong rectangle.
            auto& positioner = dynamic_cast<FloatPrecisionPositioner&> (c);
            return positioner.floatBounds.translated ((float)c.getX(), (float)c.getY());
        }

        // 0.785 × 0.52 of a metronome window 0.935 of the editor wide and 0.272 of that high.
        const juce::Rectangle<float> area { 82.3f, 160.0f, 558.0f, 100.6f };
        // The editor comes before the window so that the child is destroyed first.
        juce::Component editor;
        MetronomeTrainerPopupWindow window;
    };

    // Types into a value the way a user does. The slider receives the double click, but the text
    // editor belongs to the label. False means no editor opened.
    bool typeEntry (MetronomeVerticalTextSlider& slider, juce::Label& label, const juce::String& keys)
    {
        const juce::Point<float> p { 5.0f, 5.0f };
        slider.mouseDoubleClick (testing_support::mouseEvent (slider, p, left, p, 2));
        auto* editor = label.getCurrentTextEditor();
        if (editor == nullptr)
            return false;
        // One backspace is enough because the editor opens with the old text selected.
        editor->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
        // Each character goes in as its own key press, so the editor's limits on characters and
        // length apply as they do to real typing.
        for (auto c : keys)
            editor->keyPressed (juce::KeyPress ((int)c, juce::ModifierKeys(), c));
        // Return commits the entry and closes the editor, so the pointer must not be used after
        // this line.
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        return true;
    }
} // namespace

TEST (MetronomeTrainerPopupWindow, JustBuiltItIsOffAtTenAndOneWithTheValuesDisabled)
{
    TrainerOnEditor t;
    auto& w = t.window;
    // Keeps the shared colour table alive for the whole test.
    const auto colours = MetronomeColors::getInstance();

    EXPECT_FALSE (w.onOffButton.getToggleState());
    EXPECT_EQ (w.jumpValueLabel.getText(), "10");
    EXPECT_EQ (w.intervalValueLabel.getText(), "1");
    for (auto* c : std::initializer_list<juce::Component*> {
             &w.jumpSlider, &w.jumpValueLabel, &w.intervalSlider, &w.intervalValueLabel })
        EXPECT_FALSE (c->isEnabled()) << c->getName();
    // The tick box is the way to switch the trainer on, so it has to stay usable while the values
    // are disabled.
    EXPECT_TRUE (w.onOffButton.isEnabled());

    // The words and the numbers have separate colours for the off state, hence two loops.
    for (auto* label : { &w.increaseLabel, &w.bpmEveryLabel, &w.barsLabel })
        EXPECT_EQ (label->findColour (juce::Label::textColourId), colours->trainerLabelOff) << label->getName();
    for (auto* label : { &w.jumpValueLabel, &w.intervalValueLabel })
        EXPECT_EQ (label->findColour (juce::Label::textColourId), colours->trainerValueOff);

    EXPECT_EQ (w.increaseLabel.getText(), "INCREASE SPEED BY");
    EXPECT_EQ (w.bpmEveryLabel.getText(), "BPM EVERY");
    EXPECT_EQ (w.barsLabel.getText(), "BAR(S)");
    EXPECT_EQ (w.increaseLabel.getName(), "firstLabel");

    // No close button: the only children showing are the sentence's own.
    const std::vector<juce::Component*> own { &w.increaseLabel,  &w.bpmEveryLabel, &w.barsLabel,
                                              &w.jumpValueLabel, &w.jumpSlider,    &w.intervalValueLabel,
                                              &w.intervalSlider, &w.onOffButton };
    // Children that exist but are hidden are allowed; a visible one outside the list fails.
    for (auto* child : w.getChildren())
    {
        if (child->isVisible())
        {
            EXPECT_NE (std::find (own.begin(), own.end(), child), own.end()) << "stray child " << child->getName();
        }
    }

    const auto image = t.snapshot();
    // The sentence row fills the height from 0.415 to 0.585, so a point at 0.15 shows bare panel.
    EXPECT_EQ (image.getPixelAt (t.at (0.6f, 0.15f).x, t.at (0.6f, 0.15f).y), colours->trainerPanelOff);
    // 0.004 of the height is 0.4 of a pixel, so this samples the top pixel row, which has a colour
    // of its own and not that of the panel's body.
    EXPECT_EQ (image.getPixelAt (t.at (0.5f, 0.004f).x, t.at (0.5f, 0.004f).y), colours->trainerPanel);
}

TEST (MetronomeTrainerPopupWindow, ControlsCarryTheirTexts)
{
    MetronomeTrainerPopupWindow w;
    // The cases below hold references to these texts, so the table is kept until the test ends.
    const auto names = HVComponentNames::getInstance();
    struct Case
    {
        juce::Component* control;
        const ComponentText& text;
    };
    // A slider and the label on top of the same value carry different texts, so both are listed.
    const Case cases[] = { { &w.jumpSlider, names->speedTrainerIncrease },
                           { &w.jumpValueLabel, names->speedTrainerIncrease2 },
                           { &w.intervalSlider, names->speedTrainerInterval },
                           { &w.intervalValueLabel, names->speedTrainerInterval2 },
                           { &w.onOffButton, names->speedTrainerEnabled } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.name);
        // Two empty strings would compare equal, so a missing name has to be ruled out first.
        EXPECT_FALSE (c.text.name.isEmpty());
        EXPECT_EQ (c.control->getName(), c.text.name);
        EXPECT_EQ (c.control->getDescription(), c.text.description);
        EXPECT_EQ (c.control->getHelpText(), c.text.helpText);
    }
}

TEST (MetronomeTrainerPopupWindow, TickBoxSwitchesTheTrainerAndBrightensTheWindow)
{
    TrainerOnEditor t;
    auto& w = t.window;
    const auto colours = MetronomeColors::getInstance();
    std::vector<bool> reported;
    w.isOnValueChanged = [&] (bool on) { reported.push_back (on); };

    // The check mark lies inside the outline: count the lit pixels well inside the box.
    const auto box = TrainerOnEditor::placeOf (w.onOffButton);
    // Draws the window afresh on every call and counts bright pixels in the middle of the box. The
    // box is 0.12 * 100.6 = 12.1 wide; taking 15 percent off each side leaves about 8.5, widened
    // to whole pixels.
    auto tickPixels = [&]
    {
        // The window is drawn by itself here, so the picture's pixels match the coordinates in
        // which the box was measured.
        const auto image = w.createComponentSnapshot (w.getLocalBounds());
        const auto inner = box.reduced (0.15f * box.getWidth()).getSmallestIntegerContainer();
        int lit = 0;
        for (int y = inner.getY(); y < inner.getBottom(); ++y)
            for (int x = inner.getX(); x < inner.getRight(); ++x)
                lit += image.getPixelAt (x, y).getBrightness() > 0.4f ? 1 : 0;
        return lit;
    };
    EXPECT_EQ (tickPixels(), 0);

    // The second pass proves that everything changed by switching on is put back by switching off.
    for (const bool on : { true, false })
    {
        SCOPED_TRACE (on ? "switched on" : "switched off again");
        // triggerClick posts the click, so the state changes once the message loop runs, which is
        // why the next line waits.
        w.onOffButton.triggerClick();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return w.onOffButton.getToggleState() == on; }, 2000));

        EXPECT_EQ (reported.back(), on);
        for (auto* c : std::initializer_list<juce::Component*> {
                 &w.jumpSlider, &w.jumpValueLabel, &w.intervalSlider, &w.intervalValueLabel })
            EXPECT_EQ (c->isEnabled(), on) << c->getName();
        for (auto* label : { &w.increaseLabel, &w.bpmEveryLabel, &w.barsLabel })
            EXPECT_EQ (label->findColour (juce::Label::textColourId),
                       on ? colours->trainerLabelOn : colours->trainerLabelOff);
        for (auto* label : { &w.jumpValueLabel, &w.intervalValueLabel })
            EXPECT_EQ (label->findColour (juce::Label::textColourId),
                       on ? colours->trainerValueOn : colours->trainerValueOff);

        const auto image = t.snapshot();
        EXPECT_EQ (image.getPixelAt (t.at (0.6f, 0.15f).x, t.at (0.6f, 0.15f).y),
                   on ? colours->trainerPanelOn : colours->trainerPanelOff);
        // Read as (count > 4) == on: a ticked box needs at least five bright pixels, and an empty
        // one may have no more than four.
        EXPECT_EQ (tickPixels() > 4, on) << tickPixels();
    }
    // One report per click; a repeated or missing one would change the length of the list.
    EXPECT_EQ (reported, (std::vector<bool> { true, false }));
}

TEST (MetronomeTrainerPopupWindow, OneSentenceRowAfterTheTickBox)
{
    TrainerOnEditor t;
    auto& w = t.window;
    // These bounds include the window's own sub-pixel offset, so the expected places have to start
    // from x and y and not from zero.
    const auto b = w.floatLocalBounds;
    const auto x = b.getX(), y = b.getY(), W = b.getWidth(), H = b.getHeight();
    // For this window the row height r is about 17.1 and the gap g 2.79. Taking half of r off the
    // middle centres the row on the height.
    const auto r = 0.17f * H, top = y + 0.5f * H - r / 2.0f, g = 0.005f * W;

    // The column starts run on from here, each adding the previous width and a gap: about 119.97,
    // 266.42, 299.99 and 389.15 from the left edge. The last word starts near 422.7 and ends near
    // 480 of the 558.
    const auto c0 = x + 0.215f * W;
    // Widths are multiples of the row height, not of the window's width, so each piece keeps its
    // proportion to the text height.
    const auto c1 = c0 + 8.4f * r + g;
    const auto c2 = c1 + 1.8f * r + g;
    const auto c3 = c2 + 5.05f * r + g;
    struct Case
    {
        const char* what;
        juce::Component* control;
        juce::Rectangle<float> expected;
    };
    // Each value appears twice because its slider and label share one rectangle. The tick box
    // takes both its sides from the height, so it stays square, and 0.44 + 0.06 puts its centre at
    // half the height.
    const Case cases[] = {
        { "increase", &w.increaseLabel, { c0, top, 8.4f * r, r } },
        { "step display", &w.jumpSlider, { c1, top, 1.8f * r, r } },
        { "step value", &w.jumpValueLabel, { c1, top, 1.8f * r, r } },
        { "bpm every", &w.bpmEveryLabel, { c2, top, 5.05f * r, r } },
        { "interval display", &w.intervalSlider, { c3, top, 1.8f * r, r } },
        { "interval value", &w.intervalValueLabel, { c3, top, 1.8f * r, r } },
        { "bars", &w.barsLabel, { c3 + 1.8f * r + g, top, 3.35f * r, r } },
        { "tick box", &w.onOffButton, { x + 0.1f * W, y + 0.44f * H, 0.12f * H, 0.12f * H } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto got = TrainerOnEditor::placeOf (*c.control);
        // A thousandth of a pixel leaves room for float rounding but not for a layout rounded to
        // whole pixels.
        EXPECT_NEAR (got.getX(), c.expected.getX(), 1e-3f);
        EXPECT_NEAR (got.getY(), c.expected.getY(), 1e-3f);
        EXPECT_NEAR (got.getWidth(), c.expected.getWidth(), 1e-3f);
        EXPECT_NEAR (got.getHeight(), c.expected.getHeight(), 1e-3f);
    }

    for (auto* label :
         std::initializer_list<juce::Label*> { &w.increaseLabel, &w.bpmEveryLabel, &w.barsLabel, &w.jumpValueLabel })
    {
        // The font height equals the row height, so the text grows and shrinks with the window.
        EXPECT_NEAR (label->getFont().getHeight(), r, 1e-3f);
        EXPECT_EQ (label->getFont().getTypefaceName(), "Montserrat");
    }
    EXPECT_EQ (w.increaseLabel.getJustificationType(), juce::Justification::left);
    EXPECT_EQ (w.jumpValueLabel.getJustificationType(), juce::Justification::centred);
}

TEST (MetronomeTrainerPopupWindow, TypedValuesAreClampedAndAtMostTwoDigits)
{
    TrainerOnEditor t;
    auto& w = t.window;
    std::vector<int> intervals, jumps;
    w.intervalValueChanged = [&] (int v) { intervals.push_back (v); };
    w.jumpValueChanged = [&] (int v) { jumps.push_back (v); };

    // The trainer is off when just built, so the double click must not open an editor.
    EXPECT_FALSE (typeEntry (w.intervalSlider, w.intervalValueLabel, "7")) << "no typing while the trainer is off";

    // The silent toggle runs no click handling, so the controls have to be enabled by the explicit
    // call that follows.
    w.onOffButton.setToggleState (true, juce::dontSendNotification);
    w.updateControlsEnabled();

    struct Case
    {
        const char* keys;
        int expected;
    };
    // 75 is cut to the maximum 50, 0 is raised to 1, and the 3 of 123 is refused, leaving 12.
    // Every result differs from the value before it (1, 50, 1, 12), so every entry counts as a
    // change and is reported.
    for (const auto& c : { Case { "75", 50 }, Case { "0", 1 }, Case { "123", 12 } })
    {
        SCOPED_TRACE (c.keys);
        ASSERT_TRUE (typeEntry (w.intervalSlider, w.intervalValueLabel, c.keys));
        EXPECT_TRUE (
            testing_support::pumpMessagesUntil ([&] { return (int)w.intervalSlider.getValue() == c.expected; }, 2000));
        EXPECT_EQ (w.intervalValueLabel.getText(), juce::String (c.expected));
    }
    EXPECT_EQ (intervals, (std::vector<int> { 50, 1, 12 }));

    // The third digit never gets in, so 150 becomes 15; it is not cut to an upper limit.
    ASSERT_TRUE (typeEntry (w.jumpSlider, w.jumpValueLabel, "150"));
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return (int)w.jumpSlider.getValue() == 15; }, 2000));
    EXPECT_EQ (jumps, (std::vector<int> { 15 }));
}

TEST (MetronomeTrainerPopupWindow, DraggingTheStepReportsWholeNumbersOnly)
{
    TrainerOnEditor t;
    auto& w = t.window;
    std::vector<int> jumps;
    w.jumpValueChanged = [&] (int v) { jumps.push_back (v); };
    // The values react to the mouse only after this pair of calls, since they start disabled.
    w.onOffButton.setToggleState (true, juce::dontSendNotification);
    w.updateControlsEnabled();

    auto& s = w.jumpSlider;
    const juce::Point<float> from { 5.0f, 5.0f };
    s.mouseDown (testing_support::mouseEvent (s, from, left, from));
    // Twelve moves of 2.3 pixels upwards, 27.6 in all. The uneven step makes fractional values
    // likely, which is what could upset whole-number reports.
    for (int step = 1; step <= 12; ++step)
    {
        s.mouseDrag (testing_support::mouseEvent (s, from.translated (0.0f, -2.3f * (float)step), left, from, 1, true));
        // No messages are pumped in this loop, so a report has to arrive inside the drag call
        // itself, from the first move on.
        ASSERT_FALSE (jumps.empty());
        EXPECT_EQ (jumps.back(), (int)s.getValue());
    }
    // Released where the last move ended, so letting go brings no further movement.
    s.mouseUp (testing_support::mouseEvent (s, from.translated (0.0f, -2.3f * 12), left, from, 1, true));

    EXPECT_GT (s.getValue(), 10.0);
    // The mouse goes up throughout, so the reports may repeat a number but must not fall back.
    EXPECT_TRUE (std::is_sorted (jumps.begin(), jumps.end()));
    EXPECT_GE (jumps.front(), 10);
}

TEST (MetronomeTrainerPopupWindow, SnapshotOfBothStatesShowsTheSentenceOnThePanelOfItsState)
{
    // Two separate windows, so the two pictures do not depend on switching one window back and
    // forth.
    TrainerOnEditor off;
    TrainerOnEditor on;
    on.window.onOffButton.setToggleState (true, juce::dontSendNotification);
    on.window.updateControlsEnabled();

    const auto a = off.snapshot(), b = on.snapshot();
    // Both windows have the same area, so the pictures are equal in size and stack with 10 pixels
    // between them.
    juce::Image both (juce::Image::ARGB, a.getWidth(), a.getHeight() * 2 + 10, true);
    {
        // The inner block ends the drawing context before the image is saved.
        juce::Graphics g (both);
        g.fillAll (juce::Colour (0xFF0C0C0C));
        g.drawImageAt (a, 0, 0);
        g.drawImageAt (b, 0, a.getHeight() + 10);
    }
    EXPECT_TRUE (testing_support::saveArtefact (both, "metronome-trainer-window.png"));

    const auto colours = MetronomeColors::getInstance();
    for (auto* t : { &off, &on })
    {
        const auto isOn = t == &on;
        SCOPED_TRACE (isOn ? "on" : "off");
        auto& w = t->window;
        const auto picture = isOn ? b : a;

        EXPECT_TRUE (testing_support::pictureNotBlank (picture));
        // Checks that the parts of the sentence lie within the window, so nothing is cut off at
        // its edges.
        EXPECT_TRUE (testing_support::shownInside (w,
                                                   w.getLocalBounds(),
                                                   { &w.onOffButton,
                                                     &w.increaseLabel,
                                                     &w.jumpValueLabel,
                                                     &w.bpmEveryLabel,
                                                     &w.intervalValueLabel,
                                                     &w.barsLabel }));

        // Above the sentence the panel shows the state's own colour.
        const auto panel = juce::Rectangle<int>::leftTopRightBottom (
            t->at (0.3f, 0.1f).x, t->at (0.3f, 0.1f).y, t->at (0.9f, 0.25f).x, t->at (0.9f, 0.25f).y);
        // An average over the whole strip equals the panel colour only if nothing else is drawn
        // there. The strip ends at 0.25 of the height, clear of the text that starts at 0.415.
        EXPECT_EQ (testing_support::averageColour (picture, panel),
                   isOn ? colours->trainerPanelOn : colours->trainerPanelOff);

        // The tick box and both values each draw something of their own on the panel.
        for (auto* c :
             std::initializer_list<juce::Component*> { &w.onOffButton, &w.jumpValueLabel, &w.intervalValueLabel })
            EXPECT_TRUE (testing_support::pictureNotBlank (picture, c->getBoundsInParent(), 2)) << c->getName();
    }
    // Text and tick alone cover too little to reach a quarter of the pixels, so this requires the
    // panel itself to change colour.
    EXPECT_GT (testing_support::pixelMismatches (a, b), a.getWidth() * a.getHeight() / 4);
}
