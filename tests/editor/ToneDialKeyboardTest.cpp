// The editor and the keyboard: no key reaches the face behind an open popup, and in a host a click on
// the face leaves the keyboard with the host's window while the standalone application keeps its own.
// Keys and clicks go through the window's peer, as the windowing system delivers them.
#include "ToneDialEditorFixture.h"
#include "support/MouseEvents.h"

using namespace testing_support;

namespace
{
    using ToneDialKeyboardTest = ToneDialEditorFixture;

    bool focusIsInside (juce::Component& area)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr && (focused == &area || area.isParentOf (focused));
    }

    juce::String focusedName()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused == nullptr ? juce::String ("nothing")
                                  : focused->getName() + " (" + typeid (*focused).name() + ")";
    }

    /** The topmost popup shown over the veil, or null. */
    juce::Component* topPopup (hv::HalvaneEditorBase& e)
    {
        if (!e.backgroundVeil.isVisible())
            return nullptr;
        for (auto i = e.getNumChildComponents(); --i > e.getIndexOfChildComponent (&e.backgroundVeil);)
            if (auto* popup = dynamic_cast<hv::HVPopupWindow*> (e.getChildComponent (i)); popup && popup->isVisible())
                return popup;
        return nullptr;
    }

    /** Puts the editor on the desktop at the screen's corner, as a window of its own. */
    void showOnDesktop (juce::Component& e)
    {
        e.setTopLeftPosition (0, 0);
        e.addToDesktop (0);
        e.setVisible (true);
    }

    /** A top-level window standing for the host's own, which has the keyboard at the start. */
    struct HostWindow : juce::Component
    {
        HostWindow()
        {
            setWantsKeyboardFocus (true);
            setBounds (1000, 100, 300, 200);
            addToDesktop (0);
            setVisible (true);
        }
        ~HostWindow() override { removeFromDesktop(); }
    };
} // namespace

TEST_F (ToneDialKeyboardTest, NoKeyReachesTheFaceBehindAnOpenPopup)
{
    ignoreXErrors();
    makeStandaloneProcessor();
    auto& e = makeEditor (900);
    showOnDesktop (e);
    ASSERT_NE (e.getPeer(), nullptr);

    const struct
    {
        const char* name;
        std::function<void()> open;
    } popups[] = {
        { "tuner", [&] { e.tunerButton.triggerClick(); } }, { "metronome", [&] { e.metronomeButton.triggerClick(); } },
        { "settings", [&] { e.openSettingsWindow(); } },    { "message box", [&] { e.openUserManual(); } },
        { "veil alone", [&] { e.showBackgroundVeil(); } },
    };

    const struct
    {
        const char* name;
        juce::KeyPress key;
    } keys[] = {
        { "Tab", juce::KeyPress (juce::KeyPress::tabKey) },
        { "Shift+Tab", juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0) },
        { "Return", juce::KeyPress (juce::KeyPress::returnKey) },
        { "Space", juce::KeyPress (juce::KeyPress::spaceKey) },
        { "record key", juce::KeyPress ('r') },
    };

    for (const auto& popup : popups)
        for (const auto& key : keys)
        {
            SCOPED_TRACE (juce::String (popup.name) + ", " + key.name);

            // The gear has the keys, as after a click or a Tab on the face.
            e.closeAllPopups();
            e.hideBackgroundVeil();
            e.hideBurgerMenu();
            e.menuButton.grabKeyboardFocus();
            ASSERT_TRUE (e.menuButton.hasKeyboardFocus (false)) << focusedName();

            popup.open();
            ASSERT_TRUE (pumpMessagesUntil ([&] { return e.backgroundVeil.isVisible(); }));
            pumpMessages (30);
            auto* top = topPopup (e);
            const auto gainBefore = e.mainKnob.getValue();

            e.getPeer()->handleKeyPress (key.key);
            pumpMessages (50);

            // Whatever the key did, it did inside the popup (Return may press its close button): the
            // keys are in the popup or nowhere while it stays open.
            EXPECT_FALSE (e.burgerMenu.isVisible()) << "the gear's menu opened behind the popup";
            EXPECT_FALSE (e.processor.recorder.isRecording());
            EXPECT_FALSE (e.recordingMessagePopup.isVisible()) << "a take was asked for behind the popup";
            EXPECT_EQ (e.mainKnob.getValue(), gainBefore);
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            const auto inPopup = top != nullptr && (focused == top || top->isParentOf (focused));
            if (e.backgroundVeil.isVisible())
            {
                EXPECT_TRUE (focused == nullptr || !e.isParentOf (focused) || inPopup) << focusedName();
            }

            if (top != nullptr && key.key.isKeyCode (juce::KeyPress::tabKey)
                && !juce::KeyboardFocusTraverser().getAllComponents (top).empty())
            {
                EXPECT_TRUE (inPopup) << "Tab stepped out of the popup to " << focusedName();
            }
        }

    // With every popup closed, the face has the keys again.
    e.closeAllPopups();
    e.hideBackgroundVeil();
    EXPECT_FALSE (e.backgroundVeil.isVisible());
    EXPECT_TRUE (focusIsInside (e)) << focusedName();
    e.removeFromDesktop();
}

TEST_F (ToneDialKeyboardTest, TabInsideAPopupWrapsRoundItsOwnControls)
{
    ignoreXErrors();
    makeStandaloneProcessor();
    auto& e = makeEditor (900);
    e.addToDesktop (0);
    e.setVisible (true);

    e.openSettingsWindow();
    ASSERT_TRUE (e.settingsWindow.isVisible());
    const auto inWindow = juce::KeyboardFocusTraverser().getAllComponents (&e.settingsWindow);
    ASSERT_GT (inWindow.size(), 1u);

    // Twice round the window: every stop is one of its own, and the first comes back.
    e.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
    auto* first = juce::Component::getCurrentlyFocusedComponent();
    for (size_t i = 0; i < 2 * inWindow.size(); ++i)
    {
        ASSERT_TRUE (focusIsInside (e.settingsWindow)) << "step " << i << ": " << focusedName();
        e.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
    }
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), first) << focusedName();
    e.removeFromDesktop();
}

TEST_F (ToneDialKeyboardTest, InAHostAClickOnTheFaceLeavesTheKeyboardWithTheHost)
{
    ignoreXErrors();

    for (const auto standalone : { false, true })
    {
        if (standalone)
            makeStandaloneProcessor();
        auto& e = makeEditor (900);
        showOnDesktop (e);
        ASSERT_NE (e.getPeer(), nullptr);

        const struct
        {
            const char* name;
            juce::Component& control;
        } controls[] = {
            { "gain knob", e.mainKnob },       { "power switch", *e.powerButton }, { "input fader", e.inputFader },
            { "tuner button", e.tunerButton }, { "gear", e.menuButton },
        };

        for (const auto& c : controls)
        {
            SCOPED_TRACE (juce::String (standalone ? "standalone: " : "host: ") + c.name);
            e.closeAllPopups();
            e.hideBackgroundVeil();
            e.hideBurgerMenu();

            HostWindow host;
            host.grabKeyboardFocus();
            ASSERT_TRUE (pumpMessagesUntil ([&] { return host.hasKeyboardFocus (false); }));

            clickThroughPeer (e, e.getLocalArea (&c.control, c.control.getLocalBounds()).getCentre().toFloat());
            pumpMessages (30);

            if (standalone)
            {
                // The application's window is its own: the control takes the keys, as before, unless
                // it opened a popup, which then has them.
                auto* popup = topPopup (e);
                EXPECT_TRUE (c.control.hasKeyboardFocus (false) || (popup != nullptr && focusIsInside (*popup)))
                    << focusedName();
            }
            else
            {
                EXPECT_TRUE (host.hasKeyboardFocus (false)) << focusedName();
                EXPECT_TRUE (host.getPeer()->isFocused());
                EXPECT_FALSE (focusIsInside (e)) << focusedName();
            }
        }

        if (standalone)
        {
            // Its Tab order is the face's: from the gain knob to the power switch.
            e.mainKnob.grabKeyboardFocus();
            e.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
            EXPECT_TRUE (e.powerButton->hasKeyboardFocus (false)) << focusedName();
        }

        e.removeFromDesktop();
    }
}
