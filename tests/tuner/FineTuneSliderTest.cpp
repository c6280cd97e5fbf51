// The reference-pitch control: typed entries, keys and step buttons, each clamped to 400 ... 480 Hz,
// and the read-out that follows the value.
#include "TunerTestSupport.h"

#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace hv;
using namespace testing_support;

namespace
{
    // Members are built in declaration order and destroyed in reverse: JUCE's GUI setup comes
    // first and goes last, and the parameters outlive the tuner that is built on their state.
    struct FineTuneSliderTest : ::testing::Test
    {
        void SetUp() override
        {
            tuner.setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 301.693f });
            // Sent synchronously, so the listeners have already run when a test body begins.
            slider.setValue (440.0, juce::sendNotificationSync);
        }

        /** Opens the entry by a double click, replaces its selected text by typing, and confirms. */
        void typeEntry (const juce::String& typed)
        {
            slider.mouseDoubleClick (mouseEvent (slider, { 5.0f, 5.0f }, {}, { 5.0f, 5.0f }, 2));
            auto* editor = slider.valueLabel.getCurrentTextEditor();
            // A failure here leaves only this helper; the calling test carries on with its own
            // checks.
            ASSERT_NE (editor, nullptr);
            // The entry opens with its number selected, so inserted text replaces it, and
            // inserting an empty string leaves the entry empty.
            editor->insertTextAtCaret (typed);
            // Read before the editor closes, because closing it deletes it. This is the text after
            // the entry's own filtering.
            typedText = editor->getText();
            // Passing false keeps what was typed; true would discard it.
            slider.valueLabel.hideEditor (false);
        }

        juce::ScopedJuceInitialiser_GUI gui;
        TunerParameters parameters;
        TunerComponent tuner { parameters.state };
        FineTuneSliderExtended& slider = tuner.fineTuneSlider;
        juce::String typedText;
    };
} // namespace

TEST_F (FineTuneSliderTest, EntriesKeysAndButtonsStayInRange)
{
    using Action = std::function<void (FineTuneSliderTest&)>;
    // Makes an action that presses a key without modifiers and also expects the slider to report
    // the key as used.
    const auto key = [] (int code)
    { return [code] (FineTuneSliderTest& t) { EXPECT_TRUE (t.slider.keyPressed (juce::KeyPress (code))); }; };

    struct Case
    {
        const char* what;
        double start;
        Action action;
        double expected;
    };

    // Steps are 1 Hz and stop at the ends. An emptied entry goes to the lower end, 400, as Delete
    // and Home do.
    const Case cases[] = {
        { "typed 999", 440.0, [] (FineTuneSliderTest& t) { t.typeEntry ("999"); }, 480.0 },
        { "typed 12", 440.0, [] (FineTuneSliderTest& t) { t.typeEntry ("12"); }, 400.0 },
        { "typed 455", 440.0, [] (FineTuneSliderTest& t) { t.typeEntry ("455"); }, 455.0 },
        { "emptied entry", 440.0, [] (FineTuneSliderTest& t) { t.typeEntry (""); }, 400.0 },
        { "Delete", 452.0, key (juce::KeyPress::deleteKey), 400.0 },
        { "Home", 452.0, key (juce::KeyPress::homeKey), 400.0 },
        { "End", 452.0, key (juce::KeyPress::endKey), 480.0 },
        { "Page Up", 452.0, key (juce::KeyPress::pageUpKey), 453.0 },
        { "Page Down", 452.0, key (juce::KeyPress::pageDownKey), 451.0 },
        { "Page Up at the top", 480.0, key (juce::KeyPress::pageUpKey), 480.0 },
        { "up button", 452.0, [] (FineTuneSliderTest& t) { t.slider.upButton.onClick(); }, 453.0 },
        { "up button at the top", 480.0, [] (FineTuneSliderTest& t) { t.slider.upButton.onClick(); }, 480.0 },
        { "down button", 452.0, [] (FineTuneSliderTest& t) { t.slider.downButton.onClick(); }, 451.0 },
        { "down button at the bottom", 400.0, [] (FineTuneSliderTest& t) { t.slider.downButton.onClick(); }, 400.0 },
    };

    std::vector<float> reported;
    tuner.onFineTuneValueChange = [&] (float hz) { reported.push_back (hz); };

    for (const auto& c : cases)
    {
        slider.setValue (c.start, juce::sendNotificationSync);
        // Drops anything reported for the start value, so only the action's own reports are
        // counted.
        reported.clear();

        c.action (*this);
        pumpMessages (30); // the asynchronous notifications

        // Exact comparison is fine, since these whole numbers have exact floating-point forms.
        EXPECT_EQ (slider.getValue(), c.expected) << c.what;
        EXPECT_EQ (tuner.referencePitch, (float)c.expected) << c.what;
        EXPECT_EQ (slider.valueLabel.getText(), juce::String ((int)c.expected) + " Hz") << c.what;
        // A real change must be reported exactly once. Where the value stays put, as with Page Up
        // at 480, the number of reports is left open.
        if (c.expected != c.start)
        {
            EXPECT_EQ (reported, std::vector<float> { (float)c.expected }) << c.what;
        }
        EXPECT_EQ (slider.valueLabel.getCurrentTextEditor(), nullptr) << c.what;
    }
}

TEST_F (FineTuneSliderTest, EntryTakesAtMostThreeDigits)
{
    // The letters are dropped, leaving 4456, and the limit of three digits cuts that to 445, which
    // is in range and so is not clamped.
    typeEntry ("4a4b56");
    EXPECT_EQ (typedText, "445");
    EXPECT_EQ (slider.getValue(), 445.0);
}

TEST_F (FineTuneSliderTest, EntryOpensOnTheNumberAlone)
{
    slider.onDoubleClick();
    auto* editor = slider.valueLabel.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getName(), "pitchValueEditor");
    EXPECT_EQ (editor->getText(), "440");
    // The selection covers all three digits, which is what lets typing replace the old number.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 3));
    slider.valueLabel.hideEditor (true);
    EXPECT_EQ (slider.valueLabel.getText(), "440 Hz");
}

TEST_F (FineTuneSliderTest, KeysWithModifiersAndOtherKeysAreLeftAlone)
{
    // A start of 452 makes a wrongly handled Home or Delete visible, as either would move the
    // value to 400.
    slider.setValue (452.0, juce::sendNotificationSync);
    EXPECT_FALSE (slider.keyPressed (juce::KeyPress (juce::KeyPress::homeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (slider.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (slider.keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (slider.getValue(), 452.0);
}

TEST_F (FineTuneSliderTest, ReadOutSitsBesideTheStepButtons)
{
    const auto r = slider.floatLocalBounds; // sub-pixel offset and exact size
    const auto h = r.getHeight();
    const auto w = r.getWidth();
    // Adds the owner's whole-pixel position to its sub-pixel bounds, giving the exact area in the
    // slider's coordinates.
    const auto area = [] (FloatPrecisionPositioner& p) { return p.floatBounds + p.owner->getPosition().toFloat(); };
    // The two buttons together are 0.75 of the height, from 0.125 to 0.875, and their width is
    // 0.48889 of that. At a height of 100 the width is about 36.67.
    const auto bw = 0.48889f * 0.75f * h;

    EXPECT_NEAR (area (slider.upButton).getX(), r.getX() + w - 0.3f * h - bw, 1.0e-3f);
    EXPECT_NEAR (area (slider.upButton).getY(), r.getY() + 0.125f * h, 1.0e-3f);
    EXPECT_NEAR (area (slider.downButton).getY(), r.getY() + 0.5f * h, 1.0e-3f);
    EXPECT_NEAR (area (slider.downButton).getHeight(), 0.375f * h, 1.0e-3f);
    EXPECT_LT (area (slider.valueLabel).getRight(), area (slider.upButton).getX());
    EXPECT_NEAR (slider.valueLabel.getFont().getHeight(), 0.617f * h, 1.0e-3f);
    // Both start as true, so a false result can only come from the call.
    bool labelTakesClicks = true, childrenTakeClicks = true;
    slider.valueLabel.getInterceptsMouseClicks (labelTakesClicks, childrenTakeClicks);
    // Clicks pass through the label to the slider, whose double click opens the entry.
    EXPECT_FALSE (labelTakesClicks);
}
