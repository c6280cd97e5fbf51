// The product editor's cabinet choice on the real processor: the menu's reactions, the list's rows,
// custom files chosen in the dialog, in the list or by stepping through their folder, and the
// messages of failed loads.
#include "CabinetFixture.h"
#include "support/CraftedAudio.h"

#include <cstdlib>
#include <iostream>

using namespace testing_support;

TEST_F (CabinetFixture, WithoutCustomPathTheListHoldsThePanelADividerAndNoCabinet)
{
    auto& e = openEditor();
    const auto rows = rowsOf (e.irComboBox);
    // Asserted, not expected, because the lines below index the rows.
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].id, 1);
    EXPECT_EQ (rows[0].text, "Dropdown");
    EXPECT_TRUE (rows[1].isHeading);
    EXPECT_EQ (rows[1].text, "SEPARATOR");
    // Ids do not follow the position: "No Cab" keeps 3 though the custom row, id 2, is absent
    // here.
    EXPECT_EQ (rows[2].id, 3);
    EXPECT_EQ (rows[2].text, "No Cab");
}

TEST_F (CabinetFixture, CustomFileGivesItsRowAndAFolderSubMenuMarkingTheCurrentFile)
{
    // Set before the editor opens, so the rows below come from the editor's own start and not from
    // a later refresh.
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("b.wav")));
    auto& e = openEditor();

    const auto rows = rowsOf (e.irComboBox);
    ASSERT_EQ (rows.size(), 5u);
    EXPECT_EQ (rows[1].id, 2);
    EXPECT_EQ (rows[1].text, "Custom IR");
    EXPECT_TRUE (rows[2].hasSubMenu);
    EXPECT_EQ (rows[2].text, "Room IRs");
    EXPECT_TRUE (rows[3].isHeading);
    EXPECT_EQ (rows[4].id, 3);

    // subMenuTexts() appends to this array, so it has to be empty before each call whose ids are
    // compared.
    juce::Array<int> ids;
    EXPECT_EQ (subMenuTexts (e.irComboBox, ids), juce::StringArray ({ "a.wav", "b.wav*", "c.wav" }));
    // The folder's files are numbered from 4 in the order of their names, which makes b.wav 5.
    EXPECT_EQ (ids, juce::Array<int> ({ 4, 5, 6 }));

    // The stored choice is the custom file: button, panel, list, row and tick all say so.
    EXPECT_EQ (e.cabMenuButton.mode, 2);
    EXPECT_EQ (e.cabIrDropDownMenu.selectedCabIrValue, 2);
    // The list selects the file's own entry in the sub-menu, not the custom row with id 2.
    EXPECT_EQ (e.irComboBox.getSelectedId(), 5);
    EXPECT_TRUE (e.customIrDropdownItem.customIrToggle.getToggleState());
    EXPECT_EQ (e.customIrDropdownItem.customIrToggle.getButtonText(), "b.wav");
    EXPECT_TRUE (e.cabIrDropDownMenu.loadIrButton.getToggleState());
    EXPECT_TRUE (e.customIrDropdownItem.isEnabled());
}

TEST_F (CabinetFixture, BuiltInCabinetReactions)
{
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("a.wav")));
    auto& e = openEditor();

    // Filled after the editor opens because it holds pointers to that editor's buttons. The value
    // played and the list's id are separate numberings: no cabinet is value 1 but id 3, cabinet 1
    // is value 0 but id 1.
    const struct
    {
        const char* what;
        void (EditorBase::*react)();
        int value, itemId;
        juce::Button* ticked;
    } cases[] = {
        { "no cabinet", &EditorBase::selectNoCab, 1, 3, &e.cabIrDropDownMenu.noCabButton },
        { "cabinet 1", &EditorBase::selectCab1, 0, 1, e.cabIrDropDownMenu.cab1Button.get() },
    };
    // The editor starts on the custom file, so the first case also shows that leaving it clears
    // the custom row's tick.
    for (const auto& c : cases)
    {
        (e.*c.react)();
        EXPECT_EQ (processor->cabIrValue.load(), c.value) << c.what;
        EXPECT_EQ (e.cabMenuButton.mode, c.value) << c.what;
        EXPECT_EQ (e.cabIrDropDownMenu.selectedCabIrValue, c.value) << c.what;
        EXPECT_EQ (e.irComboBox.getSelectedId(), c.itemId) << c.what;
        EXPECT_FALSE (e.customIrDropdownItem.customIrToggle.getToggleState()) << c.what;
        // The buttons are held in different ways and types, so the casts give the list one element
        // type. Comparing each with the expected one proves that it is ticked and the others are
        // not.
        for (auto* entry : { static_cast<juce::Button*> (e.cabIrDropDownMenu.cab1Button.get()),
                             static_cast<juce::Button*> (&e.cabIrDropDownMenu.noCabButton),
                             static_cast<juce::Button*> (&e.cabIrDropDownMenu.loadIrButton) })
            EXPECT_EQ (entry->getToggleState(), entry == c.ticked) << c.what << " " << entry->getName();
    }
}

TEST_F (CabinetFixture, OneCabinetAndARestoredSecondCabinetTicksNothing)
{
    // Written straight into the processor before the editor opens, as a value already in place
    // when the window appears. With the product's configuration the button still shows 3, but none
    // of the three entries stands for it.
    processor->cabIrValue.store (3);
    auto& e = openEditor();
    EXPECT_EQ (e.cabMenuButton.mode, 3);
    for (auto* entry : { static_cast<juce::Button*> (e.cabIrDropDownMenu.cab1Button.get()),
                         static_cast<juce::Button*> (&e.cabIrDropDownMenu.noCabButton),
                         static_cast<juce::Button*> (&e.cabIrDropDownMenu.loadIrButton) })
        EXPECT_FALSE (entry->getToggleState()) << entry->getName();
}

TEST_F (CabinetFixture, WithTwoCabinetsTheSecondHasItsEntry)
{
    auto config = productConfig();
    // The configuration is a copy, so the second cabinet exists for this editor alone.
    config.cabCount = 2;
    processor->cabIrValue.store (3);
    auto& e = openEditor (config);
    auto& menu = e.cabIrDropDownMenu;
    // The pointer is used below, so the test has to stop here when it is null.
    ASSERT_NE (menu.cab2Button, nullptr);
    EXPECT_EQ (e.cabMenuButton.mode, 3);
    EXPECT_TRUE (menu.cab2Button->getToggleState());

    // Takes the choice away from the second cabinet first; otherwise the click below would have
    // nothing to change and prove nothing.
    e.selectNoCab();
    EXPECT_FALSE (menu.cab2Button->getToggleState());
    menu.cab2Button->triggerClick();
    // triggerClick() posts the click instead of running it, so the message loop has to turn before
    // the value can change. The wait's own result is not used; the expectation after it decides.
    pumpMessagesUntil ([&] { return processor->cabIrValue.load() == 3; }, 2000);
    EXPECT_EQ (processor->cabIrValue.load(), 3);
    EXPECT_EQ (e.cabMenuButton.mode, 3);
    EXPECT_EQ (e.cabIrDropDownMenu.selectedCabIrValue, 3);
    // The list has no row of its own for the second cabinet: it selects id 1, the same as for the
    // first.
    EXPECT_EQ (e.irComboBox.getSelectedId(), 1);
    EXPECT_TRUE (menu.cab2Button->getToggleState());
    EXPECT_FALSE (menu.noCabButton.getToggleState());
}

/** What the cabinet button, the menu's ticks, the panel, the list and the custom row show, and what
    the processor plays. */
struct ShownCabinet
{
    // The first is the processor's value and the next two should repeat it; listId follows the
    // list's own numbering.
    int played, button, panel, listId;
    juce::String ticked;
    bool customRowOn, brightRows;
    juce::String customPath;

    // Copies everything at the moment of the call, so a snapshot taken before an action can be
    // compared with one taken after it.
    static ShownCabinet of (CabinetEditor& e, ToneDialProcessor& p)
    {
        auto& menu = e.cabIrDropDownMenu;
        // All ticked entries are joined, so two ticks at once give "Matched Cab,No cab" and fail a
        // comparison with a single label.
        juce::StringArray ticked;
        for (auto* entry : { static_cast<juce::Button*> (menu.cab1Button.get()),
                             static_cast<juce::Button*> (&menu.noCabButton),
                             static_cast<juce::Button*> (&menu.loadIrButton) })
            if (entry->getToggleState())
                ticked.add (entry->getButtonText());
        return { p.cabIrValue.load(),
                 e.cabMenuButton.mode,
                 menu.selectedCabIrValue,
                 e.irComboBox.getSelectedId(),
                 ticked.joinIntoString (","),
                 e.customIrDropdownItem.customIrToggle.getToggleState(),
                 e.micSelectorLookAndFeel.brightItems(),
                 p.getCustomIrPath() };
    }

    // A field added to the struct has to be added to both ties, and to the printer below, or a
    // change in it would go unnoticed.
    bool operator== (const ShownCabinet& o) const
    {
        return std::tie (played, button, panel, listId, ticked, customRowOn, brightRows, customPath)
               == std::tie (o.played, o.button, o.panel, o.listId, o.ticked, o.customRowOn, o.brightRows, o.customPath);
    }

    // GoogleTest uses this to print both snapshots when a comparison fails.
    friend std::ostream& operator<< (std::ostream& out, const ShownCabinet& s)
    {
        return out << "plays " << s.played << ", button " << s.button << ", panel " << s.panel << ", list " << s.listId
                   << ", ticked [" << s.ticked << "], custom row " << s.customRowOn << ", bright " << s.brightRows
                   << ", file " << s.customPath;
    }
};

TEST_F (CabinetFixture, LoadIrEntryOpensTheDialogAtTheCurrentFileAndMarksNothingYet)
{
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("b.wav")));
    auto& e = openEditor();
    // "No cab" plays now, but the processor keeps the path of b.wav, which is where the dialog
    // should start.
    e.selectNoCab();
    const auto before = ShownCabinet::of (e, *processor);
    EXPECT_EQ (before.ticked, "No cab");

    e.selectCustomIr();
    // CabinetEditor records the start file instead of opening a dialog, so this is the state while
    // the user has not chosen yet.
    ASSERT_EQ (e.dialogStarts.size(), 1u);
    EXPECT_EQ (e.dialogStarts[0], folder.getChildFile ("b.wav"));
    EXPECT_EQ (ShownCabinet::of (e, *processor), before);
}

TEST_F (CabinetFixture, ACancelledOrRefusedChoiceLeavesTheMenuOnWhatPlays)
{
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("b.wav")));
    auto& e = openEditor();
    // Kept apart from the folder in use, so the bad files do not appear in the list being
    // compared.
    const auto other = freshFolder ("Refused IRs");
    const auto text = addTextWav (other, "notes.wav");
    addSilentWav (other, "silent.wav");
    // Sixteen seconds at 1 kHz.
    addWav (other, "long.wav", 16000, 1000.0);

    const struct
    {
        const char* what;
        // An empty file stands for a cancelled dialog; gone.wav is a path at which nothing was
        // created.
        juce::File chosen;
    } choices[] = {
        { "cancelled", {} },
        { "unsupported", text },
        { "too long", other.getChildFile ("long.wav") },
        { "silent", other.getChildFile ("silent.wav") },
        { "gone", other.getChildFile ("gone.wav") },
    };
    const struct
    {
        const char* what;
        // Null for the custom file, which is chosen through onCustomIrFileChosen() because it
        // needs a path.
        void (EditorBase::*choose)();
        const char* ticked;
    } starts[] = {
        { "matched cabinet", &EditorBase::selectCab1, "Matched Cab" },
        { "no cabinet", &EditorBase::selectNoCab, "No cab" },
        { "custom file", nullptr, "Load IR..." },
    };
    for (const auto& start : starts)
    {
        if (start.choose != nullptr)
            (e.*start.choose)();
        else
            e.onCustomIrFileChosen (folder.getChildFile ("b.wav"));
        const auto before = ShownCabinet::of (e, *processor);
        // Makes sure that the start took effect. Otherwise the comparisons below could hold on the
        // wrong state.
        ASSERT_EQ (before.ticked, start.ticked);
        ASSERT_EQ (before.customRowOn, start.choose == nullptr);

        for (const auto& choice : choices)
        {
            // Goes the way of a user, opening the dialog and then getting its answer, for each of
            // the 3 * 5 = 15 combinations.
            e.selectCustomIr();
            e.onCustomIrFileChosen (choice.chosen);
            EXPECT_EQ (ShownCabinet::of (e, *processor), before) << start.what << ", " << choice.what;
            // The tick handles error flags the refusal may have raised, and closing the popups
            // clears the face, so nothing carries over into the next choice.
            e.timerCallback();
            e.closeAllPopups();
        }
    }

    // A file that loads: everything says so at once.
    e.selectCab1();
    // The same two calls as for the refused files, now with one that loads, which shows that the
    // unchanged snapshots above were not due to a dead path.
    e.selectCustomIr();
    e.onCustomIrFileChosen (folder.getChildFile ("c.wav"));
    const auto loaded = ShownCabinet::of (e, *processor);
    EXPECT_EQ (loaded.played, 2);
    EXPECT_EQ (loaded.button, 2);
    EXPECT_EQ (loaded.panel, 2);
    // c.wav is the third file of the folder: 4 + 2 = 6.
    EXPECT_EQ (loaded.listId, 6);
    EXPECT_EQ (loaded.ticked, "Load IR...");
    EXPECT_TRUE (loaded.customRowOn);
    EXPECT_TRUE (loaded.brightRows);
}

TEST_F (CabinetFixture, ChosenFilesLoadOrExplainWhyNot)
{
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("a.wav")));
    auto& e = openEditor();
    const auto other = freshFolder ("Other IRs");
    const auto text = addTextWav (other, "notes.wav");

    // Another folder: its file loads and the list now offers that folder.
    e.onCustomIrFileChosen (addWav (other, "x.wav"));
    EXPECT_EQ (processor->getCustomIrPath(), other.getChildFile ("x.wav").getFullPathName());
    EXPECT_EQ (processor->cabIrValue.load(), 2);
    EXPECT_EQ (rowsOf (e.irComboBox)[2].text, "Other IRs");
    juce::Array<int> ids;
    // notes.wav holds text but is listed all the same: the list does not leave a file out because
    // its content is unreadable.
    EXPECT_EQ (subMenuTexts (e.irComboBox, ids), juce::StringArray ({ "notes.wav", "x.wav*" }));
    EXPECT_EQ (e.irComboBox.getSelectedId(), 5);

    // A file no reader knows: a message, and what played goes on playing.
    e.onCustomIrFileChosen (text);
    EXPECT_TRUE (e.unsupportedFileTypePopup.isVisible());
    // The path still names x.wav, so the refused file has not replaced the stored choice.
    EXPECT_EQ (processor->getCustomIrPath(), other.getChildFile ("x.wav").getFullPathName());
}

TEST_F (CabinetFixture, ChoosingTheCurrentFileAgainLoadsNothingAndMakesItTheChoice)
{
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("b.wav")));
    auto& e = openEditor();
    // Cabinet 1 plays while b.wav stays the stored file, so choosing it again has a choice to
    // change but nothing to load.
    e.selectCab1();

    // Starts after the first load and after the editor opened, so it holds just what the choice
    // below logs.
    ScopedLogCapture log;
    e.onCustomIrFileChosen (folder.getChildFile ("b.wav"));
    // The absence of this line is the proof that no load ran, so the text has to stay the same as
    // the one the processor logs.
    EXPECT_FALSE (log.contains ("entering setCustomIRPath (base tonedial)"));
    EXPECT_EQ (processor->cabIrValue.load(), 2);
    EXPECT_EQ (e.cabMenuButton.mode, 2);
    EXPECT_TRUE (e.customIrDropdownItem.customIrToggle.getToggleState());
}

TEST_F (CabinetFixture, NextAndPreviousLoadTheNeighboursWithoutRebuildingTheList)
{
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("b.wav")));
    auto& e = openEditor();

    // Steps run in a ring: from b.wav to c.wav, over the end to a.wav, back over the start to
    // c.wav, then to b.wav.
    const struct
    {
        void (EditorBase::*step)();
        const char* loaded;
    } steps[] = {
        { &EditorBase::loadNextIrInFolder, "c.wav" },
        { &EditorBase::loadNextIrInFolder, "a.wav" },
        { &EditorBase::loadPreviousIrInFolder, "c.wav" },
        { &EditorBase::loadPreviousIrInFolder, "b.wav" },
    };
    for (const auto& s : steps)
    {
        (e.*s.step)();
        EXPECT_EQ (processor->getCustomIrPath(), pathOf (s.loaded));
        EXPECT_EQ (e.customIrDropdownItem.customIrToggle.getButtonText(), s.loaded);
        EXPECT_TRUE (e.cabIrDropDownMenu.loadIrButton.getToggleState());
    }

    // The list keeps its rows until the pointer leaves the arrow; then it marks the new file.
    juce::Array<int> ids;
    // The four steps ended on b.wav again, so this mark would be right with or without a rebuild.
    // The further step to c.wav below tells the two apart: the mark stays on b.wav.
    EXPECT_EQ (subMenuTexts (e.irComboBox, ids), juce::StringArray ({ "a.wav", "b.wav*", "c.wav" }));
    e.loadNextIrInFolder();
    ids.clear();
    EXPECT_EQ (subMenuTexts (e.irComboBox, ids), juce::StringArray ({ "a.wav", "b.wav*", "c.wav" }));
    // Rebuilds the rows from the processor's current path, which moves both the mark and the
    // selection to c.wav.
    e.refreshIrMenuAndReopen();
    ids.clear();
    EXPECT_EQ (subMenuTexts (e.irComboBox, ids), juce::StringArray ({ "a.wav", "b.wav", "c.wav*" }));
    EXPECT_EQ (e.irComboBox.getSelectedId(), 6);
}

TEST_F (CabinetFixture, PickingAFolderFileLoadsItAndMarksItInTheList)
{
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("a.wav")));
    auto& e = openEditor();
    // Moves the choice off the custom file, so the pick below has to bring back value 2 as well as
    // load c.wav.
    e.selectNoCab();

    // Selected without a notification and handled by the direct call below, so the handler runs
    // once and at a known moment.
    e.irComboBox.setSelectedId (6, juce::dontSendNotification);
    e.onIrComboBoxChange();
    EXPECT_EQ (processor->getCustomIrPath(), pathOf ("c.wav"));
    EXPECT_EQ (processor->cabIrValue.load(), 2);
    EXPECT_TRUE (e.cabIrDropDownMenu.loadIrButton.getToggleState());
    juce::Array<int> ids;
    EXPECT_EQ (subMenuTexts (e.irComboBox, ids), juce::StringArray ({ "a.wav", "b.wav", "c.wav*" }));
}

namespace
{
    // One case of clicking an entry whose file has been deleted; a.wav is the loaded response in
    // each of them.
    struct GoneEntry
    {
        const char* what;
        const char* gone;   // the file deleted
        bool beforeOpening; // deleted before the editor made its list, else while it was shown
        bool noCabinet;     // "No cab" plays, else the custom response
        int itemId;         // the entry clicked
    };

    // GoogleTest finds this by the argument's type and prints the label instead of the raw bytes
    // of the struct.
    void PrintTo (const GoneEntry& entry, std::ostream* os)
    {
        *os << entry.what;
    }

    struct GoneEntryFixture : CabinetFixture, ::testing::WithParamInterface<GoneEntry>
    {
    };
} // namespace

TEST_P (GoneEntryFixture, SaysSoAndKeepsWhatPlays)
{
    const auto& c = GetParam();
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("a.wav")));
    // A copy of the loaded response, whose length is compared at the end: a failed load must not
    // leave an emptied or shorter buffer.
    const auto kept = processor->customIrBuffer;
    if (c.beforeOpening)
        folder.getChildFile (c.gone).deleteFile();
    // The list is made here, so a file deleted before this point may be missing from the folder's
    // entries, while one deleted after it is still offered.
    auto& e = openEditor();
    if (c.noCabinet)
        e.selectNoCab();
    if (!c.beforeOpening)
        folder.getChildFile (c.gone).deleteFile();
    // Read once the start is set up: 1 with "No cab", 2 with the custom response. Both must
    // survive the click.
    const auto playing = processor->cabIrValue.load();

    // A row that cannot be clicked could not say anything.
    EXPECT_TRUE (e.customIrDropdownItem.isEnabled());

    e.irComboBox.setSelectedId (c.itemId, juce::dontSendNotification);
    e.onIrComboBoxChange();
    // Called directly, so the test does not depend on when the editor's timer ticks.
    e.showExternalIrErrors();

    ASSERT_TRUE (e.irErrorPopup.isVisible());
    EXPECT_EQ (e.irErrorPopup.messageLabel.getText(), "File not found: " + pathOf (c.gone));
    EXPECT_EQ (processor->cabIrValue.load(), playing);
    EXPECT_EQ (processor->getCustomIrPath(), pathOf ("a.wav"));
    EXPECT_EQ (processor->customIrBuffer.getNumSamples(), kept.getNumSamples());
    // The custom row is ticked exactly when the custom response plays, even if the file it came
    // from is gone: the response is still in memory.
    EXPECT_EQ (e.customIrDropdownItem.customIrToggle.getToggleState(), playing == 2);
    EXPECT_EQ (e.cabIrDropDownMenu.selectedCabIrValue, playing);
}

// The folder's entries follow the names, so firstFileItemId + 2 is c.wav and + 1 is b.wav. The
// last argument takes the test's name from the label, which therefore holds letters alone, as
// GoogleTest accepts no spaces there.
INSTANTIATE_TEST_SUITE_P (
    AnEntryWhoseFileWent,
    GoneEntryFixture,
    ::testing::Values (
        GoneEntry { "CustomRowGoneBefore", "a.wav", true, true, CustomIrFolder::customRowItemId },
        GoneEntry { "CustomRowGoneMeanwhile", "a.wav", false, false, CustomIrFolder::customRowItemId },
        GoneEntry { "FolderEntryGoneMeanwhile", "c.wav", false, false, CustomIrFolder::firstFileItemId + 2 },
        GoneEntry { "FolderEntryGoneMeanwhileNoCab", "b.wav", false, true, CustomIrFolder::firstFileItemId + 1 }),
    [] (const ::testing::TestParamInfo<GoneEntry>& info) { return std::string (info.param.what); });

TEST_F (CabinetFixture, FailedLoadNamesTheFileThatFailed)
{
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("a.wav")));
    auto& e = openEditor();
    // Sixteen seconds at 1 kHz: too long. The missing file: no reader.
    addWav (folder, "long.wav", 16000, 1000.0);
    // Two channels, so the silence check is also met by a stereo file.
    addSilentWav (folder, "silent.wav", 2);

    // missing.wav is not created at all. Its message carries the file's name, the other two are
    // fixed texts.
    const struct
    {
        const char* name;
        const char* message;
    } cases[] = {
        { "missing.wav", "Unable to load external IR: missing.wav" },
        { "long.wav", "File too long (15 seconds at most)" },
        { "silent.wav", "File is silent" },
    };
    for (const auto& c : cases)
    {
        e.onCustomIrFileChosen (folder.getChildFile (c.name));
        e.showExternalIrErrors();
        EXPECT_TRUE (e.irErrorPopup.isVisible()) << c.name;
        const auto& label = e.irErrorPopup.messageLabel;
        EXPECT_EQ (label.getText(), c.message);
        // Shown whole, at the message box's own size.
        EXPECT_LE (label.getFont().getStringWidthFloat (label.getText()),
                   (float)(label.getWidth() - label.getBorderSize().getLeftAndRight()))
            << c.name;
        // The refused file must not become the stored one, so each case starts from a.wav again.
        EXPECT_EQ (processor->getCustomIrPath(), pathOf ("a.wav"));
        if (juce::String (c.name) == "long.wav")
        {
            EXPECT_TRUE (saveArtefact (e.createComponentSnapshot (e.getLocalBounds()), "cabinet_too_long_message.png"));
        }
        // Hidden again, so that the next case's visible popup is a new message and not this one.
        e.irErrorPopup.setVisible (false);
    }
}

TEST_F (CabinetFixture, TwoFlagsGiveOneMessageAndBothClear)
{
    auto& e = openEditor();
    // All three flags are raised together. The read error is the one shown, and the other two are
    // cleared with it, so they do not come up as late messages on the next tick.
    processor->irReadError.store (true);
    processor->irSilentError.store (true);
    processor->irTooLongError.store (true);

    // The editor's timer looks at the flags on every tick.
    e.timerCallback();
    EXPECT_TRUE (e.irErrorPopup.isVisible());
    EXPECT_EQ (e.irErrorPopup.messageLabel.getText(), "Couldn't read file");
    EXPECT_FALSE (processor->irReadError.load());
    EXPECT_FALSE (processor->irSilentError.load());
    EXPECT_FALSE (processor->irTooLongError.load());

    // Nothing raised: the popup keeps its text and nothing is shown again.
    e.irErrorPopup.setVisible (false);
    e.timerCallback();
    EXPECT_FALSE (e.irErrorPopup.isVisible());
}

TEST_F (CabinetFixture, EmptyStoredPathNeverMarksTheCustomChoice)
{
    // Value 2 means the custom response, but with no path there is no file to mark, so neither the
    // row nor the list may show it.
    processor->cabIrValue.store (2);
    ASSERT_TRUE (processor->getCustomIrPath().isEmpty());
    auto& e = openEditor();
    EXPECT_FALSE (e.customIrDropdownItem.customIrToggle.getToggleState());
    EXPECT_NE (e.irComboBox.getSelectedId(), CustomIrFolder::customRowItemId);

    // Nor when asked directly.
    e.selectCab1();
    // An empty path is turned down with false, and cabinet 1, value 0, stays the choice in the
    // button, the panel and the processor.
    EXPECT_FALSE (e.loadExternalIr ({}, false));
    EXPECT_FALSE (e.customIrDropdownItem.customIrToggle.getToggleState());
    EXPECT_EQ (e.cabMenuButton.mode, 0);
    EXPECT_EQ (e.cabIrDropDownMenu.selectedCabIrValue, 0);
    EXPECT_EQ (processor->cabIrValue.load(), 0);
}

TEST_F (CabinetFixture, PathFromAnotherSystemCountsAsMissing)
{
    // Assigned directly because setCustomIRPath() is the loading route and this file cannot be
    // loaded here. The doubled backslashes are C++ escapes; the path is C:\IRs\a.wav.
    processor->customIrPath = "C:\\IRs\\a.wav";
    auto& e = openEditor();

    // The name is cut at the backslash, so the row shows a.wav and not the whole path.
    EXPECT_EQ (e.customIrDropdownItem.customIrToggle.getButtonText(), "a.wav");
    for (const auto& row : rowsOf (e.irComboBox))
        EXPECT_FALSE (row.hasSubMenu);
    e.irComboBox.setSelectedId (CustomIrFolder::customRowItemId, juce::dontSendNotification);
    e.onIrComboBoxChange();
    e.showExternalIrErrors();
    // The message gives the stored path in full and unchanged, unlike the row, which shows the
    // name alone.
    EXPECT_EQ (e.irErrorPopup.messageLabel.getText(), "File not found: C:\\IRs\\a.wav");
    e.openCustomIrFileBrowser();
    // The stored path offers no usable folder, so the dialog starts in the user's documents.
    EXPECT_EQ (e.dialogStarts.back(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
}

TEST_F (CabinetFixture, StateRestoreRefreshesTheListAndReachesNothingOnceTheEditorIsGone)
{
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("a.wav")));
    juce::MemoryBlock saved;
    // Taken while a.wav is the custom choice, so restoring it has to bring back both the file and
    // value 2.
    processor->getStateInformation (saved);

    auto& e = openEditor();
    e.selectNoCab();
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("c.wav")));
    // File and value are both moved away from the saved ones; otherwise the restore would have
    // nothing to change and the checks below would hold anyway.
    processor->setCabIrValue (1);

    processor->setStateInformation (saved.getData(), (int)saved.getSize());
    // Lets the message loop run, so an update that the restore has queued for the editor gets
    // through before the checks.
    pumpMessages (50);
    EXPECT_EQ (e.cabMenuButton.mode, 2);
    juce::Array<int> ids;
    EXPECT_EQ (subMenuTexts (e.irComboBox, ids), juce::StringArray ({ "a.wav*", "b.wav", "c.wav" }));

    // The second restore runs with no editor. There is no value to check: a call into the
    // destroyed editor would show as a crash or a sanitizer report while the loop runs.
    editor.reset();
    processor->setStateInformation (saved.getData(), (int)saved.getSize());
    pumpMessages (50);
}

TEST_F (CabinetFixture, ChosenFilesOfEveryFormatHereLoad)
{
    auto& e = openEditor();
    const auto formats = freshFolder ("Formats");

    // No negative samples: JUCE's FLAC reader shifts samples left, which the sanitizer build stops at
    // for negative ones.
    juce::AudioBuffer<float> response (1, 4800);
    // A decay from 0.5 that has fallen to 0.5 / e, about 0.18, after 400 samples. It stays above
    // zero over all 4800 samples, 0.1 s at 48 kHz.
    for (int i = 0; i < response.getNumSamples(); ++i)
        response.setSample (0, i, 0.5f * std::exp (-(float)i / 400.0f));

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const struct
    {
        juce::AudioFormat* format;
        // The capital extension of r.WAV shows that the choice does not depend on the case of the
        // letters.
        const char* name;
        int bits, quality;
    } cases[] = {
        { &wav, "r.WAV", 24, 0 },
        { &aiff, "r.aiff", 24, 0 },
        { &flac, "r.flac", 24, 0 },
        { &ogg, "r.ogg", 16, 4 },
    };
    for (const auto& c : cases)
    {
        const auto file = formats.getChildFile (c.name);
        {
            // The inner block ends the writer's life before the file is chosen: its destructor
            // completes and closes the file, and a load before that could find it unfinished.
            std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
            ASSERT_NE (stream, nullptr);
            std::unique_ptr<juce::AudioFormatWriter> writer (
                c.format->createWriterFor (stream.get(), 48000.0, 1, c.bits, {}, c.quality));
            ASSERT_NE (writer, nullptr) << c.name;
            // A writer that was created owns the stream, so the pointer gives it up here.
            // Releasing it before the check above would leak the stream when no writer was made.
            stream.release();
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples()));
        }

        // Value 2 remains from the format before, so it is set back; the check below then speaks
        // for this file alone.
        e.selectNoCab();
        e.onCustomIrFileChosen (file);
        EXPECT_EQ (processor->getCustomIrPath(), file.getFullPathName()) << c.name;
        EXPECT_EQ (processor->cabIrValue.load(), 2) << c.name;
        EXPECT_FALSE (e.unsupportedFileTypePopup.isVisible()) << c.name;
    }
}

// Headers the framework's readers cannot take: the editor's own look at a chosen file goes through
// the same checks as the processor's (an extensible file of 162 channels once reached the reader's
// channel naming, undefined behaviour, and one of 3,000 channels of 32 bits then read for ever), so
// the choice says the file cannot be used; stepping passes over such a file and names it.
TEST_F (CabinetFixture, FilesTheReadersCannotTakeAreRefusedWhenChosenAndPassedOverWhenStepping)
{
    const FinishesWithin bound ("choosing and stepping over files the readers cannot take");
    // One frame takes 3000 channels * 4 bytes = 12000 bytes, the number named in the refusal
    // below.
    const auto wide = craftedWav (3000, 32, 1);
    // Replaces the good b.wav between a.wav and c.wav, so a step forward from a.wav meets it
    // first.
    ASSERT_TRUE (folder.getChildFile ("b.wav").replaceWithData (wide.getData(), wide.getSize()));
    const auto other = freshFolder ("Other IRs");
    // At 16 bits a frame takes 162 * 2 = 324 bytes, well within 5760, so this file is refused for
    // its channels and not for its width.
    const auto named = craftedWav (162, 16, 4, true);
    const auto many = other.getChildFile ("many.wav");
    ASSERT_TRUE (many.replaceWithData (named.getData(), named.getSize()));
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("a.wav")));
    auto& e = openEditor();

    const struct
    {
        juce::File file;
        const char* why;
    } choices[] = {
        { many, "it names 128 channels or more" },
        { folder.getChildFile ("b.wav"), "its frames of 12000 bytes are wider than the reader's buffer of 5760 bytes" },
    };
    for (const auto& c : choices)
    {
        SCOPED_TRACE (c.file.getFileName());
        // A new capture for each file, so the line found below cannot come from the one before.
        ScopedLogCapture log;
        e.selectCustomIr();
        e.onCustomIrFileChosen (c.file);
        EXPECT_TRUE (e.unsupportedFileTypePopup.isVisible());
        EXPECT_TRUE (log.contains (juce::String ("Error: The chosen impulse response was refused: ") + c.why))
            << log.lines().joinIntoString ("\n");
        EXPECT_EQ (processor->getCustomIrPath(), pathOf ("a.wav"));
        // Closed so that the next file has to raise the popup itself.
        e.closeAllPopups();
    }

    // b.wav comes next by name but cannot be loaded, so the step ends on c.wav.
    e.loadNextIrInFolder();
    EXPECT_EQ (processor->getCustomIrPath(), pathOf ("c.wav"));
    e.timerCallback();
    ASSERT_TRUE (e.irErrorPopup.isVisible());
    // A single skipped file is named in one line, without the count that stands above a list of
    // several.
    EXPECT_EQ (e.irErrorPopup.messageLabel.getText(), "Skipped b.wav: Unable to load external IR");
}

TEST_F (CabinetFixture, SteppingPassesOverFilesThatDoNotLoadAndNamesEveryOne)
{
    // a.wav and e.wav load; b.wav is text, c.wav silent, d.wav sixteen seconds long.
    addTextWav (folder, "b.wav");
    addSilentWav (folder, "c.wav");
    addWav (folder, "d.wav", 16000, 1000.0);
    addWav (folder, "e.wav");
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("a.wav")));
    auto& e = openEditor();

    // From a.wav the step passes b, c and d and lands on e.wav; from there the ring closes to
    // a.wav with nothing passed over, so no message is due. Going back meets the bad files in the
    // opposite order, and the message lists them in the order they were met.
    const struct
    {
        void (EditorBase::*step)();
        const char* loaded;
        const char* message;
    } steps[] = {
        { &EditorBase::loadNextIrInFolder,
          "e.wav",
          "Skipped 3 files:\nb.wav: Unable to load external IR\nc.wav: File is silent\n"
          "d.wav: File too long (15 seconds at most)" },
        { &EditorBase::loadNextIrInFolder, "a.wav", "" },
        { &EditorBase::loadPreviousIrInFolder, "e.wav", "" },
        { &EditorBase::loadPreviousIrInFolder,
          "a.wav",
          "Skipped 3 files:\nd.wav: File too long (15 seconds at most)\nc.wav: File is silent\n"
          "b.wav: Unable to load external IR" },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.loaded);
        (e.*s.step)();
        EXPECT_EQ (processor->getCustomIrPath(), pathOf (s.loaded));
        EXPECT_TRUE (e.cabIrDropDownMenu.loadIrButton.getToggleState());
        e.timerCallback();
        // Checked both ways: a step that passed over nothing must leave the popup hidden.
        EXPECT_EQ (e.irErrorPopup.isVisible(), juce::String (s.message).isNotEmpty());
        if (e.irErrorPopup.isVisible())
        {
            EXPECT_EQ (e.irErrorPopup.messageLabel.getText(), s.message);
        }
        // An open popup would make the next step look as if it had a message of its own.
        e.closeAllPopups();
    }

    // The message box on the face, for a person to look at: every line inside the box, above its
    // button, the lines no taller than a single message's.
    e.loadNextIrInFolder();
    e.timerCallback();
    ASSERT_TRUE (e.irErrorPopup.isVisible());
    const auto& box = e.irErrorPopup;
    const auto label = box.messageLabel.getBounds();
    EXPECT_TRUE (box.getLocalBounds().contains (label));
    EXPECT_TRUE (e.getLocalBounds().contains (box.getBounds()));
    EXPECT_LT (label.getBottom(), box.okButton.getY());
    const auto lines = juce::StringArray::fromLines (box.messageLabel.getText()).size();
    // The heading and one line for each of the three files.
    EXPECT_EQ (lines, 4);
    // All lines at the font's height must fit the label; the extra pixel allows for rounding.
    EXPECT_LE ((float)lines * box.messageLabel.getFont().getHeight(), (float)label.getHeight() + 1.0f);
    EXPECT_LE (box.messageLabel.getFont().getHeight(), 0.12f * (float)box.getHeight() + 0.5f);
    // No line wraps: each fits the label's width at its font.
    const auto textWidth = (float)(label.getWidth() - box.messageLabel.getBorderSize().getLeftAndRight());
    for (const auto& line : juce::StringArray::fromLines (box.messageLabel.getText()))
        EXPECT_LE (box.messageLabel.getFont().getStringWidthFloat (line), textWidth) << line;
    EXPECT_TRUE (saveArtefact (e.createComponentSnapshot (e.getLocalBounds()), "cabinet_skipped_files_message.png"));
}

namespace
{
    using CabinetPermissionDeathTest = CabinetFixture;
} // namespace

// A good response the user may not read (another user's, or one unpacked as root) is called that
// and named, not an unsupported file, and what plays stays. Root reads every file, so the choice is
// made as another user, in a process of its own.
TEST_F (CabinetPermissionDeathTest, AFileTheUserMayNotReadIsSaidSoAndNamed)
{
    // The child process starts the test program afresh and runs this test up to the statement
    // below, instead of forking a process that may have threads. The lines before that statement
    // therefore run in the child too.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    if (!canBecomeUnprivilegedUser())
        GTEST_SKIP() << "this sandbox lets no process leave root";
    const auto locked = writeUnreadableWavFile ("locked.wav");
    // Loaded while the process may still read everything, so there is a playing response that the
    // refusal has to leave alone.
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("a.wav")));

    // Failed expectations in the child would not reach this process, so it reports by exit code: 3
    // when it could not change the user, 1 when the popups or the kept file are wrong, 0 when all
    // is right. The message goes to the error stream, where the pattern looks for it. std::_Exit
    // ends the child at once, without destructors or the waiting for timers at the end of a run.
    EXPECT_EXIT (
        {
            if (!becomeUnprivilegedUser())
                std::_Exit (3);
            auto& e = openEditor();
            e.onCustomIrFileChosen (locked);
            e.showExternalIrErrors();
            std::cerr << e.irErrorPopup.messageLabel.getText() << std::endl;
            const auto kept = processor->getCustomIrPath() == pathOf ("a.wav") && processor->cabIrValue.load() == 2;
            std::_Exit (e.irErrorPopup.isVisible() && !e.unsupportedFileTypePopup.isVisible() && kept ? 0 : 1);
        },
        ::testing::ExitedWithCode (0),
        "No permission to read the file: locked\\.wav");

    // Runs in the parent, which has kept its rights, and removes the whole folder around the
    // locked file.
    locked.getParentDirectory().deleteRecursively();
}
