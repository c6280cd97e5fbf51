// When the value bubble of a slider or knob shows and hides: a table of event sequences, run on both
// control bases. Timers are fired by hand, so nothing waits on the clock.
#include "kit/HVPopupLabelKnob.h"
#include "kit/PopupLabelSlider.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using namespace hv;

namespace
{
    // Each value stands for one call on the control or a timer, made by Rig::perform.
    enum class Ev
    {
        enter,
        exit,
        press,
        altPress,
        chordPress,
        drag,
        release,
        altRelease,
        chordRelease,
        doubleClick,
        hoverTimer, // the control's timer runs out
        labelTimer, // the label's timer runs out
        setValue,   // 0.25, as host automation would
        disable,
    };

    // One event and the complete state expected right after it. Both timers are checked after each
    // step, so a timer that should have stopped is found at once and not at the end.
    struct Step
    {
        Ev event;
        bool visible;     // the label afterwards
        int hoverTimerMs; // the control's timer afterwards, 0 = stopped
        int labelTimerMs; // the label's timer afterwards, 0 = stopped
    };

    // Limits a sequence to one of the two classes where they behave differently.
    enum class Base
    {
        both,
        slider,
        knob
    };

    // Start value of each sequence. It differs from resetValue and from the 0.25 of Ev::setValue,
    // so the end value tells which of them took effect.
    constexpr double untouched = 0.5;
    // The third decimal is there for the text: the label shows two places, and 0.125 is expected
    // as "0.12".
    constexpr double resetValue = 0.125;

    struct Sequence
    {
        const char* name;
        std::vector<Step> steps;
        Base base = Base::both;
        bool popups = true;               // the base's showValuePopups
        bool withResetValue = false;      // a double-click return value of 0.125
        // Left empty, the end value is not checked. The drag sequence does so, since where a drag
        // ends depends on the control.
        std::optional<double> value = {}; // expected at the end, when given
        bool moved = false;               // the gesture moved the value; the text must follow it
        const char* text = nullptr;       // the label's text at the end, when given
    };

    // The times come from two delays: 1000 ms of hover before the bubble shows and 400 ms before a
    // timed hide. Leaving hides the bubble at once when no hide is pending. After an Alt-release
    // or a double-click the pending 400 ms outlast the exit. A value change stops that timer but
    // keeps the bubble, so the next exit hides it at once.
    const Sequence sequences[] = {
        { "hover shows after a second, leaving hides",
          { { Ev::enter, false, 1000, 0 }, { Ev::hoverTimer, true, 0, 0 }, { Ev::exit, false, 0, 0 } },
          Base::both,
          true,
          false,
          untouched,
          false,
          "0.5" },
        { "with popups off nothing shows, but the text follows",
          { { Ev::enter, false, 1000, 0 },
            { Ev::hoverTimer, false, 0, 0 },
            { Ev::press, false, 0, 0 },
            { Ev::release, false, 0, 0 },
            { Ev::setValue, false, 0, 0 } },
          Base::both,
          false,
          false,
          0.25,
          false,
          "0.25" },
        { "press and drag show, release hides",
          { { Ev::enter, false, 1000, 0 },
            { Ev::press, true, 0, 0 },
            { Ev::drag, true, 0, 0 },
            { Ev::release, false, 0, 0 } },
          Base::both,
          true,
          false,
          {},
          true },
        { "Alt-release hides 400 ms later, also when the pointer left",
          { { Ev::press, true, 0, 0 },
            { Ev::altRelease, true, 0, 400 },
            { Ev::exit, true, 0, 400 },
            { Ev::labelTimer, false, 0, 0 } } },
        { "double-click resets and shows for 400 ms even if the pointer leaves",
          { { Ev::doubleClick, true, 0, 400 }, { Ev::exit, true, 0, 400 }, { Ev::labelTimer, false, 0, 0 } },
          Base::both,
          true,
          true,
          resetValue,
          false,
          "0.12" },
        { "Alt-click resets like a double-click",
          { { Ev::altPress, true, 0, 400 }, { Ev::altRelease, true, 0, 400 }, { Ev::labelTimer, false, 0, 0 } },
          Base::both,
          true,
          true,
          resetValue,
          false,
          "0.12" },
        { "a value change calls off the timed hide",
          { { Ev::doubleClick, true, 0, 400 }, { Ev::setValue, true, 0, 0 }, { Ev::exit, false, 0, 0 } },
          Base::both,
          true,
          false,
          0.25,
          false,
          "0.25" },
        // Alt is part of the chord, so the value shows for a moment, as after any Alt press.
        { "filter-chord press moves nothing but shows the value, and its release does nothing",
          { { Ev::chordPress, true, 0, 400 }, { Ev::chordRelease, true, 0, 400 }, { Ev::labelTimer, false, 0, 0 } },
          Base::both,
          true,
          false,
          untouched,
          false,
          "0.5" },
        { "a disabled control shows nothing on press",
          { { Ev::disable, false, 0, 0 }, { Ev::press, false, 0, 0 }, { Ev::release, false, 0, 0 } },
          Base::both,
          true,
          false,
          untouched },
        // The hover delay running out while the bubble shows: the slider shows it again, the knob hides
        // it because the pointer is not over it (no real pointer is ever over a test widget).
        { "slider: hover delay keeps a showing bubble",
          { { Ev::doubleClick, true, 0, 400 }, { Ev::enter, true, 1000, 400 }, { Ev::hoverTimer, true, 0, 400 } },
          Base::slider,
          true,
          false,
          untouched },
        { "knob: hover delay hides a showing bubble the pointer is not over",
          { { Ev::doubleClick, true, 0, 400 }, { Ev::enter, true, 1000, 400 }, { Ev::hoverTimer, false, 0, 400 } },
          Base::knob,
          true,
          false,
          untouched },
    };

    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };
    // The kit's filter chord: Ctrl+Alt.
    const juce::ModifierKeys chord = testing_support::mouseFilterChord;

    // The press point is fixed here and must stay equal to pressAt in Rig::perform. An event at
    // that point counts as not dragged; the one at 140, 10 does count as dragged.
    juce::MouseEvent event (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1)
    {
        const juce::Point<float> downAt { 60.0f, 50.0f };
        return testing_support::mouseEvent (c, at, mods, downAt, clicks, at != downAt);
    }

    /** One control with its bubble beside it in a parent, as the editor builds them. */
    struct Rig
    {
        // Members are destroyed in reverse order, so the control goes before the label it points
        // to, and both go before their parent.
        juce::Component parent;
        HVSliderValueLabel label { juce::Colours::white, juce::Colours::black, juce::Colours::grey, 0.75f };
        std::unique_ptr<juce::Slider> control;
        // The control itself, seen through its juce::Timer base; it is not owned here.
        // juce::Slider has no such base, so the pointer must be taken from the concrete class.
        juce::Timer* hoverTimer = nullptr;
        // Points to the flag of the control's class, which all its instances share.
        bool* popups = nullptr;
        // additionalOnMouseDown is a member of the concrete classes and not of juce::Slider, so a
        // function that knows the type sets it.
        std::function<void (std::function<void()>)> setAdditionalOnMouseDown;

        template <typename Control>
        static std::unique_ptr<Rig> make (bool& popupFlag)
        {
            // The rig is made on the heap, so the address of its label stays good when the pointer
            // is returned.
            auto rig = std::make_unique<Rig>();
            auto control = std::make_unique<Control>();
            control->valueLabel = &rig->label;
            rig->hoverTimer = control.get();
            // The concrete type is lost once the control moves into the juce::Slider pointer, so
            // this pointer is taken first. The move hands over the same object, and the pointer
            // stays valid.
            auto* raw = control.get();
            rig->setAdditionalOnMouseDown = [raw] (std::function<void()> f) { raw->additionalOnMouseDown = f; };
            rig->control = std::move (control);
            rig->popups = &popupFlag;
            return rig;
        }

        // The control is made visible and the label is added hidden, so a bubble seen later was
        // shown by an event. The start value is set without notification, so the setup does not
        // count as a value change.
        void setUp (const Sequence& s)
        {
            parent.setBounds (0, 0, 400, 300);
            parent.addAndMakeVisible (*control);
            parent.addChildComponent (label);
            control->setBounds (50, 100, 200, 100);
            control->setRange (0.0, 1.0);
            control->setValue (untouched, juce::dontSendNotification);
            // Without a return value a double-click still shows the bubble but leaves the value at
            // 0.5, which several sequences rely on.
            if (s.withResetValue)
                control->setDoubleClickReturnValue (true, resetValue);
            *popups = s.popups;
        }

        // The flag outlives the rig, so a sequence that turned it off would silence the bubbles in
        // those after it. The pointer is null if make has not finished.
        ~Rig()
        {
            if (popups != nullptr)
                *popups = true;
        }

        void perform (Ev e)
        {
            auto& c = *control;
            // Press left of the middle, where a press alone moves the slider; drag up and to the right,
            // which moves the slider and the knob alike.
            const juce::Point<float> pressAt { 60.0f, 50.0f }, dragTo { 140.0f, 10.0f };
            switch (e)
            {
                case Ev::enter:
                    c.mouseEnter (event (c, pressAt, {}));
                    break;
                case Ev::exit:
                    c.mouseExit (event (c, pressAt, {}));
                    break;
                case Ev::press:
                    c.mouseDown (event (c, pressAt, left));
                    break;
                // A press with Alt takes the reset path, while the full chord below must leave the
                // value alone, even though it contains Alt.
                case Ev::altPress:
                    c.mouseDown (event (c, pressAt, left.withFlags (alt.getRawFlags())));
                    break;
                case Ev::chordPress:
                    c.mouseDown (event (c, pressAt, left.withFlags (chord.getRawFlags())));
                    break;
                case Ev::drag:
                    c.mouseDrag (event (c, dragTo, left));
                    break;
                // No modifiers are held here, so the bubble hides at once; with Alt still down it
                // stays for the 400 ms.
                case Ev::release:
                    c.mouseUp (event (c, pressAt, {}));
                    break;
                case Ev::altRelease:
                    c.mouseUp (event (c, pressAt, alt));
                    break;
                case Ev::chordRelease:
                    c.mouseUp (event (c, pressAt, chord));
                    break;
                case Ev::doubleClick:
                    c.mouseDoubleClick (event (c, pressAt, left, 2));
                    break;
                case Ev::hoverTimer:
                    // Firing a stopped timer would test something that cannot happen. ASSERT
                    // leaves just this function, so run goes on with its checks of the step.
                    ASSERT_TRUE (hoverTimer->isTimerRunning());
                    // Calling the callback by hand does not stop the timer. When the step expects
                    // 0 afterwards, the callback has to have stopped it.
                    hoverTimer->timerCallback();
                    break;
                case Ev::labelTimer:
                    ASSERT_TRUE (label.isTimerRunning());
                    label.timerCallback();
                    break;
                case Ev::setValue:
                    // The synchronous notification has the change handled before setValue returns,
                    // so run can check the label right after.
                    c.setValue (0.25, juce::sendNotificationSync);
                    break;
                case Ev::disable:
                    c.setEnabled (false);
                    break;
            }
        }
    };

    // Puts "stopped" and the delay into one number, as Step writes them, so one comparison checks
    // both.
    int runningInterval (juce::Timer& t)
    {
        return t.isTimerRunning() ? t.getTimerInterval() : 0;
    }

    // Performs the steps in order on a new rig, checks the state after each one, then the presses,
    // value and text at the end. The trace counts steps from 1.
    void run (const Sequence& s, Rig& rig)
    {
        rig.setUp (s);
        int presses = 0;
        rig.setAdditionalOnMouseDown ([&presses] { ++presses; });
        int expectedPresses = 0;

        for (size_t i = 0; i < s.steps.size(); ++i)
        {
            const auto& step = s.steps[i];
            SCOPED_TRACE ("step " + std::to_string (i + 1));
            rig.perform (step.event);
            // Ev::doubleClick calls mouseDoubleClick alone, with no mouse down before it, so it
            // adds no press.
            if (step.event == Ev::press || step.event == Ev::altPress || step.event == Ev::chordPress)
                ++expectedPresses;

            EXPECT_EQ (rig.label.isVisible(), step.visible);
            EXPECT_EQ (runningInterval (*rig.hoverTimer), step.hoverTimerMs);
            EXPECT_EQ (runningInterval (rig.label), step.labelTimerMs);
            // The flag has to agree with the label's timer after each step: set while a timed hide
            // is pending, clear otherwise.
            EXPECT_EQ (rig.label.hideScheduled, step.labelTimerMs != 0);
        }

        // Every press reaches additionalOnMouseDown, a filtered one too.
        EXPECT_EQ (presses, expectedPresses);
        if (s.value.has_value())
        {
            EXPECT_DOUBLE_EQ (rig.control->getValue(), *s.value);
        }
        if (s.text != nullptr)
        {
            EXPECT_EQ (rig.label.valueText, juce::String (s.text));
        }
        if (s.moved)
        {
            EXPECT_NE (rig.control->getValue(), untouched) << "the gesture should have moved the control";
            // A second label turns the value into text by the same rules, so the test need not
            // know where the drag ended or how it is rounded.
            HVSliderValueLabel reference { {}, {}, {}, 0.75f };
            reference.setValue ((float)rig.control->getValue());
            EXPECT_EQ (rig.label.valueText, reference.valueText) << "the text follows the value";
        }
    }
} // namespace

TEST (ValueLabelLifeCycle, SliderAndKnobShowAndHideTheirBubble)
{
    // The flags are shared by the whole program, so this makes sure that no earlier test left them
    // off.
    ASSERT_TRUE (PopupLabelSlider::showValuePopups);
    ASSERT_TRUE (HVPopupLabelKnob::showValuePopups);

    for (const auto& s : sequences)
    {
        SCOPED_TRACE (s.name);
        // The test is for "not knob", so that Base::both runs here and in the branch below.
        if (s.base != Base::knob)
        {
            SCOPED_TRACE ("PopupLabelSlider");
            // The rig lives in this block, so its destructor has put the flag back before the next
            // sequence starts.
            auto rig = Rig::make<PopupLabelSlider> (PopupLabelSlider::showValuePopups);
            run (s, *rig);
        }
        if (s.base != Base::slider)
        {
            SCOPED_TRACE ("HVPopupLabelKnob");
            auto rig = Rig::make<HVPopupLabelKnob> (HVPopupLabelKnob::showValuePopups);
            run (s, *rig);
        }
    }
}

TEST (ValueLabelLifeCycle, KnobReportsEveryValueChangeWithOrWithoutALabel)
{
    for (const bool withLabel : { false, true })
    {
        // Declared before the knob, so the label is still there while a knob that points to it is
        // destroyed.
        HVSliderValueLabel label { {}, {}, {}, 0.75f };
        HVPopupLabelKnob knob;
        if (withLabel)
            knob.valueLabel = &label;
        int changes = 0;
        knob.onValueChangeExtra = [&changes] { ++changes; };
        knob.setRange (0.0, 1.0);
        // The value goes from 0 to 0.75, one change and one call. The hook was set before the
        // range, so a call caused by setRange would show up as a second one.
        knob.setValue (0.75, juce::sendNotificationSync);
        EXPECT_EQ (changes, 1) << (withLabel ? "with a label" : "without a label");
        // Without the link the label keeps its empty text, which shows that the count came from
        // the knob alone.
        EXPECT_EQ (label.valueText, withLabel ? "0.75" : "");
    }
}
