// The kit's mouse filter: its own sliders, toggles, switches and menu button drop the mouse (press,
// drag, release, double-click and wheel) under the filter chord, Ctrl+Alt here, and take plain and Ctrl gestures
// (hosts' fine adjustment) as the framework does; text buttons and the like never filter.
#include "kit/BypassButton.h"
#include "kit/FloatPrecisionSlider.h"
#include "kit/FloatPrecisionTextButton.h"
#include "kit/FloatPrecisionToggleButton.h"
#include "kit/HorizontalFader.h"
#include "kit/MainKnob.h"
#include "kit/MenuButton.h"
#include "kit/PanKnob.h"
#include "kit/SilverSwitchButton.h"
#include "kit/TonedialLookAndFeel.h"
#include "theme/TonedialColors.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace hv;

namespace
{
    using Mods = juce::ModifierKeys;

    struct Chord
    {
        const char* name;
        Mods keys;
        bool filters; // the chord the kit's widgets drop the mouse under
    };

    const Chord chords[] = {
        { "no keys", {}, false },
        { "Ctrl", Mods (Mods::ctrlModifier), false },
        { "Ctrl+Shift", Mods (Mods::ctrlModifier | Mods::shiftModifier), false },
        { "Ctrl+Alt", testing_support::mouseFilterChord, true },
    };

    const Mods left { Mods::leftButtonModifier };

    juce::MouseEvent event (juce::Component& c,
                            juce::Point<float> at,
                            juce::Point<float> downAt,
                            Mods mods,
                            int clicks = 1,
                            bool dragged = false)
    {
        return testing_support::mouseEvent (c, at, mods, downAt, clicks, dragged);
    }

    /** Press at `from`, drag to `to`, release there. */
    void pressDragRelease (juce::Component& c, juce::Point<float> from, juce::Point<float> to, Mods keys)
    {
        const auto held = keys.withFlags (Mods::leftButtonModifier);
        c.mouseDown (event (c, from, from, held));
        c.mouseDrag (event (c, to, from, held, 1, true));
        c.mouseUp (event (c, to, from, keys, 1, true));
        // A modifier drag puts the pointer into unbounded mode, which a real release would end.
        juce::Desktop::getInstance().getMainMouseSource().enableUnboundedMouseMovement (false);
    }

    struct Gesture
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component>()> make;
        std::function<void (juce::Component&, Mods)> perform;
        std::function<double (juce::Component&)> state;
        bool filtered; // true: the filter chord makes the gesture do nothing
        std::function<void (juce::Component&)> setUp = {};
    };

    template <typename SliderType>
    std::unique_ptr<juce::Component> preparedSlider (std::unique_ptr<SliderType> s)
    {
        s->setRange (0.0, 1.0);
        s->setValue (0.5, juce::dontSendNotification);
        s->setDoubleClickReturnValue (true, 0.125);
        return s;
    }

    template <typename SliderType>
    std::unique_ptr<juce::Component> slider()
    {
        return preparedSlider (std::make_unique<SliderType>());
    }

    std::unique_ptr<juce::Component> mainKnob()
    {
        return preparedSlider (std::make_unique<MainKnob> ("DialWithRef0", 126));
    }

    std::unique_ptr<juce::Component> panKnob()
    {
        static TonedialLookAndFeel look;
        return preparedSlider (std::make_unique<PanKnob> (&look));
    }

    double sliderValue (juce::Component& c)
    {
        return dynamic_cast<juce::Slider&> (c).getValue();
    }

    void sliderDrag (juce::Component& c, Mods keys)
    {
        // Far enough along every slider's axis to move any of the styles.
        pressDragRelease (c, { 50.0f, 50.0f }, { 90.0f, 10.0f }, keys);
    }

    void sliderWheel (juce::Component& c, Mods keys)
    {
        const juce::Point<float> at { 50.0f, 50.0f };
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = 0.5f;
        c.mouseWheelMove (event (c, at, at, keys), wheel);
    }

    void sliderDoubleClick (juce::Component& c, Mods keys)
    {
        const juce::Point<float> at { 50.0f, 50.0f };
        c.mouseDoubleClick (event (c, at, at, keys.withFlags (Mods::leftButtonModifier), 2));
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

    std::unique_ptr<juce::Component> menuButton()
    {
        return std::make_unique<MenuButton<TonedialColors>>();
    }

    std::unique_ptr<juce::Component> silverSwitch()
    {
        return std::make_unique<SilverSwitchButton<TonedialColors>> ("Switch1_Up", "Switch1_Down");
    }

    std::unique_ptr<juce::Component> powerSwitch()
    {
        return std::make_unique<BypassButton<TonedialColors>>();
    }

    /** The switches take their middle from the drawn area. */
    void placeDrawnArea (juce::Component& c)
    {
        dynamic_cast<FloatPrecisionPositioner&> (c).setFloatBounds (c.getBounds().toFloat());
    }

    /** A flick: pressed low, dragged above the switch's middle, released there. */
    void switchFlick (juce::Component& c, Mods keys)
    {
        pressDragRelease (c, { 50.0f, 90.0f }, { 50.0f, 5.0f }, keys);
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
    void press (juce::Component& c, Mods keys)
    {
        c.mouseDown (event (c, { 5.0f, 5.0f }, { 5.0f, 5.0f }, keys.withFlags (Mods::leftButtonModifier)));
    }
    void plainPress (juce::Component& c)
    {
        press (c, {});
    }
    void drag (juce::Component& c, Mods keys)
    {
        c.mouseDrag (event (c, { 6.0f, 5.0f }, { 5.0f, 5.0f }, keys.withFlags (Mods::leftButtonModifier), 1, true));
    }
    void release (juce::Component& c, Mods keys)
    {
        c.mouseUp (event (c, { 5.0f, 5.0f }, { 5.0f, 5.0f }, keys));
    }

    const Gesture gestures[] = {
        { "toggle press", button<FloatPrecisionToggleButton>, press, toggleState, true },
        { "toggle drag", button<FloatPrecisionToggleButton, false>, drag, buttonState, true, plainPress },
        { "toggle release", button<FloatPrecisionToggleButton>, release, buttonState, true, plainPress },
        { "horizontal drag", slider<FloatPrecisionHorizontalSlider>, sliderDrag, sliderValue, true },
        { "vertical drag", slider<FloatPrecisionVerticalSlider>, sliderDrag, sliderValue, true },
        { "minimal drag", slider<FloatPrecisionMinimalSlider>, sliderDrag, sliderValue, true },
        { "rotary drag", slider<FloatPrecisionRotarySlider>, sliderDrag, sliderValue, true },
        { "horizontal wheel", slider<FloatPrecisionHorizontalSlider>, sliderWheel, sliderValue, true },
        { "vertical wheel", slider<FloatPrecisionVerticalSlider>, sliderWheel, sliderValue, true },
        { "rotary wheel", slider<FloatPrecisionRotarySlider>, sliderWheel, sliderValue, true },
        { "horizontal double-click", slider<FloatPrecisionHorizontalSlider>, sliderDoubleClick, sliderValue, true },
        { "vertical double-click", slider<FloatPrecisionVerticalSlider>, sliderDoubleClick, sliderValue, true },
        { "rotary double-click", slider<FloatPrecisionRotarySlider>, sliderDoubleClick, sliderValue, true },
        // The product's own controls.
        { "gain knob drag", mainKnob, sliderDrag, sliderValue, true },
        { "gain knob double-click", mainKnob, sliderDoubleClick, sliderValue, true },
        { "gain knob wheel", mainKnob, sliderWheel, sliderValue, true },
        { "fader drag", slider<HorizontalFader>, sliderDrag, sliderValue, true },
        { "fader double-click", slider<HorizontalFader>, sliderDoubleClick, sliderValue, true },
        { "fader wheel", slider<HorizontalFader>, sliderWheel, sliderValue, true },
        { "pan knob drag", panKnob, sliderDrag, sliderValue, true },
        { "pan knob double-click", panKnob, sliderDoubleClick, sliderValue, true },
        { "pan knob wheel", panKnob, sliderWheel, sliderValue, true },
        { "silver switch press", silverSwitch, press, buttonState, true },
        { "silver switch flick", silverSwitch, switchFlick, toggleState, true, placeDrawnArea },
        { "power switch press", powerSwitch, press, buttonState, true },
        { "power switch flick", powerSwitch, switchFlick, toggleState, true, placeDrawnArea },
        { "menu button press", menuButton, press, buttonState, true },
        // Widgets without the filter.
        { "text button press", button<FloatPrecisionTextButton>, press, toggleState, false },
        { "text button drag", button<FloatPrecisionTextButton, false>, drag, buttonState, false, plainPress },
        { "text button release", button<FloatPrecisionTextButton>, release, buttonState, false, plainPress },
    };
} // namespace

TEST (MouseFilter, OnlyTheFilterChordStopsTheKitsSlidersTogglesAndButtons)
{
    juce::Component parent;
    parent.setBounds (0, 0, 200, 200);

    for (const auto& g : gestures)
        for (const auto& chord : chords)
        {
            SCOPED_TRACE (juce::String (g.name) + " with " + chord.name);
            auto widget = g.make();
            widget->setBounds (0, 0, 100, 100);
            parent.addAndMakeVisible (*widget);

            if (g.setUp)
                g.setUp (*widget);
            const auto before = g.state (*widget);
            g.perform (*widget, chord.keys);
            const auto changed = g.state (*widget) != before;

            // Every gesture does what the framework does with it, Ctrl held or not; under the filter
            // chord only the kit's own sliders, toggles and switches stay still.
            EXPECT_EQ (changed, !(chord.filters && g.filtered));
        }
}

TEST (MouseFilter, CtrlDragAdjustsTheGainKnobFinerThanAPlainDrag)
{
    // Hosts and users reach for Ctrl-drag to adjust a knob; it must move it, and not further than a
    // plain drag of the same length.
    auto distance = [] (Mods keys)
    {
        auto knob = mainKnob();
        knob->setBounds (0, 0, 100, 100);
        knob->setVisible (true);
        const auto before = sliderValue (*knob);
        pressDragRelease (*knob, { 50.0f, 50.0f }, { 50.0f, 40.0f }, keys);
        return std::abs (sliderValue (*knob) - before);
    };

    const auto plain = distance ({});
    const auto withCtrl = distance (Mods (Mods::ctrlModifier));
    EXPECT_GT (plain, 0.0);
    EXPECT_GT (withCtrl, 0.0) << "Ctrl-drag moved nothing";
    EXPECT_LE (withCtrl, plain + 1e-9);
    EXPECT_EQ (distance (testing_support::mouseFilterChord), 0.0);
}
