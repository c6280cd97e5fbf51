// The two rows of the recording section: the format row's info hint and the recordings folder row
// with its default folder, the stored value it starts from and the folder chooser behind its button.
#include "identifiers/CoreIdentifiers.h"
#include "settings/HVFormatToggleSettingsComponent.h"
#include "settings/HVLocationSelectorComponent.h"
#include "settings/HVSettingsComponent.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"
#include "theme/HVColors.h"
#include "theme/HVComponentNames.h"
#include "theme/HVFonts.h"

#include "DrawnText.h"
#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <optional>

using namespace hv;
using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;

namespace
{
    /** Each test starts with no settings manager, no settings folder and no recordings folder. */
    class RecordingRowsTest : public ::testing::Test
    {
    protected:
        // Cleaning before the test removes what a broken-off run left, and cleaning after it
        // leaves nothing for the tests that follow.
        void SetUp() override { clean(); }
        void TearDown() override { clean(); }

        static void clean()
        {
            SettingsManager::resetForTests();
            ProductPaths::getSettingsFolder().deleteRecursively();
            // The parent is the "Halvane Digital" folder in the documents, removed with all it
            // holds, so the fresh-home test can start by asserting that it is not there.
            ProductPaths::getDefaultRecordingsFolder().getParentDirectory().deleteRecursively();
            scratch().deleteRecursively();
        }

        /** A folder of this test process for folders the user "chooses". */
        static juce::File scratch() { return testing_support::scratchFile ("recording-rows"); }

        // The block stays empty when the file cannot be loaded, so comparing before and after also
        // notices a file that appears or vanishes.
        static juce::MemoryBlock settingsBytes()
        {
            juce::MemoryBlock block;
            ProductPaths::getSettingsFile().loadFileAsData (block);
            return block;
        }

        // Asks the manager, which can hold a value that never reached the file. A test that means
        // the file calls resetForTests first, so that a new manager has to read it.
        static juce::String storedFolder() { return SettingsManager::getInstance()->getString (ids::recFolderDir); }

        /** Writes the settings file with these attributes and starts the manager on it. */
        static void writeSettings (const juce::String& attributes, bool unreadable = false)
        {
            // The manager must go before the file is replaced, or getInstance would still answer
            // from the one that knew the old settings.
            SettingsManager::resetForTests();
            const auto file = ProductPaths::getSettingsFile();
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            // The attributes are pasted in unescaped, so callers must pass text that is valid
            // inside an XML tag.
            ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TonedialVesperVovi "
                                               + attributes + "/>\r\n"));
            // Injected after the file is written and before a test first asks for the manager, so
            // the fault meets the reading of a file that does exist.
            SettingsManager::injectFaultsForTests ({ unreadable, false });
        }

        static juce::String defaultPath() { return ProductPaths::getDefaultRecordingsFolder().getFullPathName(); }
    };

    /** Stands in for the folder dialog: remembers where it was asked to start and keeps the answer
        until the test gives it. */
    struct ChooserStandIn
    {
        void attachTo (HVLocationSelectorComponent& row)
        {
            row.launchChooser = [this] (juce::File start, HVLocationSelectorComponent::ChooserDone done)
            {
                ++launches;
                startFolder = start;
                pending = std::move (done);
            };
        }

        // Plays the user closing the dialog: a folder is a choice, an empty optional is a cancel.
        // The assertion also catches a second answer to the same launch.
        void answer (std::optional<juce::File> result)
        {
            ASSERT_TRUE (pending != nullptr);
            // The callback is taken out and pending cleared before the call, so a new launch made
            // from inside it would not be overwritten. The explicit nullptr is needed because a
            // moved-from std::function has no defined content.
            auto done = std::move (pending);
            pending = nullptr;
            done (result);
        }

        // clickBrowse compares this count from before and after a click to know that its own click
        // arrived.
        int launches = 0;
        juce::File startFolder;
        HVLocationSelectorComponent::ChooserDone pending;
    };

    // triggerClick only posts a message, so the chooser is not yet launched when it returns.
    // Messages are pumped until the count has risen by one; without the wait, answer would find no
    // pending callback.
    void clickBrowse (HVLocationSelectorComponent& row, const ChooserStandIn& chooser)
    {
        const auto before = chooser.launches;
        row.browseButton.triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return chooser.launches == before + 1; }));
    }

    // Component positions are whole pixels, and floatLocalBounds holds the exact place within
    // them. A component at (100, 20) with local bounds starting at (0.25, 0.5) is reported at
    // (100.25, 20.5). It is a template because floatLocalBounds does not belong to
    // juce::Component.
    template <typename Placed>
    juce::Rectangle<float> exactBoundsIn (const juce::Component& parent, const Placed& c)
    {
        return c.floatLocalBounds + parent.getLocalPoint (&c, juce::Point<int>()).toFloat();
    }
} // namespace

TEST_F (RecordingRowsTest, FreshHomeCreatesStoresAndShowsTheDefaultFolder)
{
    // Without this the test could pass on a folder left from earlier instead of one made by the
    // row.
    ASSERT_FALSE (ProductPaths::getDefaultRecordingsFolder().getParentDirectory().exists());

    // Constructing the row is the whole action: creating the folder, storing its path and showing
    // it must all have happened by the next line.
    HVLocationSelectorComponent row ("Save to:");

    const auto folder = ProductPaths::getDefaultRecordingsFolder();
    EXPECT_EQ (row.defaultFolder, folder);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getFileName(), "_Riff ideas");
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "Halvane Digital");
    // Compared with the framework's own idea of the documents folder, so the check does not lean
    // on ProductPaths alone.
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    EXPECT_EQ (storedFolder(), folder.getFullPathName());
    EXPECT_EQ (row.pathLabel.getText(), folder.getFullPathName());

    // What the file says, read back by a fresh manager.
    SettingsManager::resetForTests();
    // Asked before the reset, the same question could be answered from memory; here it proves that
    // the path was written.
    EXPECT_EQ (storedFolder(), folder.getFullPathName());

    EXPECT_EQ (row.getTitle(), "Save to:");
    EXPECT_EQ (row.label.getText(), "Save to:");
    EXPECT_TRUE (row.getFirstOptionText().isEmpty());
    EXPECT_EQ (row.pathLabel.getName(), "directory:_label");
    EXPECT_TRUE (row.browseButton.isVisible());
    EXPECT_TRUE (row.pathLabel.isVisible());

    // The button has to take its name, description and help text from the shared table, so a
    // change there needs no change here.
    const auto& names = HVComponentNames::getInstance()->recordingFolder;
    EXPECT_EQ (row.browseButton.getName(), names.name);
    EXPECT_EQ (row.browseButton.getDescription(), names.description);
    EXPECT_EQ (row.browseButton.getHelpText(), names.helpText);
}

TEST_F (RecordingRowsTest, StartsFromTheStoredFolder)
{
    // Only an absolute path is taken over. Every other stored value gives way to the default, and
    // a path that was there but cannot be used also costs one log line.
    const struct
    {
        const char* name;
        juce::String attributes;
        // Makes the injected fault hide a file that is actually fine, so keepsStored can then
        // demand that its bytes survive.
        bool unreadable;
        bool keepsStored;   // else the default is stored
        juce::String shown; // empty: the default folder's path
        // Counts only the row's own complaint about a path that is not absolute, not what the
        // manager logs.
        int logLines;
    } cases[] = {
        { "no attribute", "rec-ogg-format=\"1\"", false, false, {}, 0 },
        { "empty attribute", "rec-folder-dir=\"\"", false, false, {}, 0 },
        // Shown exactly as stored, also when the folder is gone (the recorder reports that).
        { "absolute, missing", "rec-folder-dir=\"/nowhere/My Takes\"", false, true, "/nowhere/My Takes", 0 },
        // Saved on another system, or by hand: not a place here.
        { "relative", "rec-folder-dir=\"Takes/mine\"", false, false, {}, 1 },
        { "other system's path", "rec-folder-dir=\"C:\\Users\\me\\Takes\"", false, false, {}, 1 },
        // Nothing read: the default folder is shown and held for the run, the file stays as it was.
        { "unreadable file", "rec-folder-dir=\"/nowhere/My Takes\"", true, true, {}, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clean();
        writeSettings (c.attributes, c.unreadable);
        // Taken before the row exists, because its constructor is what might write to the file.
        const auto before = settingsBytes();

        testing_support::ScopedLogCapture log;
        HVLocationSelectorComponent row ("Save to:");
        // The manager reports an unreadable file itself; the row reports only a path it cannot use.
        int rowLines = 0;
        // Other lines are passed over on purpose: in the unreadable case the manager logs
        // something too, and that must not count against the row.
        for (const auto& line : log.lines())
            rowLines += line.contains ("not an absolute path") ? 1 : 0;
        EXPECT_EQ (rowLines, c.logLines) << log.lines().joinIntoString ("\n");

        // Holds in every case, even when another folder is shown, so the default is there to fall
        // back on.
        EXPECT_TRUE (ProductPaths::getDefaultRecordingsFolder().isDirectory());
        EXPECT_EQ (row.pathLabel.getText(), c.shown.isNotEmpty() ? c.shown : defaultPath());
        if (c.keepsStored)
        {
            // Compared byte by byte: even rewriting the same value in another layout would count
            // as touching the user's file.
            EXPECT_EQ (settingsBytes(), before);
        }
        else
        {
            // A new manager has to find the default in the file, so showing it without storing it
            // would fail.
            SettingsManager::resetForTests();
            EXPECT_EQ (storedFolder(), defaultPath());
        }
    }
}

TEST_F (RecordingRowsTest, SettingsFileThatIsAFolderShowsTheDefaultAndKeepsTheChoiceForTheRun)
{
    const auto file = ProductPaths::getSettingsFile();
    // A folder at the file's path can be neither read nor replaced as a file, so both loading and
    // saving fail for real, without injected faults.
    ASSERT_TRUE (file.createDirectory());

    HVLocationSelectorComponent row ("Save to:");
    EXPECT_EQ (row.pathLabel.getText(), defaultPath());

    ChooserStandIn chooser;
    chooser.attachTo (row);
    clickBrowse (row, chooser);
    EXPECT_EQ (chooser.startFolder, row.defaultFolder);
    // This folder is never created: the row takes the answer as given and does not require it to
    // exist.
    const auto chosen = scratch().getChildFile ("Takes");
    chooser.answer (chosen);

    EXPECT_EQ (row.pathLabel.getText(), chosen.getFullPathName());
    // The manager is not reset here, as the choice lives only in its memory; a fresh one would
    // have nothing to read.
    EXPECT_EQ (storedFolder(), chosen.getFullPathName());

    // The recorder, the settings page opened again: the same folder while the application runs.
    HVLocationSelectorComponent reopened ("Save to:");
    EXPECT_EQ (reopened.pathLabel.getText(), chosen.getFullPathName());
    // The failed saving must not have removed the folder to make room for a file.
    EXPECT_TRUE (file.isDirectory());
}

TEST_F (RecordingRowsTest, ChooserStartsInTheStoredFolderAndStoresTheChoiceAsChosen)
{
    // What the stored path points to when the button is pressed. It decides where the chooser may
    // start, as only an existing folder will do.
    enum class Stored
    {
        defaultFolder,
        otherFolder,
        missingFolder,
        plainFile
    };

    // The chooser starts in the stored folder if that can be read and is a folder, otherwise in
    // the default one. Where it starts has no bearing on whether the answer is stored.
    const struct
    {
        const char* name;
        Stored stored;
        bool unreadable;
        // Where this is false the chooser is expected to start in the row's default folder.
        bool startsInStored;
        std::optional<juce::String> chosen; // a folder inside the scratch folder; nothing: cancelled
    } cases[] = {
        { "stored folder", Stored::otherFolder, false, true, "Mixed Case/takes" },
        { "default folder", Stored::defaultFolder, false, true, "lower" },
        { "stored folder is gone", Stored::missingFolder, false, false, "Somewhere Else" },
        { "stored path is a file", Stored::plainFile, false, false, "Somewhere Else" },
        { "cancelled", Stored::otherFolder, false, true, std::nullopt },
        { "unreadable settings", Stored::otherFolder, true, false, "Mixed Case" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clean();

        // Used for three of the four kinds: made as a folder, left missing, or written as a plain
        // file. The path is the same, so only what lies there differs.
        const auto other = scratch().getChildFile ("My Takes");
        auto storedPath = defaultPath();
        if (c.stored == Stored::otherFolder)
        {
            ASSERT_TRUE (other.createDirectory());
            storedPath = other.getFullPathName();
        }
        // Nothing is created: clean has already removed the scratch folder, so the path leads
        // nowhere.
        if (c.stored == Stored::missingFolder)
            storedPath = other.getFullPathName();
        if (c.stored == Stored::plainFile)
        {
            ASSERT_TRUE (scratch().createDirectory());
            ASSERT_TRUE (other.replaceWithText ("not a folder"));
            storedPath = other.getFullPathName();
        }
        // Has to come before the row is built, since the row takes its stored folder when
        // constructed.
        writeSettings ("rec-folder-dir=\"" + storedPath + "\"", c.unreadable);

        HVLocationSelectorComponent row ("Save to:");
        ChooserStandIn chooser;
        chooser.attachTo (row);
        // Both the text and the bytes are recorded after construction, so whatever the constructor
        // stored is not mistaken for an effect of the chooser.
        const auto shownBefore = row.pathLabel.getText();
        const auto bytesBefore = settingsBytes();

        clickBrowse (row, chooser);
        // In the unreadable case the other folder does exist, but its path was never read, so the
        // default is still the right start.
        EXPECT_EQ (chooser.startFolder, c.startsInStored ? juce::File (storedPath) : row.defaultFolder);

        const auto chosen =
            c.chosen.has_value() ? std::optional<juce::File> (scratch().getChildFile (*c.chosen)) : std::nullopt;
        chooser.answer (chosen);

        // Cancelling must leave the label and the file alone, and there is no path to compare
        // below.
        if (!chosen.has_value())
        {
            EXPECT_EQ (row.pathLabel.getText(), shownBefore);
            EXPECT_EQ (settingsBytes(), bytesBefore);
            continue;
        }

        // Shown and stored with the case it has: capitals would name another folder here.
        const auto path = chosen->getFullPathName();
        EXPECT_EQ (row.pathLabel.getText(), path);
        // The choice must come from the file, not from the old manager. The fault is injected
        // again after the reset so that the unreadable case stays unreadable.
        SettingsManager::resetForTests();
        SettingsManager::injectFaultsForTests ({ c.unreadable, false });
        if (c.unreadable)
        {
            // The new choice must not be written over settings that could not be read, since that
            // would lose everything else in them.
            EXPECT_EQ (settingsBytes(), bytesBefore);
        }
        else
        {
            EXPECT_EQ (storedFolder(), path);
        }
    }
}

namespace
{
    // Searches depth first, beginning with the root itself, and returns the first match or null.
    // Tests use it to reach parts of the framework's dialog that have no accessor of their own.
    template <typename ComponentType>
    ComponentType* findDescendant (juce::Component& root)
    {
        if (auto* found = dynamic_cast<ComponentType*> (&root))
            return found;

        for (auto* child : root.getChildren())
            if (auto* found = findDescendant<ComponentType> (*child))
                return found;

        return nullptr;
    }

    // Finds a button by its exact caption, because the dialog's buttons are not otherwise
    // reachable. A caption that differs at all gives null, which the callers assert against.
    juce::TextButton* findButton (juce::Component& root, const juce::String& text)
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (&root);
            button != nullptr && button->getButtonText() == text)
            return button;

        for (auto* child : root.getChildren())
            if (auto* found = findButton (*child, text))
                return found;

        return nullptr;
    }

    /** The part of a component that can be seen: its bounds clipped by each of its parents. */
    juce::Rectangle<int> visibleArea (juce::Component& c)
    {
        // The area is carried upwards one parent at a time and cut at each. A dialog of 600 x 400
        // inside a strip 45 high comes out as 600 x 45, although its own size still says 400.
        // Without a parent the full bounds are returned.
        auto area = c.getLocalBounds();
        // Remembers whose coordinates area is in, as getLocalArea needs the source of each
        // conversion.
        auto* from = &c;

        for (auto* parent = c.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        {
            area = parent->getLocalArea (from, area).getIntersection (parent->getLocalBounds());
            from = parent;
        }

        return area;
    }

    /** The framework's own folder chooser once it is up, else null. */
    juce::FileChooserDialogBox* openChooserDialog()
    {
        juce::FileChooserDialogBox* dialog = nullptr;
        // The dialog opens after the click has been delivered, so it has to be waited for. The
        // result can be dropped: if the wait runs out, dialog is still null and the caller's
        // assertion reports it.
        pumpMessagesUntil (
            [&]
            {
                // The cast turns both no modal component and one of another type into null, so the
                // wait goes on in either case.
                dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
                return dialog != nullptr;
            });
        return dialog;
    }
} // namespace

TEST_F (RecordingRowsTest, FrameworksOwnChooserIsAFullSizeWindowWhoseChoiceIsShownAndStored)
{
    testing_support::ignoreXErrors();

    // The row as the settings page lays it out: a strip 45 pixels high.
    HVSettingsComponent settings (true, false);
    settings.setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 300.0f });
    auto* row = dynamic_cast<HVLocationSelectorComponent*> (settings.getRecordingSection()->findRow ("Save to:"));
    ASSERT_NE (row, nullptr);
    // Keeps the size checks below meaningful: a dialog placed inside a row this low could never
    // show 300 pixels of height.
    ASSERT_LT (row->getHeight(), 60);
    // A dialog of the desktop's own would be out of the test's reach; the framework's is made of
    // components that can be searched and clicked.
    row->useNativeChooser = false;

    const auto target = scratch().getChildFile ("Chosen Takes");
    ASSERT_TRUE (target.createDirectory());

    // Cancelling comes first, while the default folder is still stored; the second pass then
    // changes what is stored for good.
    for (const auto choose : { false, true })
    {
        SCOPED_TRACE (choose ? "chosen" : "cancelled");
        const auto shownBefore = row->pathLabel.getText();
        const auto storedBefore = storedFolder();

        row->browseButton.triggerClick();
        auto* dialog = openChooserDialog();
        ASSERT_NE (dialog, nullptr);

        // A window of its own at the framework's size, not a child squeezed into the row.
        EXPECT_EQ (dialog->getParentComponent(), nullptr);
        EXPECT_TRUE (dialog->isOnDesktop());
        EXPECT_TRUE (dialog->isVisible());
        // Clipped size and not getHeight, which would look right even if a parent hid most of the
        // dialog.
        EXPECT_GE (visibleArea (*dialog).getWidth(), 400);
        EXPECT_GE (visibleArea (*dialog).getHeight(), 300);
        EXPECT_EQ (dialog->getName(), "Choose a directory");

        auto* browser = findDescendant<juce::FileBrowserComponent> (*dialog);
        ASSERT_NE (browser, nullptr);
        // The second pass sees the same root as the first, which also shows that cancelling left
        // the stored folder alone.
        EXPECT_EQ (browser->getRoot(), juce::File (storedBefore));
        EXPECT_GE (browser->getHeight(), 200);

        if (!choose)
        {
            auto* cancel = findButton (*dialog, "Cancel");
            ASSERT_NE (cancel, nullptr);
            cancel->triggerClick();
            ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
            // Gives a late answer time to arrive before the test claims that nothing changed.
            pumpMessages (50);
            EXPECT_EQ (row->pathLabel.getText(), shownBefore);
            EXPECT_EQ (storedFolder(), storedBefore);
            continue;
        }

        // The user steps into the folder and confirms it.
        browser->setRoot (target);
        pumpMessages (50);
        testing_support::saveArtefact (dialog->createComponentSnapshot (dialog->getLocalBounds()),
                                       "settings_recordings_folder_chooser.png");
        // The browser supplies the caption of the confirming button, so the test does not depend
        // on its wording.
        auto* confirm = findButton (*dialog, browser->getActionVerb());
        ASSERT_NE (confirm, nullptr);
        EXPECT_TRUE (confirm->isShowing());
        // The button's bounds are converted to the dialog's coordinates first; a button pushed
        // past the edge would still exist and be enabled, but the user could not reach it.
        EXPECT_TRUE (dialog->getLocalBounds().contains (dialog->getLocalArea (confirm, confirm->getLocalBounds())));
        ASSERT_TRUE (confirm->isEnabled());
        confirm->triggerClick();
        // The answer comes back through messages after the click, so the label is polled instead
        // of being read once.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return row->pathLabel.getText() == target.getFullPathName(); }));
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

        // Stored in the settings file: a fresh manager reads it back.
        SettingsManager::resetForTests();
        EXPECT_EQ (storedFolder(), target.getFullPathName());

        const auto page = settings.createComponentSnapshot (settings.getLocalBounds());
        testing_support::saveArtefact (page, "settings_recordings_folder_chosen.png");
        // Drawn whole on the row (beside the button's caption, on the same baseline).
        const auto lines = testing_support::drawnTextLines (*row);
        EXPECT_TRUE (lines.joinIntoString (" | ").contains (testing_support::withoutSpaces (target.getFullPathName())))
            << lines.joinIntoString (" | ");
    }
}

TEST_F (RecordingRowsTest, AnAnswerAfterTheRowIsGoneIsDropped)
{
    // Declared outside the block so that it outlives the row and still holds the callback
    // afterwards.
    ChooserStandIn chooser;
    {
        HVLocationSelectorComponent row ("Save to:");
        chooser.attachTo (row);
        clickBrowse (row, chooser);
    }
    // Taken once the row is gone, so the default folder stored by its constructor is already
    // included.
    const auto bytesBefore = settingsBytes();
    // The callback now belongs to a row that no longer exists. It must notice this, touch nothing
    // of the row and store nothing.
    chooser.answer (scratch());
    EXPECT_EQ (settingsBytes(), bytesBefore);
}

TEST_F (RecordingRowsTest, PathStartsUnderTheSecondFormatOption)
{
    HVSettingsComponent settings (true, false);
    settings.setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 300.0f });

    auto& section = *settings.getRecordingSection();
    auto* format = dynamic_cast<HVFormatToggleSettingsComponent*> (section.findRow ("Format:"));
    auto* location = dynamic_cast<HVLocationSelectorComponent*> (section.findRow ("Save to:"));
    ASSERT_NE (format, nullptr);
    ASSERT_NE (location, nullptr);
    // If the format row had not been laid out, both positions could be 0 and the comparisons below
    // would pass without meaning.
    ASSERT_GT (format->secondButton.getX(), 0);

    EXPECT_FLOAT_EQ (location->optionColumnX, (float)format->secondButton.getX());
    EXPECT_EQ (location->pathLabel.getX(), format->secondButton.getX());
    EXPECT_EQ (location->getX(), format->getX());

    // Row 880 x 45 at W 1000: label and browse button in the label and first option columns.
    const auto labelColumn = section.labelColumnWidth;
    const auto browse = location->browseButton.floatLocalBounds + location->browseButton.getPosition().toFloat();
    // The gap after the label column is 1.5 % of the row's width: 0.015 * 880 = 13.2 pixels.
    EXPECT_NEAR (browse.getX(), labelColumn + 0.015f * 880.0f, 1.0e-3f);
    // The button is 42 high in a row of 45, so (45 - 42) / 2 = 1.5 is left above and below it.
    EXPECT_NEAR (browse.getY(), 1.5f, 1.0e-3f);
    EXPECT_NEAR (browse.getRight(), location->optionColumnX - 10.0f, 1.0e-3f);
    EXPECT_NEAR (browse.getHeight(), 42.0f, 1.0e-3f);

    const auto path = location->pathLabel.floatLocalBounds + location->pathLabel.getPosition().toFloat();
    // 0.85 * 0.03 * 880 = 22.44 pixels, which is both the height of the label's box and the height
    // of its font.
    const auto pathHeight = 0.85f * 0.03f * 880.0f;
    EXPECT_NEAR (path.getWidth(), 880.0f - location->optionColumnX - 10.0f, 1.0e-3f);
    EXPECT_NEAR (path.getHeight(), pathHeight, 1.0e-3f);
    // Half of the row's height of 45, so the path is centred beside the button.
    EXPECT_NEAR (path.getCentreY(), 22.5f, 1.0e-3f);
    EXPECT_FLOAT_EQ (location->pathLabel.getFont().getHeight(), pathHeight);
    EXPECT_EQ (location->pathLabel.findColour (juce::Label::textColourId), HVColors::getInstance()->grey96);

    // Without a format row above it the path starts at the row's left edge and the button has no room.
    HVSettingsSectionComponent alone ("Recording");
    alone.rows.add (std::make_unique<HVLocationSelectorComponent> ("Save to:"));
    alone.textHeight = 30.0f;
    alone.labelColumnWidth = 100.0f;
    alone.setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 200.0f });
    auto& lone = *dynamic_cast<HVLocationSelectorComponent*> (alone.rows[0]);
    // Zero stands for no format row to line up with. By the rule checked above, the button's right
    // edge would then be at 0 - 10 = -10, left of the label column's end at 100, so its width
    // comes to nothing.
    EXPECT_EQ (lone.optionColumnX, 0.0f);
    EXPECT_EQ (lone.browseButton.getWidth(), 0);
}

TEST_F (RecordingRowsTest, OggHintFollowsThePointerRightOfTheIcon)
{
    HVSettingsComponent settings (true, false);
    settings.setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 300.0f });
    // Added after the recording section: the hint still shows above it.
    settings.addShowValuePopupsSettingsOption();
    // Set again with more height so that the page is laid out with the added option in place.
    settings.setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 440.0f });

    auto* format = dynamic_cast<HVFormatToggleSettingsComponent*> (settings.getRecordingSection()->findRow ("Format:"));
    ASSERT_NE (format, nullptr);
    auto& hint = format->hintLabel;

    // The hint belongs to the page and not to its row: it is about 74 pixels high, and a parent
    // only 45 high would clip it.
    EXPECT_EQ (hint.getParentComponent(), &settings);
    EXPECT_FALSE (hint.isVisible());
    // Both start as true because getInterceptsMouseClicks overwrites them; starting with false
    // would let the test pass even if nothing were written. A hint that took the mouse could draw
    // the pointer away from the icon that shows it.
    bool forItself = true, forChildren = true;
    hint.getInterceptsMouseClicks (forItself, forChildren);
    EXPECT_FALSE (forItself);
    EXPECT_FALSE (forChildren);
    EXPECT_EQ (hint.getText(),
               "'OGG' files take less space on your drive.\nThey can be opened in most major DAWs,\n"
               "and audio players, such as VLC.");
    const auto colours = HVColors::getInstance();
    EXPECT_EQ (hint.findColour (juce::Label::backgroundColourId), colours->text);
    EXPECT_EQ (hint.findColour (juce::Label::textColourId), colours->grey13);
    EXPECT_TRUE (format->infoIcon.icon.isValid());

    // Row 45 high: a 22.5 square icon ending where the ".OGG" text's box ends.
    const auto h = 45.0f, k = 0.47f * h;
    const auto icon = format->infoIcon.floatLocalBounds + format->infoIcon.getPosition().toFloat();
    // The label's whole-pixel position and its exact local bounds are added, since the icon is
    // aligned with the exact edge and not the rounded one.
    const auto oggRight =
        (float)format->secondOptionLabel.getX() + format->secondOptionLabel.floatLocalBounds.getRight();
    EXPECT_NEAR (icon.getRight(), oggRight, 1.0e-3f);
    EXPECT_NEAR (icon.getY(), 0.25f * h, 1.0e-3f);
    EXPECT_NEAR (icon.getWidth(), 0.5f * h, 1.0e-3f);
    EXPECT_NEAR (icon.getHeight(), 0.5f * h, 1.0e-3f);

    // On the settings page, right of the icon and mostly above it.
    const auto rowOrigin = settings.getLocalPoint (format, juce::Point<int>()).toFloat();
    const auto hintArea = exactBoundsIn (settings, hint);
    EXPECT_NEAR (hintArea.getX(), rowOrigin.x + icon.getRight(), 1.0e-3f);
    // With k = 0.47 * 45 = 21.15 the hint is 3.5 * k = 74.025 high. Four fifths of that, 59.22,
    // lie above the row's middle at 22.5, so its top is 36.72 above the row.
    EXPECT_NEAR (hintArea.getY(), rowOrigin.y + 0.5f * h - 0.8f * 3.5f * k, 1.0e-3f);
    EXPECT_NEAR (hintArea.getWidth(), 18.0f * k, 1.0e-3f);
    EXPECT_NEAR (hintArea.getHeight(), 3.5f * k, 1.0e-3f);
    EXPECT_FLOAT_EQ (hint.getFont().getHeight(), 0.95f * k);
    const auto iconOnPage = settings.getLocalArea (&format->infoIcon, format->infoIcon.getLocalBounds());
    // One pixel of tolerance, because these are whole-pixel bounds that were rounded from the
    // exact ones checked above.
    EXPECT_GE (hint.getX(), iconOnPage.getRight() - 1);
    EXPECT_LT (hint.getY(), iconOnPage.getY());

    using testing_support::mouseEvent;
    const auto centre = format->infoIcon.getLocalBounds().getCentre().toFloat();
    // The second pass shows that hiding the hint does not keep it from coming back, on top again.
    for (int pass = 0; pass < 2; ++pass)
    {
        format->infoIcon.mouseEnter (mouseEvent (format->infoIcon, centre, {}, centre));
        EXPECT_TRUE (hint.isVisible());
        // Later children are drawn over earlier ones, so being last puts the hint above the option
        // added after the recording section.
        EXPECT_EQ (settings.getIndexOfChildComponent (&hint), settings.getNumChildComponents() - 1);
        format->infoIcon.mouseExit (mouseEvent (format->infoIcon, centre, {}, centre));
        EXPECT_FALSE (hint.isVisible());
    }
}

TEST (HVRecordingDirectoryPickerButton, FaceBrightensUnderThePointerAndWhenPressed)
{
    const auto colours = HVColors::getInstance();
    // The pressed state wins: the face is grey64 whether or not the pointer is over the button.
    const struct
    {
        bool highlighted, down;
        juce::Colour face;
    } cases[] = {
        { false, false, colours->grey41 },
        { true, false, colours->grey50 },
        { true, true, colours->grey64 },
        { false, true, colours->grey64 },
    };

    HVRecordingDirectoryPickerButton button;
    button.setFloatBounds ({ 0.0f, 0.0f, 160.0f, 40.0f });
    for (const auto& c : cases)
    {
        // Starts fully transparent, so a pixel the button leaves alone has alpha 0, which the
        // corner check relies on.
        juce::Image image (juce::Image::ARGB, 160, 40, true);
        {
            // The inner block ends the Graphics before pixels are read, so all drawing has reached
            // the image.
            juce::Graphics g (image);
            button.paintButton (g, c.highlighted, c.down);
        }
        // Near the left edge and halfway down: inside the rounded corners and clear of the
        // caption, so this pixel shows the plain face.
        EXPECT_EQ (image.getPixelAt (8, 20), c.face);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the corner is rounded";
        // The caption lies in the middle.
        int caption = 0;
        // Scans the 80 middle pixels of one line and counts those that are not the face's colour.
        // The exact number depends on the font, so one is enough.
        for (int x = 40; x < 120; ++x)
            caption += image.getPixelAt (x, 20) != c.face ? 1 : 0;
        EXPECT_GT (caption, 0);
    }
}
