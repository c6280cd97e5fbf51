// The picture switches: flicking by drag, clicking, the filter chord, and the press hook.
#include "kit/BypassButton.h"
#include "kit/SilverSwitchButton.h"
#include "theme/TonedialColors.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace hv;

namespace
{
    constexpr float side = 100.0f, middle = side / 2.0f;

    const juce::ModifierKeys plain { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys ctrl { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
    const juce::ModifierKeys chord =
        testing_support::mouseFilterChord.withFlags (juce::ModifierKeys::leftButtonModifier);

    juce::MouseEvent
    event (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt, juce::ModifierKeys mods, bool moved)
    {
        return testing_support::mouseEvent (c, at, mods, downAt, 1, moved);
    }

    /** A switch under test, with counters on its press hook and its click notifications. */
    struct Rig
    {
        std::unique_ptr<juce::Button> button;
        int presses = 0;
        int notifications = 0;
    };

    template <typename Switch>
    std::unique_ptr<Rig> makeRig (std::function<std::unique_ptr<Switch>()> make)
    {
        auto rig = std::make_unique<Rig>();
        auto b = make();
        b->additionalOnMouseDown = [r = rig.get()] { ++r->presses; };
        b->onClick = [r = rig.get()] { ++r->notifications; };
        b->setFloatBounds ({ 0.0f, 0.0f, side, side });
        b->setVisible (true); // the framework ignores presses on hidden buttons
        rig->button = std::move (b);
        return rig;
    }

    struct SwitchKind
    {
        const char* name;
        std::function<std::unique_ptr<Rig>()> make;
    };

    const SwitchKind kinds[] = {
        { "silver switch",
          []
          {
              return makeRig<SilverSwitchButton<TonedialColors>> (
                  [] { return std::make_unique<SilverSwitchButton<TonedialColors>> ("Switch1_Up", "Switch1_Down"); });
          } },
        { "bypass button",
          [] {
              return makeRig<BypassButton<TonedialColors>> (
                  [] { return std::make_unique<BypassButton<TonedialColors>>(); });
          } },
    };

    /** A drag event: where the pointer is, and whether it has moved far enough since the press to count. */
    struct Drag
    {
        float y;
        bool moved = true;
    };

    struct Gesture
    {
        const char* name;
        bool startOn;
        juce::ModifierKeys mods;
        float pressY;
        std::vector<Drag> drags; // empty: a still click
        bool endOn;
        int notifications;
    };

    const Gesture gestures[] = {
        { "drag above the middle turns on", false, plain, 70.0f, { { 40.0f }, { 10.0f } }, true, 1 },
        { "drag below the middle turns off", true, plain, 30.0f, { { 60.0f }, { 90.0f } }, false, 1 },
        { "drag to the side it is on changes nothing", true, plain, 70.0f, { { 20.0f } }, true, 0 },
        { "every drag event sets the state", false, plain, 70.0f, { { 20.0f }, { 80.0f }, { 30.0f } }, true, 3 },
        { "just below the middle is off", true, plain, 30.0f, { { middle + 0.5f } }, false, 1 },
        { "still click turns on", false, plain, 50.0f, {}, true, 1 },
        { "still click turns off", true, plain, 50.0f, {}, false, 1 },
        // A wobble too small to count as a drag leaves it a click, whichever side it ends on.
        { "wobble below the middle is a click", true, plain, 48.0f, { { 53.0f, false } }, false, 1 },
        { "wobble above the middle is a click", false, plain, 52.0f, { { 47.0f, false } }, true, 1 },
        { "Ctrl-click toggles like a plain click", false, ctrl, 50.0f, {}, true, 1 },
        { "Ctrl+Alt click changes nothing", false, chord, 50.0f, {}, false, 0 },
        { "Ctrl+Alt click changes nothing when on", true, chord, 50.0f, {}, true, 0 },
        // The chord stops the whole gesture, a flick included.
        { "Ctrl+Alt drag does not turn on", false, chord, 70.0f, { { 20.0f } }, false, 0 },
        { "Ctrl+Alt drag does not turn off", true, chord, 30.0f, { { 80.0f } }, true, 0 },
    };
} // namespace

TEST (PictureSwitch, FlickClickAndFilterChord)
{
    for (const auto& kind : kinds)
        for (const auto& g : gestures)
        {
            SCOPED_TRACE (juce::String (kind.name) + ": " + g.name);
            auto rig = kind.make();
            auto& b = *rig->button;
            juce::Component& target = b; // the button's own handlers are protected
            b.setToggleState (g.startOn, juce::dontSendNotification);

            const juce::Point<float> down { 50.0f, g.pressY };
            target.mouseDown (event (b, down, down, g.mods, false));
            auto last = down;
            auto moved = false;
            for (const auto& d : g.drags)
            {
                last = { 50.0f, d.y };
                moved = moved || d.moved;
                target.mouseDrag (event (b, last, down, g.mods, moved));
            }
            target.mouseUp (event (b, last, down, g.mods.withoutMouseButtons(), moved));

            EXPECT_EQ (b.getToggleState(), g.endOn);
            EXPECT_EQ (rig->notifications, g.notifications);
            EXPECT_EQ (rig->presses, 1) << "the press hook runs once on every press";
        }
}

TEST (PictureSwitch, DragStateFollowsTheMiddleOfTheFractionalRectangle)
{
    // Placed at a sub-pixel offset, the middle is that of the drawn area, not of the whole-pixel bounds.
    SilverSwitchButton<TonedialColors> b ("Switch2_Up", "Switch2_Down");
    b.setVisible (true);
    b.setFloatBounds ({ 10.0f, 10.4f, 40.0f, 40.0f });
    const auto mid = b.floatLocalBounds.getCentreY();
    ASSERT_NEAR (mid, 20.4f, 1.0e-4f);

    const juce::Point<float> down { 20.0f, 35.0f };
    b.mouseDown (event (b, down, down, plain, false));
    b.mouseDrag (event (b, { 20.0f, mid - 0.2f }, down, plain, true));
    EXPECT_TRUE (b.getToggleState());
    b.mouseDrag (event (b, { 20.0f, mid + 0.2f }, down, plain, true));
    EXPECT_FALSE (b.getToggleState());
}
