// Own sliders and toggle buttons ignore the mouse while Ctrl and Cmd are held; other widgets do not.
#include "kit/FloatPrecisionSlider.h"
#include "kit/FloatPrecisionTextButton.h"
#include "kit/FloatPrecisionToggleButton.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace hv;

namespace
{
    const juce::ModifierKeys plainClick { juce::ModifierKeys::leftButtonModifier };
    // On Linux the command key is Ctrl: both flags are the same bit.
    const juce::ModifierKeys ctrlCmdClick { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier
                                            | juce::ModifierKeys::commandModifier };

    juce::MouseEvent event (juce::Component& c,
                            juce::Point<float> at,
                            juce::Point<float> downAt,
                            juce::ModifierKeys mods,
                            int clicks = 1,
                            bool dragged = false)
    {
        return testing_support::mouseEvent (c, at, mods, downAt, clicks, dragged);
    }

    /** Press at `from`, drag to `to`, release there. */
    void pressDragRelease (juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods)
    {
        c.mouseDown (event (c, from, from, mods));
        c.mouseDrag (event (c, to, from, mods, 1, true));
        c.mouseUp (event (c, to, from, mods.withoutMouseButtons(), 1, true));
    }

    void doubleClick (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
    {
        c.mouseDoubleClick (event (c, at, at, mods, 2));
    }

    struct Gesture
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component>()> make;
        std::function<void (juce::Component&, juce::ModifierKeys)> perform;
        std::function<double (juce::Component&)> state;
        bool filtered; // true: Ctrl+Cmd makes the gesture do nothing
        std::function<void (juce::Component&)> setUp = {};
    };

    template <typename SliderType>
    std::unique_ptr<juce::Component> slider()
    {
        auto s = std::make_unique<SliderType>();
        s->setRange (0.0, 1.0);
        s->setValue (0.5, juce::dontSendNotification);
        s->setDoubleClickReturnValue (true, 0.125);
        return s;
    }

    double sliderValue (juce::Component& c)
    {
        return dynamic_cast<juce::Slider&> (c).getValue();
    }

    void sliderDrag (juce::Component& c, juce::ModifierKeys mods)
    {
        // Far enough along every slider's axis to move any of the styles.
        pressDragRelease (c, { 50.0f, 50.0f }, { 90.0f, 10.0f }, mods);
    }

    void sliderDoubleClick (juce::Component& c, juce::ModifierKeys mods)
    {
        doubleClick (c, { 50.0f, 50.0f }, mods);
    }

    // Triggered on press, so that a press alone shows whether it got through; a button held down that
    // way also stays down while dragged, so drags use one triggered on release.
    template <typename ButtonType, bool triggeredOnPress = true>
    std::unique_ptr<juce::Component> button()
    {
        auto b = std::make_unique<ButtonType> ("button");
        b->setClickingTogglesState (true);
        b->setTriggeredOnMouseDown (triggeredOnPress);
        return b;
    }
    double toggleState (juce::Component& c)
    {
        return dynamic_cast<juce::Button&> (c).getToggleState() ? 1.0 : 0.0;
    }
    double buttonState (juce::Component& c)
    {
        return (double)dynamic_cast<juce::Button&> (c).getState();
    }

    // A button's release and drag look at where the real pointer is, which is never over a test
    // widget: after a plain press the framework's drag or release lets the button go up.
    void press (juce::Component& c, juce::ModifierKeys mods)
    {
        c.mouseDown (event (c, { 5.0f, 5.0f }, { 5.0f, 5.0f }, mods));
    }
    void plainPress (juce::Component& c)
    {
        press (c, plainClick);
    }
    void drag (juce::Component& c, juce::ModifierKeys mods)
    {
        c.mouseDrag (event (c, { 6.0f, 5.0f }, { 5.0f, 5.0f }, mods, 1, true));
    }
    void release (juce::Component& c, juce::ModifierKeys mods)
    {
        c.mouseUp (event (c, { 5.0f, 5.0f }, { 5.0f, 5.0f }, mods.withoutMouseButtons()));
    }

    const Gesture gestures[] = {
        { "toggle press", button<FloatPrecisionToggleButton>, press, toggleState, true },
        { "toggle drag", button<FloatPrecisionToggleButton, false>, drag, buttonState, true, plainPress },
        { "toggle release", button<FloatPrecisionToggleButton>, release, buttonState, true, plainPress },
        { "horizontal drag", slider<FloatPrecisionHorizontalSlider>, sliderDrag, sliderValue, true },
        { "vertical drag", slider<FloatPrecisionVerticalSlider>, sliderDrag, sliderValue, true },
        { "minimal drag", slider<FloatPrecisionMinimalSlider>, sliderDrag, sliderValue, true },
        { "rotary drag", slider<FloatPrecisionRotarySlider>, sliderDrag, sliderValue, true },
        { "horizontal double-click", slider<FloatPrecisionHorizontalSlider>, sliderDoubleClick, sliderValue, true },
        { "vertical double-click", slider<FloatPrecisionVerticalSlider>, sliderDoubleClick, sliderValue, true },
        { "rotary double-click", slider<FloatPrecisionRotarySlider>, sliderDoubleClick, sliderValue, true },
        { "text button press", button<FloatPrecisionTextButton>, press, toggleState, false },
        { "text button drag", button<FloatPrecisionTextButton, false>, drag, buttonState, false, plainPress },
        { "text button release", button<FloatPrecisionTextButton>, release, buttonState, false, plainPress },
    };
} // namespace

TEST (CtrlCmdMouseFilter, OwnSlidersAndTogglesIgnoreTheMouseWhileBothKeysAreHeld)
{
    juce::Component parent;
    parent.setBounds (0, 0, 200, 200);

    for (const auto& g : gestures)
    {
        SCOPED_TRACE (g.name);
        for (const bool held : { false, true })
        {
            auto widget = g.make();
            widget->setBounds (0, 0, 100, 100);
            parent.addAndMakeVisible (*widget);

            if (g.setUp)
                g.setUp (*widget);
            const auto before = g.state (*widget);
            g.perform (*widget, held ? ctrlCmdClick : plainClick);
            const auto changed = g.state (*widget) != before;

            // Without the keys every gesture does what the framework does with it; with them only the
            // own sliders and toggles stay still.
            EXPECT_EQ (changed, !(held && g.filtered)) << (held ? "Ctrl+Cmd held" : "no keys");
        }
    }
}
