// The preset list opened for real and its own rows clicked with the pointer: each click does its
// one thing once and the list closes.
#include "presets/PresetManagerComponent.h"
#include "presets/StateAndPresetManager.h"

#include "PresetTestSupport.h"

#include "support/StubLauncher.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    /** The bar in a window on the desktop (Xvfb has no window manager: no frame, no X errors that
        end the run), with what its rows can do counted. */
    struct PresetListPointer : presets_testing::PresetManagerTest
    {
        void SetUp() override
        {
            PresetManagerTest::SetUp();
            testing_support::ignoreXErrors();
            folder().createDirectory();
            writePreset ("Crunch", { { "Amp-Gain", 7.0f } });

            host.setBounds (200, 150, 1350, 700);
            manager.scanUserPresets();
            bar = manager.createPresetManagerComponent (host, true);
            host.addAndMakeVisible (*bar);
            bar->setFloatBounds ({ 0.0f, 300.0f, 1350.0f, 50.0f });
            bar->refreshPresetList (true);
            bar->launchSaveChooser = [this] (const juce::File&, std::function<void (const juce::File&)>)
            { ++saveChoosers; };
            const auto listChanged = bar->presetList.onChange;
            bar->presetList.onChange = [this, listChanged]
            {
                ++listChanges;
                listChanged();
            };

            host.addToDesktop (0);
            host.setVisible (true);
            // An open menu closes itself when the application is not in front; with no window
            // manager nobody brings it there but the window itself.
            testing_support::pumpMessagesUntil ([this] { return host.isShowing(); }, 2000);
            host.getPeer()->grabFocus();
        }

        void TearDown() override
        {
            pointer ({ 0, 0 });
            bar->presetList.hidePopup();
            testing_support::pumpMessages (50);
            bar.reset();
            host.removeFromDesktop();
            PresetManagerTest::TearDown();
        }

        /** The open menu's window: the list's menu goes on the desktop. */
        static juce::Component* openMenu()
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isVisible())
                    return c;
            return nullptr;
        }

        bool openList()
        {
            bar->presetList.showPopup();
            return testing_support::pumpMessagesUntil ([] { return openMenu() != nullptr; }, 2000);
        }

        /** Sends the pointer through the peer of the window under it, with the real pointer moved
            there as well (the menu polls where the pointer is and whether a button is down). */
        void pointer (juce::Point<int> onScreen, juce::ModifierKeys mods = {})
        {
            auto* window = &host;
            if (auto* menu = openMenu(); menu != nullptr && menu->getScreenBounds().contains (onScreen))
                window = menu;
            auto* peer = window->getPeer();
            ASSERT_NE (peer, nullptr);
            // The server answers a warp with a motion event of its own (no button held): let it
            // arrive before the event that carries the button.
            juce::Desktop::setMousePosition (onScreen);
            testing_support::pumpMessages (20);
            // What X would have recorded for a real button.
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    window->getLocalPoint (nullptr, onScreen).toFloat(),
                                    mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        }

        /** A user's click on a row of the open list: in over the menu's border, a rest on the row,
            then a press held across several of the menu's looks at the button, and the release. */
        void click (juce::Component& row)
        {
            auto* menu = openMenu();
            ASSERT_NE (menu, nullptr);
            pointer (menu->getScreenPosition() + juce::Point<int> (1, 1));
            testing_support::pumpMessages (300);

            const auto at = row.getScreenBounds().getCentre();
            pointer (at);
            testing_support::pumpMessages (100);
            // Any X event that arrives meanwhile says no button is held, so keep saying it is.
            const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
            pointer (at, held);
            for (int i = 0; i < 30; ++i)
            {
                juce::ModifierKeys::currentModifiers = held;
                testing_support::pumpMessages (10);
            }
            pointer (at);
            testing_support::pumpMessages (300);
        }

        /** Everything a row of the list can set off. */
        int actions() const
        {
            return manager.defaultPresetLoads + manager.everythingResets + saveChoosers + (int)launcher.calls().size()
                   + undoManager.getUndoDescriptions().size();
        }

        testing_support::StubLauncher launcher { "preset_list_pointer" };
        juce::Component host;
        std::unique_ptr<PresetManagerComponent> bar;
        int saveChoosers = 0, listChanges = 0;
    };
} // namespace

TEST_F (PresetListPointer, EachOwnRowDoesItsOneThingOnceAndClosesTheList)
{
    struct Case
    {
        const char* row;
        PresetManagerDropdownButton PresetManagerComponent::*button;
        int defaultLoads, resets, saveChoosers, folderOpens;
    };
    const Case cases[] = {
        { "Default Preset", &PresetManagerComponent::defaultPresetButton, 1, 0, 0, 0 },
        { "Reset Everything", &PresetManagerComponent::resetAllButton, 0, 1, 0, 0 },
        { "Save As", &PresetManagerComponent::saveAsButton, 0, 0, 1, 0 },
        { "Open Folder", &PresetManagerComponent::openFolderButton, 0, 0, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        manager.defaultPresetLoads = manager.everythingResets = saveChoosers = listChanges = 0;
        launcher.clear();
        undoManager.clearUndoHistory();

        // The pointer starts away from where the last list was, and the window is in front again:
        // the focus the last list's window had goes nowhere when it closes.
        pointer ({ 0, 0 });
        host.getPeer()->grabFocus();
        testing_support::pumpMessagesUntil ([this] { return host.getPeer()->isFocused(); }, 2000);
        testing_support::pumpMessages (100);
        ASSERT_TRUE (openList());
        testing_support::pumpMessages (200);
        auto& button = (*bar).*(c.button);
        ASSERT_TRUE (openMenu()->isParentOf (&button));
        click (button);

        EXPECT_TRUE (testing_support::pumpMessagesUntil ([] { return openMenu() == nullptr; }, 2000));
        EXPECT_FALSE (bar->presetList.isPopupActive());
        if (c.folderOpens > 0)
        {
            EXPECT_TRUE (launcher.waitForCalls (1));
        }
        // Late duplicates would come on the next messages.
        testing_support::pumpMessages (200);

        EXPECT_EQ (manager.defaultPresetLoads, c.defaultLoads);
        EXPECT_EQ (manager.everythingResets, c.resets);
        EXPECT_EQ (saveChoosers, c.saveChoosers);
        EXPECT_EQ ((int)launcher.calls().size(), c.folderOpens);
        // No preset load of its own on top, and no selection in the list that would start one.
        EXPECT_EQ (undoManager.getUndoDescriptions().size(), 0);
        EXPECT_EQ (listChanges, 0);
        EXPECT_EQ (actions(), 1);
    }
}
