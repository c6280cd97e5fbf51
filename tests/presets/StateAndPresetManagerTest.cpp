/*
 * Drives a preset manager against real files in a preset folder and checks what scanning, loading,
 * undoing, saving and A/B snapshot switching leave behind. Most tests write presets, call
 * scanUserPresets so that lists and menu ids exist, act, then compare parameter values, names,
 * presetId, log lines and the folder's contents. The preset file list and the list of managers are
 * static, so one manager's scan is visible to another. Ids belong to the latest scan: adding or
 * deleting a preset can shift them, which is why many tests ask itemIdOf instead of keeping a
 * number. A test that attaches a FakeBar detaches it before returning, because the bar is a local
 * of the test.
 */
#include "PresetTestSupport.h"

#include "support/CraftedAudio.h"
#include "support/TestHelpers.h"

#include <fstream>

#include <sys/stat.h>

using namespace presets_testing;

namespace
{
    // The three sets differ in Amp-Gain (2, 7.5 and 9), so reading that one parameter tells which
    // preset is in effect.
    const Values clean {
        { "Amp-Gain", 2.0f }, { "Gate-Threshold", -20.0f }, { "Delay-Time", 100.0f }, { "Cab-Mix", 0.1f }
    };
    const Values crunch {
        { "Amp-Gain", 7.5f }, { "Gate-Threshold", -30.0f }, { "Delay-Time", 250.0f }, { "Cab-Mix", 0.25f }
    };
    // Has no Gate-Threshold, so applying or storing this set names three parameters, not four.
    const Values lead { { "Amp-Gain", 9.0f }, { "Delay-Time", 600.0f }, { "Cab-Mix", 0.5f } };

    // Keeps the extension, so a comparison also shows whether a file ends in .xml or .XML.
    juce::StringArray fileNames (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& file : files)
            names.add (file.getFileName());
        return names;
    }

    /** An edit as an editor makes one: a new transaction with an undoable change. */
    void edit (juce::UndoManager& undoManager, juce::ValueTree& scratch, int value)
    {
        // Without a new transaction the change would join the one already open, for instance that
        // of a preset load, and would not count as an edit.
        undoManager.beginNewTransaction ("Edit");
        scratch.setProperty ("value", value, &undoManager);
    }
} // namespace

using StateAndPresetManagerTest = PresetManagerTest;

TEST_F (StateAndPresetManagerTest, AScanOfAMissingFolderCreatesItAndRegistersTheManager)
{
    // Were the folder already there, the directory check below would pass without the scan having
    // created anything.
    ASSERT_FALSE (folder().exists());

    manager.scanUserPresets();

    EXPECT_TRUE (folder().isDirectory());
    EXPECT_TRUE (manager.getUserPresetNames().isEmpty());
    EXPECT_TRUE (manager.getUserPresetCategoryNames().isEmpty());
    EXPECT_TRUE (manager.getUserPresetItems().empty());
    EXPECT_TRUE (hv::StateAndPresetManager::allPresetManagers.contains (&manager));
    EXPECT_EQ (manager.builtInPresetNames, juce::StringArray ("Factory Clean"));
}

TEST_F (StateAndPresetManagerTest, PresetsAreListedNewestFirstWithTheirCategories)
{
    // The last argument is the preset's age rank: a larger number is newer, so New (60) comes
    // before Lead (40), Crunch (30) and Warm (10).
    writePreset ("Old", clean, 0);
    writePreset ("New", clean, 60);
    writePreset ("Rock/Crunch", crunch, 30);
    writePreset ("Rock/Deep/Lead", lead, 40);
    writePreset ("Jazz/Warm", clean, 10);
    // Categories are ordered by the folder's own time, not by what they contain: Jazz (50)
    // precedes Rock (20) although both Rock presets are newer than Warm.
    setCreated (folder().getChildFile ("Rock"), 20);
    setCreated (folder().getChildFile ("Jazz"), 50);
    // Same second: by name, naturally and ignoring case; the extension in any case.
    writePreset ("b2", clean, 5);
    // With equal times the expected order is a, b2, B10, since 2 is less than 10. A plain byte
    // comparison would give B10, a, b2.
    writePreset ("a", clean, 5);
    const auto upper = folder().getChildFile ("B10.XML");
    writePreset ("B10", clean, 5).moveFileTo (upper);
    // The time is set again under the new name, so that the moved file still ties with a and b2.
    setCreated (upper, 5);
    folder().getChildFile ("notes.txt").replaceWithText ("not a preset");

    manager.scanUserPresets();

    EXPECT_EQ (fileNames (hv::StateAndPresetManager::allUserPresetFiles),
               juce::StringArray (
                   { "New.xml", "Lead.xml", "Crunch.xml", "Warm.xml", "a.xml", "b2.xml", "B10.XML", "Old.xml" }));
    EXPECT_EQ (manager.getUserPresetNames(),
               juce::StringArray ({ "New", "Lead", "Crunch", "Warm", "a", "b2", "B10", "Old" }));
    EXPECT_EQ (manager.getUserPresetCategoryNames(), juce::StringArray ({ "Jazz", "Rock" }));

    const auto categoryFiles = manager.getUserPresetCategoryFiles();
    ASSERT_EQ (categoryFiles.size(), 2);
    EXPECT_EQ (categoryFiles[0], juce::StringArray ("Warm"));
    // Lead lies in Rock/Deep but is grouped under Rock: the first folder level names the category,
    // and deeper levels add none.
    EXPECT_EQ (categoryFiles[1], juce::StringArray ({ "Lead", "Crunch" }));

    // Menu ids: category by category, then the top of the folder.
    juce::StringArray items;
    for (const auto& item : manager.getUserPresetItems())
        items.add (juce::String (item.itemId) + " " + item.category + "/" + item.name);
    // Ids start at 3 and run on without gaps in menu order, not in list order: Warm is fourth in
    // the newest-first list but has id 3.
    EXPECT_EQ (items,
               juce::StringArray (
                   { "3 Jazz/Warm", "4 Rock/Lead", "5 Rock/Crunch", "6 /New", "7 /a", "8 /b2", "9 /B10", "10 /Old" }));
}

TEST_F (StateAndPresetManagerTest, PresetsAndFoldersNamedInAnotherCodePageAreLeftOut)
{
    // A name outside ASCII that is valid UTF-8 has to stay in the list; this guards against
    // refusing too much.
    const juce::String japanese (juce::CharPointer_UTF8 ("\xe3\x82\xae\xe3\x82\xbf\xe3\x83\xbc"));
    writePreset (japanese, clean, 0);
    writePreset ("Rock/Crunch", crunch, 10);

    // Latin-1 names, as another system may have written them: a preset and a category folder.
    const auto block = presetBlock (lead);
    // The paths are built as raw bytes and passed to POSIX and standard library calls, because a
    // juce::String holds Unicode text and could not carry a lone Latin-1 byte.
    const auto root = folder().getFullPathName().toStdString();
    // std::ofstream creates no folders, so Rock must already exist for the third path below.
    ASSERT_TRUE (folder().getChildFile ("Rock").isDirectory());
    ASSERT_EQ (::mkdir ((root + "/J\xe4zz").c_str(), 0700), 0);
    // A hex escape in a string literal runs on through every hex digit that follows. These names
    // work because the next character is t, z or a dot; a letter from a to f there would be taken
    // into the escape.
    for (const auto& path : { root + "/Br\xfcte.xml", root + "/J\xe4zz/Warm.xml", root + "/Rock/Lead\xe9.xml" })
        std::ofstream (path, std::ios::binary)
            .write (static_cast<const char*> (block.getData()), (std::streamsize)block.getSize());

    testing_support::ScopedLogCapture log;
    manager.scanUserPresets();

    // Warm.xml has a plain name itself but is missing too, because the folder above it was
    // refused.
    EXPECT_EQ (manager.getUserPresetNames(), juce::StringArray ("Crunch", japanese));
    EXPECT_EQ (manager.getUserPresetCategoryNames(), juce::StringArray ("Rock"));
    EXPECT_TRUE (log.contains ("Error: A preset file or folder name was refused: its text is not valid UTF-8"));
}

TEST_F (StateAndPresetManagerTest, ALoadIsOneUndoableTransaction)
{
    writePreset ("Clean", clean, 0);
    writePreset ("Crunch", crunch, 10);
    manager.scanUserPresets();
    // The literal ids used below depend on this order: Crunch is newer and gets 3, Clean gets 4.
    ASSERT_EQ (itemIdOf ("Crunch"), 3);
    ASSERT_EQ (itemIdOf ("Clean"), 4);
    manager.loadPresetByNumber (4, "Clean");
    // The history must hold nothing but the coming load. Otherwise canUndo after one undo would
    // not show whether that load made a single transaction.
    undoManager.clearUndoHistory();

    manager.startLoadPresetAction (3, "Crunch");

    // Three values come from the file, but the gate threshold is expected at -60 although the
    // preset stores -30: a load does not take it over from the preset.
    expectValues (
        { { "Amp-Gain", 7.5f }, { "Gate-Threshold", -60.0f }, { "Delay-Time", 250.0f }, { "Cab-Mix", 0.25f } });
    EXPECT_EQ (manager.presetId, 3);
    EXPECT_EQ (undoManager.getUndoDescription(), "Load preset");
    EXPECT_FALSE ((bool)guiState[hv::ids::isPresetBeingLoaded]);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_FALSE (undoManager.canUndo()) << "one transaction";
    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 2.0f);
    // Undo has to bring back the id and the name along with the parameters, or the menu would tick
    // a preset that is no longer in effect.
    EXPECT_EQ (manager.presetId, 4);
    EXPECT_EQ (manager.getCurrentPresetDisplayName(), "Clean");

    ASSERT_TRUE (undoManager.redo());
    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 7.5f);
    EXPECT_EQ (manager.presetId, 3);
    EXPECT_TRUE (manager.builtInLoads.isEmpty());
}

TEST_F (StateAndPresetManagerTest, AnUnknownNameLoadsNothing)
{
    manager.scanUserPresets();
    const auto before = current();

    // Capturing starts after the scan, so the single line counted below belongs to the load.
    testing_support::ScopedLogCapture log;
    EXPECT_FALSE (manager.loadUserPreset ("Nowhere"));
    EXPECT_EQ (current(), before);
    EXPECT_EQ (log.lines().size(), 1);
}

// A preset file's size and kind are known before it is read: one of 64 MB is not read, and a FIFO in
// the preset folder, whose opening would wait for a writer, is not opened. Each says why in one line,
// and the parameters stay as they were.
TEST_F (StateAndPresetManagerTest, APresetFileTooLargeOrNotRegularIsRefusedUnread)
{
    const struct
    {
        const char* name;
        bool fifo;
        const char* why;
    } cases[] = {
        { "64 MB", false, "it holds 64 MB, more than the 8 MB this file can be" },
        { "a FIFO", true, "it is a FIFO" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder().getChildFile ("Odd.xml");
        // mkfifo fails if the path already exists, so anything left under this name has to go
        // first.
        file.deleteFile();
        ASSERT_TRUE (folder().createDirectory());
        // 64 << 20 is 67,108,864 bytes, eight times the 8 MB limit. The file begins like XML, so
        // its size and not its content has to be the reason for the refusal.
        if (c.fifo)
            ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
        else
            ASSERT_TRUE (testing_support::writeSparseFile (file, 64 << 20, "<?xml"));
        manager.scanUserPresets();
        set (clean);
        const auto before = current();

        testing_support::ScopedLogCapture log;
        const auto readBefore = testing_support::bytesReadByThisProcess();
        {
            // The braces confine the guard to the load, so the checks after it do not count
            // towards its time.
            const testing_support::FinishesWithin guard (juce::String ("loading the preset file ") + c.name);
            EXPECT_FALSE (manager.loadUserPreset ("Odd"));
        }
        // The counter covers the whole process, so a difference is taken and up to 1 MB is allowed
        // for unrelated reads. Reading the 64 MB file would go far beyond that.
        EXPECT_LT (testing_support::bytesReadByThisProcess() - readBefore, 1 << 20) << "the file was read";
        EXPECT_EQ (current(), before);
        EXPECT_EQ (log.lines(), juce::StringArray ({ "Preset not loaded: " + file.getFullPathName() + ": " + c.why }));
        file.deleteFile();
    }
}

TEST_F (StateAndPresetManagerTest, TheFirstEditAfterALoadMarksThePresetOnce)
{
    writePreset ("Crunch", crunch);
    manager.scanUserPresets();
    FakeBar bar;
    manager.presetManagerComponent = &bar;
    juce::ValueTree scratch ("Scratch");

    // With a single user preset in the folder its id is 3, the first one a scan gives out.
    manager.startLoadPresetAction (3, "Crunch");
    // Changes inside the load's own transaction are not edits.
    scratch.setProperty ("value", 1, &undoManager);
    // An UndoManager announces its changes asynchronously. Without running the message loop, the
    // check for no modified call would pass before a wrong one could arrive.
    testing_support::pumpMessages (50);
    EXPECT_EQ (manager.getCurrentPresetDisplayName(), "Crunch");
    EXPECT_EQ (bar.modifiedCalls, 0);

    edit (undoManager, scratch, 2);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return bar.modifiedCalls > 0; }));
    EXPECT_EQ (manager.getCurrentPresetDisplayName(), "Crunch*");
    EXPECT_TRUE (manager.presetWasModified);

    edit (undoManager, scratch, 3);
    // Gives a second mark time to arrive; the count has to stay at 1, as the preset is already
    // marked.
    testing_support::pumpMessages (50);
    EXPECT_EQ (bar.modifiedCalls, 1);
    // The asterisk belongs to the display name only. The stored snapshot name stays bare, so it
    // still matches the preset.
    EXPECT_EQ (manager.getCurrentSnapshotPresetName(), "Crunch");

    manager.presetManagerComponent = nullptr;
}

TEST_F (StateAndPresetManagerTest, SavingReplacesOnlyWhenAllowedAndNeverWhileModified)
{
    const auto crunchFile = writePreset ("Crunch", crunch);
    manager.scanUserPresets();
    const auto original = crunchFile.loadFileAsString();
    // Makes the live values differ from the file, so that a write would show in its text.
    set (lead);

    // With true as the second argument an existing preset is refused; with false, as below, it is
    // replaced.
    EXPECT_FALSE (manager.savePreset ("Crunch", true));
    EXPECT_EQ (crunchFile.loadFileAsString(), original);

    EXPECT_TRUE (manager.savePreset ("Crunch", false));
    EXPECT_NE (crunchFile.loadFileAsString(), original);
    // Subfolders and directories are counted too, so a leftover temporary file would make this 2.
    EXPECT_EQ (folder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1);
    // Moves the gain to 2 first, so that 9 after the load can only have come from the saved file.
    set (clean);
    EXPECT_TRUE (manager.loadUserPreset ("Crunch"));
    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 9.0f);

    EXPECT_TRUE (manager.savePreset ("Fresh", false));
    EXPECT_TRUE (folder().getChildFile ("Fresh.xml").existsAsFile());
    // The test does not scan here: a successful save updates the lists itself and makes the new
    // preset current.
    EXPECT_TRUE (manager.getUserPresetNames().contains ("Fresh"));
    EXPECT_EQ (manager.getCurrentSnapshotPresetName(), "Fresh");
    EXPECT_EQ (manager.presetId, itemIdOf ("Fresh"));

    // The flag alone blocks this save, even for an unused name and with replacing allowed.
    manager.presetWasModified = true;
    EXPECT_FALSE (manager.savePreset ("Modified", false));
    EXPECT_FALSE (folder().getChildFile ("Modified.xml").exists());
}

TEST_F (StateAndPresetManagerTest, SnapshotsSwitchAndCopy)
{
    set (crunch);
    // True selects B and false selects A. Leaving a snapshot stores the live values in it, which
    // is how crunch comes back further down.
    manager.switchToSnapshot (true);
    EXPECT_FALSE (manager.currentSnapshotIsA);
    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 5.0f) << "B starts as the state at construction";

    set (lead);
    manager.switchToSnapshot (false);
    // Unlike a preset load, a snapshot switch also restores the gate threshold, here -30.
    expectValues (crunch);
    manager.switchToSnapshot (true);
    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 9.0f);
    manager.switchToSnapshot (false);

    manager.aSnapshotPresetName = "Crunch";
    manager.aSnapshotWasModified = true;
    // Set after the last switch, so the value exists only in the live parameters. B receiving 3
    // shows that the copy takes the live state of the current snapshot, not what was stored when
    // it was last left.
    set ("Amp-Gain", 3.0f);
    manager.copySnapshot (false);
    EXPECT_EQ (manager.bSnapshotPresetName, "Crunch");
    EXPECT_TRUE (manager.bSnapshotWasModified);

    manager.switchToSnapshot (true);
    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 3.0f);
    EXPECT_EQ (manager.getCurrentPresetDisplayName(), "Crunch*");
}

namespace
{
    // Button and timer in one, as copyCurrentSnapshot uses both sides. The empty callback never
    // counts down, so blinkCounter keeps the value the copy gave it.
    struct BlinkingToggle : juce::ToggleButton, juce::Timer
    {
        void timerCallback() override {}
        int blinkCounter = 0;
    };
} // namespace

TEST_F (StateAndPresetManagerTest, CopyingTheCurrentSnapshotBlinksTheOtherButton)
{
    BlinkingToggle a, b;
    a.setToggleState (true, juce::dontSendNotification);
    manager.aSnapshotPresetName = "Crunch";

    manager.copyCurrentSnapshot (a, b);
    EXPECT_EQ (b.blinkCounter, 4);
    EXPECT_TRUE (b.isTimerRunning());
    // Integer division makes this 166 ms.
    EXPECT_EQ (b.getTimerInterval(), 1000 / 6);
    EXPECT_FALSE (a.isTimerRunning());
    EXPECT_EQ (manager.bSnapshotPresetName, "Crunch");

    b.stopTimer();
    // Turning A's button off is enough to reverse the copy to B into A. The manager itself is
    // never switched here, so the direction comes from the button's state.
    a.setToggleState (false, juce::dontSendNotification);
    manager.bSnapshotPresetName = "Lead";
    manager.copyCurrentSnapshot (a, b);
    EXPECT_EQ (a.blinkCounter, 4);
    EXPECT_EQ (manager.aSnapshotPresetName, "Lead");
}

TEST_F (StateAndPresetManagerTest, SwitchingBySnapshotButtonsEnablesTheOtherOne)
{
    juce::ToggleButton a, b;
    set (crunch);
    int clicks = 0, copyUpdates = 0, names = 0;
    bool switchingSeen = false;
    manager.presetManagerComponent = nullptr;

    // B clicked: the radio group has turned A off.
    b.setToggleState (true, juce::dontSendNotification);
    manager.switchSnapshot (
        a,
        b,
        [&] { ++clicks; },
        [&]
        {
            ++copyUpdates;
            // The flag is true only while the switch is running and is cleared by the time
            // switchSnapshot returns, so it has to be sampled inside a callback.
            switchingSeen = manager.isSwitchingSnapshot;
        },
        [&] { ++names; });

    EXPECT_FALSE (manager.currentSnapshotIsA);
    EXPECT_TRUE (a.isEnabled());
    EXPECT_FALSE (b.isEnabled());
    EXPECT_EQ (clicks + copyUpdates + names, 3);
    EXPECT_TRUE (switchingSeen);
    EXPECT_FALSE (manager.isSwitchingSnapshot);

    manager.updateSnapshotButtons (a, b);
    EXPECT_FALSE (a.getToggleState());
    EXPECT_TRUE (b.getToggleState());
}

//==============================================================================
TEST_F (StateAndPresetManagerTest, TypedNamesNeverLeaveThePresetFolder)
{
    const juce::String longName = juce::String::repeatedString ("a", 300);
    // Separators are dropped, not followed, so "a/b" becomes "ab". A typed xml extension is
    // removed in either case, which avoids a doubled one. "tab\there" holds a real tab character,
    // which disappears.
    const struct
    {
        juce::String typed;
        juce::String savedAs; // empty: refused
    } cases[] = {
        { "../x", "x" },
        { "a/b", "ab" },
        { "..", "" },
        { ".", "" },
        { "", "" },
        { "   ", "" },
        { longName, juce::String::repeatedString ("a", hv::StateAndPresetManager::maxPresetNameLength) },
        { "Crunch.xml", "Crunch" },
        { " Crunch.XML ", "Crunch" },
        { "..\\..\\evil", "evil" },
        { "tab\there", "tabhere" },
    };

    manager.scanUserPresets();
    const auto outside = folder().getParentDirectory();
    // Counted recursively from the parent, so this includes the preset folder, which is empty at
    // this point.
    const auto filesOutside = outside.findChildFiles (juce::File::findFiles, true).size();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed.quoted());
        // Each case starts with an empty folder and a fresh scan, so that exactly one file can be
        // expected and no earlier name is still listed.
        folder().deleteRecursively();
        folder().createDirectory();
        manager.scanUserPresets();

        testing_support::ScopedLogCapture log;
        const auto saved = manager.savePreset (c.typed, false);
        const auto files = folder().findChildFiles (juce::File::findFilesAndDirectories, true);

        // The parent's count includes the preset folder, so its files are subtracted. One preset
        // saved inside raises both numbers by 1 and leaves filesOutside unchanged; a file written
        // elsewhere would raise only the first.
        EXPECT_EQ (outside.findChildFiles (juce::File::findFiles, true).size() - files.size(), filesOutside);

        if (c.savedAs.isEmpty())
        {
            EXPECT_FALSE (saved);
            EXPECT_TRUE (files.isEmpty());
            EXPECT_EQ (log.lines().size(), 1);
            EXPECT_EQ (hv::StateAndPresetManager::getNewUserPresetFile (c.typed), juce::File());
        }
        else
        {
            EXPECT_TRUE (saved);
            ASSERT_EQ (files.size(), 1);
            EXPECT_EQ (files[0], folder().getChildFile (c.savedAs + ".xml"));
            EXPECT_EQ (manager.getCurrentSnapshotPresetName(), c.savedAs);
        }
    }
}

TEST_F (StateAndPresetManagerTest, AFailedSaveIsReportedAndLeavesTheOldPresetAsItWas)
{
    const auto crunchFile = writePreset ("Crunch", crunch);
    manager.scanUserPresets();
    juce::MemoryBlock original;
    crunchFile.loadFileAsData (original);
    set (lead);

    // Nothing can be created beneath a regular file, so the third case fails at the path itself
    // without failHalfway.
    const auto blocker = folder().getChildFile ("regular file");
    blocker.replaceWithText ("in the way");

    const struct
    {
        const char* what;
        bool failHalfway;
        std::function<bool()> save;
    } cases[] = {
        { "preset, write fails half-way", true, [&] { return manager.savePreset ("Crunch", false); } },
        { "file, write fails half-way", true, [&] { return manager.savePresetToFile (crunchFile, true); } },
        { "file beneath a regular file",
          false,
          [&] { return manager.savePresetToFile (blocker.getChildFile ("x.xml"), true); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        manager.failHalfway = c.failHalfway;
        // Name and id are set anew for each case, so a failed save that altered either of them
        // would show.
        manager.aSnapshotPresetName = "Crunch";
        manager.presetId = 3;

        testing_support::ScopedLogCapture log;
        EXPECT_FALSE (c.save());
        EXPECT_EQ (log.lines().size(), 1);

        juce::MemoryBlock now;
        crunchFile.loadFileAsData (now);
        EXPECT_EQ (now, original);
        // The two files are Crunch.xml and the blocker.
        EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, true).size(), 2) << "no temporary file left";
        EXPECT_EQ (manager.getCurrentSnapshotPresetName(), "Crunch");
        EXPECT_EQ (manager.presetId, 3);
    }
}

TEST_F (StateAndPresetManagerTest, ReplacingAPresetIsKnownBeforeSaving)
{
    writePreset ("Crunch", crunch);
    writePreset ("Rock/Lead", lead);
    manager.scanUserPresets();
    // Written after the last scan, so it is not in the lists; finding it takes a look at the
    // folder. Lead is the opposite case: it lies in Rock, so its bare name is no path in the top
    // folder.
    writePreset ("Unscanned", clean);

    const struct
    {
        const char* typed;
        bool exists;
    } cases[] = {
        { "Crunch", true },  { " Crunch.xml", true }, { "Lead", true }, { "Unscanned", true },
        { "crunch", false }, { "Fresh", false },      { "..", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (manager.hasUserPreset (c.typed), c.exists) << c.typed;
}

TEST_F (StateAndPresetManagerTest, UndoingALoadAfterAnEditBringsBackTheEditedValues)
{
    writePreset ("Crunch", crunch, 10);
    writePreset ("Clean", clean, 0);
    manager.scanUserPresets();
    manager.startLoadPresetAction (itemIdOf ("Crunch"), "Crunch");

    // Set directly, without an undoable transaction, and therefore marked as modified by hand.
    set ({ { "Amp-Gain", 1.25f }, { "Cab-Mix", 0.9f } });
    manager.markPresetModified();
    ASSERT_EQ (manager.getCurrentPresetDisplayName(), "Crunch*");

    manager.startLoadPresetAction (itemIdOf ("Clean"), "Clean");
    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 2.0f);
    EXPECT_EQ (manager.getCurrentPresetDisplayName(), "Clean");

    ASSERT_TRUE (undoManager.undo());
    // The file holds 7.5, so 1.25 can only come from values kept for the undo. Reloading the
    // preset by name would lose the edit.
    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 1.25f);
    EXPECT_FLOAT_EQ (get ("Cab-Mix"), 0.9f);
    EXPECT_EQ (manager.getCurrentPresetDisplayName(), "Crunch*");
    EXPECT_EQ (manager.presetId, itemIdOf ("Crunch"));

    ASSERT_TRUE (undoManager.redo());
    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 2.0f);
    EXPECT_EQ (manager.getCurrentPresetDisplayName(), "Clean");

    // An unedited preset comes back from its file.
    ASSERT_TRUE (undoManager.undo());
    // The first undo takes back Clean and the second takes back Crunch. The direct edit added no
    // step of its own, so this already reaches the state before any load.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (manager.getCurrentPresetDisplayName(), "DEFAULT");
}

TEST_F (StateAndPresetManagerTest, PresetsOfOneNameInTwoCategoriesLoadTheirOwnFile)
{
    writePreset ("Rock/Lead", lead, 10);
    writePreset ("Jazz/Lead", clean, 20);
    manager.scanUserPresets();
    FakeBar bar;
    manager.presetManagerComponent = &bar;

    // The names are equal, so the category has to be part of the lookup; from here on only the id
    // tells the two apart.
    const auto jazz = itemIdOf ("Jazz/Lead");
    const auto rock = itemIdOf ("Rock/Lead");
    ASSERT_NE (jazz, rock);

    // Going back to Rock after Jazz rules out a search by name, which would give the same file
    // each time.
    for (const auto& [id, gain] : { std::pair { rock, 9.0f }, std::pair { jazz, 2.0f }, std::pair { rock, 9.0f } })
    {
        manager.startLoadPresetAction (id, "Lead");
        EXPECT_FLOAT_EQ (get ("Amp-Gain"), gain);
        EXPECT_EQ (manager.presetId, id);
        ASSERT_FALSE (bar.selectedItems.empty());
        EXPECT_EQ (bar.selectedItems.back(), id) << "the item ticked is the one loaded";
    }

    manager.presetManagerComponent = nullptr;
}

TEST_F (StateAndPresetManagerTest, SaveAsMakesTheFileTheCurrentMenuItem)
{
    // Newest first the list reads Mine, Old, Lead; the menu puts the category first.
    writePreset ("Rock/Lead", lead, 0);
    writePreset ("Old", clean, 10);
    manager.scanUserPresets();
    set (crunch);

    const auto target = folder().getChildFile ("Mine.xml");
    setCreated (target, 20);
    ASSERT_TRUE (manager.savePresetToFile (target, true));

    const auto items = manager.getUserPresetItems();
    // The menu gives Lead id 3 and Mine id 4, while Mine is first in the newest-first list.
    // Looking up the item by presetId and comparing its file shows that the id follows the menu
    // and not the list.
    const auto current =
        std::find_if (items.begin(), items.end(), [&] (const auto& item) { return item.itemId == manager.presetId; });
    ASSERT_NE (current, items.end());
    EXPECT_EQ (current->file, target);
    EXPECT_EQ (manager.getCurrentSnapshotPresetName(), "Mine");

    // Elsewhere and not current: the names stay, the id says "not from the list".
    manager.presetId = 3;
    const auto elsewhere = testing_support::scratchFile ("Elsewhere.xml");
    ASSERT_TRUE (manager.savePresetToFile (elsewhere, false));
    EXPECT_TRUE (elsewhere.existsAsFile());
    EXPECT_EQ (manager.getCurrentSnapshotPresetName(), "Mine");
    EXPECT_EQ (manager.presetId, -1);
}

TEST_F (StateAndPresetManagerTest, AVanishedPresetIsNotFound)
{
    writePreset ("Crunch", crunch, 10);
    const auto gone = writePreset ("Gone", lead, 20);
    manager.scanUserPresets();
    FakeBar bar;
    manager.presetManagerComponent = &bar;
    // Read while the preset is still listed. Gone is newer, so it has id 3 and Crunch has 4.
    const auto goneId = itemIdOf ("Gone");
    ASSERT_TRUE (gone.deleteFile());
    const auto before = current();
    const auto refreshes = bar.refreshes;
    manager.presetId = itemIdOf ("Crunch");

    const struct
    {
        const char* what;
        std::function<void()> load;
    } cases[] = {
        { "its old id", [&] { EXPECT_FALSE (manager.loadPresetByNumber (goneId, "Gone")); } },
        { "an id past the list", [&] { EXPECT_FALSE (manager.loadPresetByNumber (40, "Gone")); } },
        { "an undoable load", [&] { manager.startLoadPresetAction (goneId, "Gone"); } },
    };

    // The first failed load rescans, after which Crunch moves up to id 3, the old id of Gone. The
    // last case therefore asks for a valid id with the wrong name, and must not load Crunch in its
    // place.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        testing_support::ScopedLogCapture log;
        c.load();
        EXPECT_EQ (current(), before);
        EXPECT_EQ (log.lines().size(), 1);
        EXPECT_TRUE (manager.builtInLoads.isEmpty());
        EXPECT_EQ (manager.presetId, itemIdOf ("Crunch")) << "still the preset loaded, under its new id";
    }

    EXPECT_GT (bar.refreshes, refreshes);
    EXPECT_FALSE (manager.getUserPresetNames().contains ("Gone"));
    EXPECT_EQ (manager.presetId, 3);

    // Past the list, a product's own entry still loads.
    EXPECT_TRUE (manager.loadPresetByNumber (40, "Factory Clean"));
    EXPECT_EQ (manager.builtInLoads, juce::StringArray ("Factory Clean"));

    manager.presetManagerComponent = nullptr;
}

TEST_F (StateAndPresetManagerTest, EveryManagerSeesTheListsAnotherScanned)
{
    writePreset ("Crunch", crunch, 10);
    manager.scanUserPresets();

    {
        TestPresetManager other { parameters, undoManager, guiState };
        // The shared file list is already filled by the first manager, yet a new manager shows no
        // names until it has scanned once.
        EXPECT_TRUE (other.getUserPresetNames().isEmpty()) << "nothing before its first scan";
        other.scanUserPresets();
        EXPECT_EQ (other.getUserPresetNames(), juce::StringArray ("Crunch"));

        writePreset ("Lead", lead, 20);
        // Only the other manager scans, but the first one's names and ids have to follow.
        other.scanUserPresets();
        EXPECT_EQ (manager.getUserPresetNames(), juce::StringArray ({ "Lead", "Crunch" }));
        EXPECT_EQ (itemIdOf ("Lead"), 3);
    }

    // The loop below would pass on an empty list, so this makes sure that the first manager is
    // still registered.
    EXPECT_FALSE (hv::StateAndPresetManager::allPresetManagers.isEmpty());
    // The list holds plain pointers, so an entry left by the manager destroyed at the end of the
    // block would dangle.
    for (auto* registered : hv::StateAndPresetManager::allPresetManagers)
        EXPECT_EQ (registered, &manager) << "a destroyed manager leaves the shared list";
}
