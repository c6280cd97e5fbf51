// The preset bar: its drop-down menu, stepping through presets, the SAVE and DELETE popups, the
// snapshot and copy buttons, Undo and Redo, "Save As" and "Open Folder".
#include "presets/PresetManagerComponent.h"
#include "presets/StateAndPresetManager.h"

#include "PresetTestSupport.h"

#include "TestDrawings.h"
#include "support/PictureChecks.h"
#include "support/StubLauncher.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;
using testing_support::TestDrawings;

namespace
{
    /** The manager fixture with a host component that the bar and its popups live in, and the bar's
        test drawings. */
    struct BarTest : presets_testing::PresetManagerTest
    {
        // The popup tests work out their expected bounds from this size: fractions of 700 for
        // heights and offsets, and 675 as the horizontal centre.
        BarTest() { host.setBounds (0, 0, 1350, 700); }

        // The presets are scanned before the bar is created and its list filled, so a test writes
        // its files first; one written later needs another scan. The caller owns the bar, while
        // the host is a member of the fixture and outlives it as long as the bar stays local to
        // the test.
        std::unique_ptr<PresetManagerComponent> makeBar (bool undoRedo = true)
        {
            manager.scanUserPresets();
            auto bar = manager.createPresetManagerComponent (host, undoRedo);
            host.addAndMakeVisible (*bar);
            bar->setFloatBounds ({ 0.0f, 0.0f, 1350.0f, 50.0f });
            bar->refreshPresetList (true);
            return bar;
        }

        // The creation second decides the place in the menu, newer files first, so tests with
        // several presets give each its own second.
        juce::File preset (const juce::String& relativePath, float gain, int createdAtSecond = 0)
        {
            return writePreset (relativePath, { { "Amp-Gain", gain } }, createdAtSecond);
        }

        // Reads the live parameter rather than a file, which is how the tests tell whether a
        // preset was really loaded.
        float gain() const { return get ("Amp-Gain"); }

        // Declared before the host, so the drawings are there before it is built and are destroyed
        // after it.
        TestDrawings drawings { TestDrawings::presetBarDrawings() };
        juce::Component host;
    };

    struct MenuLine
    {
        int id;
        juce::String text;
        bool enabled;
        bool isHeading;
        juce::String subMenu; // the items of a sub-menu, described
    };

    // Turns a menu into one line of text that a test can compare whole. A heading becomes "#
    // text", a sub-menu "text [its items]" and an ordinary item "id text", followed by its
    // disabled and ticked marks; so a disabled item with id -1 reads "-1 No user presets yet
    // (disabled)". The id and state of a sub-menu's own entry are left out.
    juce::String describe (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;
        // The iterator stays on one level of the menu; nested levels come from the recursive call
        // below, which keeps their brackets in place.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSectionHeader)
                lines.add ("# " + item.text);
            else if (item.subMenu != nullptr)
                lines.add (item.text + " [" + describe (*item.subMenu) + "]");
            else
                lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)")
                           + (item.isTicked ? " (ticked)" : ""));
        }
        return lines.joinIntoString (", ");
    }

} // namespace

TEST_F (BarTest, MenuWithoutUserPresetsSaysSo)
{
    auto bar = makeBar();
    // Ids 1 and 2 belong to the two built-in entries and the negative ones to rows that are no
    // presets, so user presets count up from 3. The other tests rely on that when they use 3 for a
    // single preset.
    EXPECT_EQ (describe (*bar->presetList.getRootMenu()),
               "1 Default Preset, 2 Reset Everything, # ---, My Presets_category [-1 No user presets yet (disabled)], "
               "# ---, -2 Save As, -3 Open Folder");
}

TEST_F (BarTest, MenuListsNewerCategoryFirstThenTopLevelPresets)
{
    preset ("Older/Clean", 2.0f, 1);
    // Folder and file get the same second, so both agree on which category is the newer one.
    setCreated (folder().getChildFile ("Older"), 1);
    preset ("Newer/Lead", 3.0f, 2);
    setCreated (folder().getChildFile ("Newer"), 2);
    preset ("Top", 4.0f, 3);

    auto bar = makeBar();
    // Ids follow the menu from top to bottom, not the age of the files: Top is the newest preset
    // and still gets 5, because categories come before top-level presets.
    EXPECT_EQ (describe (*bar->presetList.getRootMenu()),
               "1 Default Preset, 2 Reset Everything, # ---, My Presets_category [Newer_category [3 Lead], "
               "Older_category [4 Clean], 5 Top], # ---, -2 Save As, -3 Open Folder");
}

TEST_F (BarTest, ArrowsFromTheDefaultPresetWrapToTheBuiltInsAndTheLastUserPreset)
{
    preset ("First", 1.0f, 1);
    // Newest first gives Second id 3 and First id 4.
    preset ("Second", 2.0f, 2);
    auto bar = makeBar();
    // An edited default preset: the list shows it with the marker and selects nothing.
    bar->presetList.setText ("Default Preset*", juce::dontSendNotification);
    // The text with the marker matches no item, so the combo box reports 0 and the arrows cannot
    // go by the selected id.
    ASSERT_EQ (bar->presetList.getSelectedId(), 0);

    bar->nextButton.triggerClick();
    // A triggered click is delivered as a message, so nothing has happened until messages are
    // pumped. Here either sign of the step to "Reset Everything", id 2, ends the wait.
    testing_support::pumpMessagesUntil (
        [&] { return manager.builtInLoads.contains ("Reset Everything") || manager.presetId == 2; });

    EXPECT_EQ (manager.presetId, 2);

    bar->presetList.setText ("Default Preset*", juce::dontSendNotification);
    // 9 differs from both files' gains, so reading 1 further down can only come from loading
    // First.
    set ("Amp-Gain", 9.0f);
    bar->previousButton.triggerClick();
    // The last user preset is the older file, listed last; selecting it loads it.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return bar->presetList.getSelectedId() == 4; }));
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return gain() == 1.0f; }));
    EXPECT_EQ (manager.presetId, 4);
    EXPECT_EQ (bar->presetList.getText(), "First");
}

TEST_F (BarTest, ArrowKeysStepAndReturnOpensTheList)
{
    auto bar = makeBar();
    int left = 0, right = 0;
    bar->presetList.onLeftKeyPress = [&] { ++left; };
    bar->presetList.onRightKeyPress = [&] { ++right; };

    struct Case
    {
        int key;
        // Running totals, as the counters are not reset between cases: the second case expects 2
        // on the left because the up key has already counted once.
        int expectedLeft, expectedRight;
    };
    const Case cases[] = { { juce::KeyPress::upKey, 1, 0 },
                           { juce::KeyPress::leftKey, 2, 0 },
                           { juce::KeyPress::downKey, 2, 1 },
                           { juce::KeyPress::rightKey, 2, 2 } };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (bar->presetList.keyPressed (juce::KeyPress (c.key)));
        EXPECT_EQ (left, c.expectedLeft);
        EXPECT_EQ (right, c.expectedRight);
    }
    // A key the list has no use for must be reported as not handled, so that it can go on to other
    // components.
    EXPECT_FALSE (bar->presetList.keyPressed (juce::KeyPress ('x')));

    testing_support::ignoreXErrors();
    // Return opens a real menu, so the host becomes a window on the desktop for this last step.
    // The menu is hidden again before that window is taken away.
    host.addToDesktop (0);
    host.setVisible (true);
    EXPECT_TRUE (bar->presetList.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return bar->presetList.isPopupActive(); }));
    bar->presetList.hidePopup();
    host.removeFromDesktop();
}

TEST_F (BarTest, SavePopupHoldsTheNameWithoutTheMarkerAndEscapeCancels)
{
    preset ("Crunch", 6.0f);
    auto bar = makeBar();
    int opened = 0, closed = 0;
    bar->onSavePopupOpened = [&] { ++opened; };
    bar->onSavePopupClosed = [&] { ++closed; };

    // Crunch is the only user preset, hence id 3.
    ASSERT_TRUE (manager.loadPresetByNumber (3, "Crunch"));
    // Flag and text are set by hand to put the bar in the state of an edited preset. The name
    // editor must then offer "Crunch", or the marker would end up in the name of the saved file.
    manager.presetWasModified = true;
    bar->presetList.setText ("Crunch*", juce::dontSendNotification);

    bar->saveButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return bar->savePopup != nullptr; }));
    EXPECT_TRUE (bar->savePopupOpen);
    EXPECT_EQ (opened, 1);
    // The popup is a child of the host, not of the bar, which at 50 pixels is far too low to hold
    // it.
    EXPECT_EQ (bar->savePopup->getParentComponent(), &host);
    EXPECT_EQ (bar->savePopup->nameEditor.getText(), "Crunch");

    // The popup sits where the layout puts it: 0.48 by 0.24 of the host's height, 0.34 down.
    const auto bounds = bar->savePopup->getBounds();
    // With a host height of 700 that is a width of 336 and a top edge at 238, each within a pixel
    // for rounding.
    EXPECT_NEAR (bounds.getWidth(), 0.48 * 700, 1.0);
    EXPECT_NEAR (bounds.getY(), 0.34 * 700, 1.0);

    bar->savePopup->nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return bar->savePopup == nullptr; }));
    EXPECT_FALSE (bar->savePopupOpen);
    EXPECT_EQ (closed, 1);
    // Still the one file written at the start: cancelling has saved nothing.
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, true, "*").size(), 1);
}

TEST_F (BarTest, SavingOverAnExistingPresetAsksFirstAndAFailedSaveKeepsThePopupOpen)
{
    const auto crunch = preset ("Crunch", 6.0f);
    juce::MemoryBlock original;
    crunch.loadFileAsData (original);
    auto bar = makeBar();

    set ("Amp-Gain", 8.0f);
    bar->saveButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return bar->savePopup != nullptr; }));
    // Usable only while this popup is open. Once it has closed the pointer is stale, which is why
    // it is fetched again for the second popup further down.
    auto* popup = bar->savePopup.getComponent();
    popup->nameEditor.setText ("Crunch");

    // The first SAVE only asks; CANCEL then keeps the old file.
    popup->saveButton.triggerClick();
    // The popup is expected to stay, so there is no change to wait for; a fixed stretch of pumping
    // gives the click time to arrive.
    testing_support::pumpMessages (50);
    ASSERT_NE (bar->savePopup, nullptr);
    EXPECT_TRUE (popup->messageLabel.isVisible());
    EXPECT_TRUE (popup->messageLabel.getText().contains ("Crunch"));
    juce::MemoryBlock after;
    crunch.loadFileAsData (after);
    EXPECT_EQ (after, original);

    // Confirmed: the preset is replaced and the popup closes.
    popup->saveButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return bar->savePopup == nullptr; }));
    crunch.loadFileAsData (after);
    EXPECT_NE (after, original);

    // A save that cannot be written: the preset folder is a regular file now.
    folder().deleteRecursively();
    // With a file in the folder's place no preset can be created beneath it, so the save fails
    // whatever the name.
    folder().replaceWithText ("not a folder");
    bar->saveButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return bar->savePopup != nullptr; }));
    popup = bar->savePopup.getComponent();
    popup->nameEditor.setText ("Fresh");
    popup->saveButton.triggerClick();
    testing_support::pumpMessages (50);
    ASSERT_NE (bar->savePopup, nullptr);
    EXPECT_TRUE (bar->savePopupOpen);
    EXPECT_TRUE (popup->messageLabel.isVisible());
    EXPECT_TRUE (popup->messageLabel.getText().contains ("could not"));
    // The failed save has left the popup open, so the test closes it itself and then removes the
    // file that stands where the folder was.
    bar->closeSavePopup();
    folder().deleteFile();
}

TEST_F (BarTest, SnapshotButtonsShowTheMatchingCopyButton)
{
    auto bar = makeBar();
    EXPECT_TRUE (bar->snapshotAButton.getToggleState());
    EXPECT_TRUE (bar->copyABButton.isVisible());
    EXPECT_FALSE (bar->copyBAButton.isVisible());

    int switched = 0;
    bar->onSnapshotButtonClicked = [&] { ++switched; };
    bar->snapshotBButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return switched == 1; }));
    // Only the copy button that leads away from the current snapshot is shown: A to B while A is
    // current, B to A after the switch. The button of the current snapshot is disabled, as
    // clicking it would change nothing.
    EXPECT_FALSE (manager.currentSnapshotIsA);
    EXPECT_FALSE (bar->copyABButton.isVisible());
    EXPECT_TRUE (bar->copyBAButton.isVisible());
    EXPECT_TRUE (bar->snapshotAButton.isEnabled());
    EXPECT_FALSE (bar->snapshotBButton.isEnabled());
}

TEST_F (BarTest, UndoStaysDisabledWithNothingToUndo)
{
    auto bar = makeBar();
    EXPECT_FALSE (bar->undoButton.isEnabled());
    // Refreshing the buttons by hand must not enable them either while the undo history is empty.
    bar->updateUndoRedoButtons();
    EXPECT_FALSE (bar->undoButton.isEnabled());
    EXPECT_FALSE (bar->redoButton.isEnabled());

    preset ("Crunch", 6.0f);
    // The preset was written after the bar was made, so the manager has to scan again before id 3
    // stands for it.
    manager.scanUserPresets();
    manager.startLoadPresetAction (3, "Crunch");
    // Checked without pumping messages: the button has to be enabled by the time the load action
    // returns.
    EXPECT_TRUE (bar->undoButton.isEnabled());
    bar->undoButton.triggerClick();
    // The load was the only action, so undoing it leaves nothing to undo and one action to redo.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return !bar->undoButton.isEnabled(); }));
    EXPECT_TRUE (bar->redoButton.isEnabled());
}

TEST_F (BarTest, SaveAsOffersTheFolderAndTheNewPresetIsTheTickedItem)
{
    preset ("Older", 1.0f);
    auto bar = makeBar();

    juce::File offered;
    // Stands in for the file dialog and answers at once, inside the call. The save is therefore
    // finished when openSavePresetBrowser returns, and the file can be checked before any message
    // is pumped.
    bar->launchSaveChooser = [&] (const juce::File& initial, std::function<void (const juce::File&)> chosen)
    {
        offered = initial;
        chosen (folder().getChildFile ("Mine.xml"));
    };
    set ("Amp-Gain", 7.0f);
    bar->openSavePresetBrowser();

    EXPECT_EQ (offered.getParentDirectory(), folder());
    ASSERT_TRUE (folder().getChildFile ("Mine.xml").existsAsFile());
    testing_support::pumpMessages (50);
    // The item is looked up through the manager's preset id, so this also checks that the id and
    // the rebuilt list agree on the new preset.
    EXPECT_EQ (bar->presetList.getItemText (bar->presetList.indexOfItemId (manager.presetId)), "Mine");
    EXPECT_TRUE (
        describe (*bar->presetList.getRootMenu()).contains (juce::String (manager.presetId) + " Mine (ticked)"));
}

TEST_F (BarTest, OpenFolderOpensOnlyAnExistingFolder)
{
    testing_support::StubLauncher launcher ("bar_open_folder");
    auto bar = makeBar();
    bar->openPresetFolder();
    ASSERT_TRUE (launcher.waitForCalls (1));
    // One call with one argument, the full path of the preset folder.
    EXPECT_EQ (launcher.calls().front(), juce::StringArray { folder().getFullPathName() });

    launcher.clear();
    folder().deleteRecursively();
    bar->openPresetFolder();
    // A launch that must not happen gives nothing to wait for, so the test pumps for a while and
    // then looks.
    testing_support::pumpMessages (200);
    EXPECT_TRUE (launcher.calls().empty());
}

TEST_F (BarTest, SnapshotsShowTheBarAndTheSavePopupWithTheirControlsInside)
{
    preset ("Crunch", 6.0f);
    auto bar = makeBar();
    manager.loadPresetByNumber (3, "Crunch");
    bar->showCurrentPresetName();

    const auto image = bar->createComponentSnapshot (bar->getLocalBounds());
    // The saved sheet has a dark ground so that see-through parts of the bar can be judged by eye;
    // the check for a blank picture uses the bar's own image without it.
    juce::Image sheet (juce::Image::ARGB, 1350, 50, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xFF1A1A1C));
        g.drawImageAt (image, 0, 0);
    }
    EXPECT_TRUE (testing_support::saveArtefact (sheet, "preset_bar.png"));
    EXPECT_TRUE (testing_support::pictureNotBlank (image));
    EXPECT_TRUE (testing_support::shownInside (*bar, bar->getLocalBounds(), { &bar->presetList }));
    EXPECT_TRUE (testing_support::visibleDescendantsInside (*bar));
    EXPECT_EQ (bar->presetList.getText(), "Crunch");

    // The save popup over the host, with the bar above it.
    bar->saveButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return bar->savePopup != nullptr; }));
    juce::Image hostSheet (juce::Image::ARGB, host.getWidth(), host.getHeight(), true);
    {
        juce::Graphics g (hostSheet);
        g.fillAll (juce::Colour (0xFF1A1A1C));
        g.drawImageAt (host.createComponentSnapshot (host.getLocalBounds()), 0, 0);
    }
    EXPECT_TRUE (testing_support::saveArtefact (hostSheet, "preset_save_popup.png"));

    auto& popup = *bar->savePopup;
    EXPECT_TRUE (testing_support::shownInside (host, host.getLocalBounds(), { &popup }));
    EXPECT_TRUE (testing_support::visibleDescendantsInside (popup));
    // The popup's area is converted to the host's coordinates and checked alone, since the bar is
    // in the same picture and must not make up for an empty popup.
    EXPECT_TRUE (testing_support::pictureNotBlank (hostSheet, host.getLocalArea (&popup, popup.getLocalBounds())));
}

TEST_F (BarTest, SameNameInTwoCategoriesLoadsAndTicksItsOwnFile)
{
    // Equal names with different gains: 2 or 8 tells which of the two files was loaded.
    preset ("Older/Clean", 2.0f, 1);
    setCreated (folder().getChildFile ("Older"), 1);
    preset ("Newer/Clean", 8.0f, 2);
    setCreated (folder().getChildFile ("Newer"), 2);
    auto bar = makeBar();

    struct Case
    {
        const char* category;
        float gain;
    };
    for (const auto& c : { Case { "Newer", 8.0f }, Case { "Older", 2.0f } })
    {
        SCOPED_TRACE (c.category);
        const auto id = itemIdOf (juce::String (c.category) + "/Clean");
        // An id of 3 or more means a user preset was found, not one of the built-in entries.
        ASSERT_GE (id, 3);
        // The synchronous notification runs the load inside this call, so the gain can be read on
        // the next line without pumping.
        bar->presetList.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_NEAR (gain(), c.gain, 1.0e-3f);
        EXPECT_EQ (manager.presetId, id);

        const auto menu = describe (*bar->presetList.getRootMenu());
        // The category is part of the text looked for, as "Clean (ticked)" alone would also match
        // the entry of the other category. Newer comes first in the menu, so its text is
        // "Newer_category [3 Clean (ticked)]".
        EXPECT_TRUE (menu.contains (juce::String (c.category) + "_category [" + juce::String (id) + " Clean (ticked)]"))
            << menu;
        // First and last place being equal means one tick in the whole menu; that there is one at
        // all follows from the check before.
        EXPECT_EQ (menu.indexOf ("(ticked)"), menu.lastIndexOf ("(ticked)")) << menu;
    }
}

TEST_F (BarTest, DeleteConfirmationOnlyRefreshesTheList)
{
    const auto crunch = preset ("Crunch", 6.0f);
    auto bar = makeBar();
    int closed = 0;
    bar->onDeletePopupClosed = [&] { ++closed; };

    // No user preset has been loaded, so the button is enabled by hand; a disabled button ignores
    // a triggered click.
    bar->deleteButton.setEnabled (true);
    bar->deleteButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return bar->deletePopup != nullptr; }));
    EXPECT_TRUE (bar->deletePopupOpen);
    EXPECT_EQ (bar->deletePopup->getParentComponent(), &host);
    // 0.24 of the host's height high, 1.85 times that wide, centred.
    EXPECT_NEAR (bar->deletePopup->getBounds().getCentreX(), 675, 1);
    EXPECT_NEAR (bar->deletePopup->getHeight(), 0.24 * 700, 1.0);

    bar->deletePopup->deleteButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return bar->deletePopup == nullptr; }));
    EXPECT_FALSE (bar->deletePopupOpen);
    EXPECT_EQ (closed, 1);
    // The popup's DELETE button closes it and reports that, but the file stays on disk.
    EXPECT_TRUE (crunch.existsAsFile());
}

TEST_F (BarTest, PopupStillOpenGoesWithTheBar)
{
    auto bar = makeBar();
    bar->saveButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return bar->savePopup != nullptr; }));
    // This pointer turns null when the popup is deleted, and unlike the bar's own savePopup member
    // it can still be read once the bar is gone.
    juce::Component::SafePointer<juce::Component> popup (bar->savePopup.getComponent());

    bar.reset();
    EXPECT_EQ (popup, nullptr);
    // Neither bar nor popup is left in the host, and the manager no longer points at the bar.
    EXPECT_EQ (host.getNumChildComponents(), 0);
    EXPECT_EQ (manager.presetManagerComponent, nullptr);
}

TEST_F (BarTest, LayoutFollowsTheBarHeight)
{
    auto bar = makeBar();
    // A width of 1000 puts the centre at 500, which the expected positions of the list and its
    // arrows start from.
    bar->setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 50.0f });

    // H = 0.8 h = 40; s = 0.41 H; u = 0.5 H * 1.1052631; b = 0.1 h + 0.5 u; r = w - 0.1 h - 0.5 u.
    const auto H = 40.0f, s = 0.41f * H, u = 0.5f * H * 1.1052631f;
    // Here b is the centre of the snapshot A button and k that of the copy button: half of A's
    // width (0.75 s), a gap of 0.15 s and half the copy button (0.5 s) further on. With s = 16.4
    // and u about 22.1, b is about 16.05 and k about 39.01; r, the centre of the redo button, is
    // about 983.95.
    const auto b = 5.0f + 0.5f * u, k = b + 0.75f * s + 0.5f * s + 0.15f * s, r = 1000.0f - 5.0f - 0.5f * u;
    const auto listWidth = 9.736842f * H;

    struct Case
    {
        const char* name;
        juce::Component& component;
        float left, top, width, height;
    };
    const Case cases[] = {
        { "list", bar->presetList, 500.0f - 0.5f * listWidth, 5.0f, listWidth, H },
        { "previous",
          bar->previousButton,
          500.0f - 0.45f * listWidth - 0.09f * H,
          25.0f - 0.2f * H,
          0.18f * H,
          0.4f * H },
        { "next", bar->nextButton, 500.0f + 0.45f * listWidth - 0.09f * H, 25.0f - 0.2f * H, 0.18f * H, 0.4f * H },
        { "snapshot A", bar->snapshotAButton, b - 0.75f * s, 25.0f - 0.5f * s, 1.5f * s, s },
        { "AB copy", bar->copyABButton, k - 0.5f * s, 25.0f - 0.5f * s, s, s },
        { "snapshot B", bar->snapshotBButton, k + 0.65f * s, 25.0f - 0.5f * s, 1.5f * s, s },
        { "undo", bar->undoButton, r - 2.35f * u, 25.0f - 0.25f * H, u, 0.5f * H },
        { "redo", bar->redoButton, r - 0.5f * u, 25.0f - 0.25f * H, u, 0.5f * H },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Snapshot A, for example, runs from about 3.75 to 28.35, so its whole-pixel bounds go
        // from 3 to 29.
        const auto bounds = c.component.getBounds();
        // Whole-pixel bounds enclose the exact rectangle.
        EXPECT_NEAR ((float)bounds.getX(), std::floor (c.left), 0.01f);
        EXPECT_NEAR ((float)bounds.getY(), std::floor (c.top), 0.01f);
        EXPECT_NEAR ((float)bounds.getRight(), std::ceil (c.left + c.width), 0.01f);
        EXPECT_NEAR ((float)bounds.getBottom(), std::ceil (c.top + c.height), 0.01f);
    }

    // The overlays reach 10 pixels beyond the arrows on every side, so they are 20 wider and 20
    // higher.
    EXPECT_EQ (bar->previousOverlay.getBounds(), bar->previousButton.getBounds().expanded (10));
    EXPECT_EQ (bar->nextOverlay.getBounds(), bar->nextButton.getBounds().expanded (10));
}

TEST_F (BarTest, AnEditAfterALoadShowsTheMarkerAndTheEntryStaysTicked)
{
    preset ("Crunch", 6.0f);
    auto bar = makeBar();
    bar->presetList.setSelectedId (3, juce::sendNotificationSync);
    ASSERT_EQ (bar->presetList.getText(), "Crunch");

    manager.markPresetModified();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return bar->presetList.getText() == "Crunch*"; }));
    // "Crunch*" is no item of the list, so nothing is selected there; the tick has to come from
    // the preset the manager still holds.
    EXPECT_EQ (bar->presetList.getSelectedId(), 0);
    EXPECT_TRUE (describe (*bar->presetList.getRootMenu()).contains ("3 Crunch (ticked)"));

    // The list rebuilt while edited keeps the marker instead of selecting (and reloading) the file.
    bar->refreshPresetList (false);
    // Gives a load that the rebuild might have set off time to show itself before the text is
    // checked.
    testing_support::pumpMessages (50);
    EXPECT_EQ (bar->presetList.getText(), "Crunch*");
    EXPECT_TRUE (manager.presetWasModified);
}

TEST_F (BarTest, ChoosingAPresetWhoseFileVanishedChangesNothingAndRefreshesTheList)
{
    const auto gone = preset ("Gone", 3.0f, 1);
    preset ("Kept", 4.0f, 2);
    auto bar = makeBar();
    // Fetched while the file still exists. Nothing scans again after the deletion, so the list
    // goes on offering the entry under this id.
    const auto id = itemIdOf ("Gone");
    ASSERT_GE (id, 3);
    // Neither 3 nor 4, so loading either file would show in the gain.
    set ("Amp-Gain", 9.0f);
    gone.deleteFile();

    testing_support::ScopedLogCapture log;
    bar->presetList.setSelectedId (id, juce::sendNotificationSync);
    testing_support::pumpMessages (50);

    EXPECT_NEAR (gain(), 9.0f, 1.0e-3f);
    EXPECT_EQ (log.lines().size(), 1) << log.lines().joinIntoString ("\n");
    EXPECT_TRUE (log.lines()[0].startsWith ("Preset not found")) << log.lines()[0];
    // The failed choice must not fall back to one of the built-in entries either.
    EXPECT_TRUE (manager.builtInLoads.isEmpty());
    EXPECT_FALSE (describe (*bar->presetList.getRootMenu()).contains ("Gone"));
}
