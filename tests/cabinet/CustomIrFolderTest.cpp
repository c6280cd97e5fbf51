// The custom impulse response's folder: which files the cabinet list offers, in which order, with
// which identifiers, and where next and previous lead.
#include "editor/CustomIrFolder.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** A fresh folder in the scratch area, emptied first. */
    juce::File freshFolder (const juce::String& name)
    {
        auto folder = testing_support::scratchFile (name);
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    juce::File addWav (const juce::File& folder, const juce::String& name)
    {
        return testing_support::writeWavFile (folder.getChildFile (name), 1, 64, 48000.0);
    }

    juce::StringArray names (std::initializer_list<const char*> list)
    {
        juce::StringArray result;
        for (const auto* n : list)
            result.add (n);
        return result;
    }

    juce::StringArray menuTexts (const juce::PopupMenu& menu, juce::Array<int>* ids = nullptr)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            texts.add (item.text);
            if (ids != nullptr)
                ids->add (item.itemID);
            EXPECT_TRUE (item.isEnabled);
            EXPECT_FALSE (item.isTicked);
        }
        return texts;
    }
} // namespace

TEST (CustomIrFolder, ListsRegularWavFilesOfAnyCaseInNaturalOrder)
{
    const auto folder = freshFolder ("listing");
    for (const auto* name : { "d.WaV", "c.wav", "b.wav", "B.WAV", "a.wav" })
        addWav (folder, name);
    folder.getChildFile ("notes.txt").replaceWithText ("not a response");
    folder.getChildFile ("e.wav").createDirectory();
    addWav (folder.getChildFile ("e.wav"), "inner.wav");
    ASSERT_EQ (::mkfifo (folder.getChildFile ("f.wav").getFullPathName().toRawUTF8(), 0600), 0);

    // A FIFO would hang whoever opens it; the folder named like a file and the nested file are not
    // offered either.
    EXPECT_EQ (CustomIrFolder::listWavFiles (folder), names ({ "a.wav", "B.WAV", "b.wav", "c.wav", "d.WaV" }));
}

TEST (CustomIrFolder, NamesThatAreNotUtf8AreLeftOutWithOneLine)
{
    const auto folder = freshFolder ("foreign names");
    const juce::String japanese (juce::CharPointer_UTF8 ("\xe3\x82\xae\xe3\x82\xbf\xe3\x83\xbc.wav"));
    addWav (folder, japanese);
    addWav (folder, "plain.wav");

    // Names another system wrote in its own code page: a Latin-1 'e' with its accent, and one cut
    // inside a character.
    for (const auto* name : { "caf\xe9.wav", "x\xe3\x82.wav" })
        std::ofstream (folder.getFullPathName().toStdString() + "/" + name) << "RIFF";

    testing_support::ScopedLogCapture log;
    EXPECT_EQ (CustomIrFolder::listWavFiles (folder), juce::StringArray (japanese, "plain.wav"));
    EXPECT_EQ (log.count ("Error: A file name in the impulse response folder was refused: its text is not valid UTF-8"),
               2);
}

TEST (CustomIrFolder, NaturalOrderCountsNumbersAndFollowsLinks)
{
    const auto folder = freshFolder ("natural");
    const auto elsewhere = freshFolder ("elsewhere");
    for (const auto* name : { "IR 10.wav", "ir 2.wav", "IR 1.wav" })
        addWav (folder, name);
    const auto target = addWav (elsewhere, "real.wav");
    ASSERT_TRUE (target.createSymbolicLink (folder.getChildFile ("linked.wav"), true));
    ASSERT_TRUE (folder.getChildFile ("gone.wav").createSymbolicLink (folder.getChildFile ("dangling.wav"), true));

    EXPECT_EQ (CustomIrFolder::listWavFiles (folder), names ({ "IR 1.wav", "ir 2.wav", "IR 10.wav", "linked.wav" }));
}

TEST (CustomIrFolder, MissingFolderListsNothing)
{
    EXPECT_TRUE (CustomIrFolder::listWavFiles (testing_support::scratchFile ("no such folder")).isEmpty());
}

TEST (CustomIrFolder, UsableFilesAreAbsolutePathsToRegularFiles)
{
    const auto folder = freshFolder ("usable");
    const auto wav = addWav (folder, "a.wav");
    const auto fifo = folder.getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const struct
    {
        juce::String path;
        bool usable;
    } cases[] = {
        { wav.getFullPathName(), true },
        { "", false },
        { "a.wav", false },
        { "C:\\IRs\\a.wav", false },
        { folder.getFullPathName(), false },
        { fifo.getFullPathName(), false },
        { folder.getChildFile ("missing.wav").getFullPathName(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CustomIrFolder::isUsableFile (c.path), c.usable) << c.path;
}

TEST (CustomIrFolder, DialogOpensAtTheStoredFileOrTheNearestPlaceThatExists)
{
    const auto folder = freshFolder ("start");
    const auto wav = addWav (folder, "a.wav");
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    const struct
    {
        juce::String stored;
        juce::File start;
    } cases[] = {
        { wav.getFullPathName(), wav },
        { folder.getChildFile ("gone.wav").getFullPathName(), folder },
        { folder.getChildFile ("gone/a.wav").getFullPathName(), documents },
        { "", documents },
        { "C:\\IRs\\a.wav", documents },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CustomIrFolder::chooserStart (c.stored), c.start) << c.stored;
}

TEST (CustomIrFolder, FileNamesOfForeignAndLocalPaths)
{
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {
        { "/home/x/IRs/a b.wav", "a b.wav" },
        { "C:\\IRs\\a.wav", "a.wav" },
        { "IRs/c.wav", "c.wav" },
        { "plain.wav", "plain.wav" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CustomIrFolder::fileNameOf (c.path), juce::String (c.name)) << c.path;
}

TEST (CustomIrFolder, UpdateListsTheFolderOfAUsableFileOnly)
{
    const auto folder = freshFolder ("IRs");
    const auto b = addWav (folder, "b.wav");
    addWav (folder, "a.wav");

    CustomIrFolder irFolder;
    EXPECT_EQ (irFolder.getFolderPath(), "Custom IR");

    irFolder.update ({});
    EXPECT_FALSE (irFolder.currentFileExists());
    EXPECT_TRUE (irFolder.getFiles().isEmpty());

    irFolder.update (b.getFullPathName());
    EXPECT_TRUE (irFolder.currentFileExists());
    EXPECT_EQ (irFolder.getFolderPath(), folder.getFullPathName());
    EXPECT_EQ (irFolder.getSubMenuTitle(), "IRs");
    EXPECT_EQ (irFolder.getFiles(), names ({ "a.wav", "b.wav" }));

    // A file that went, or a path from another system, keeps the last listing.
    for (const auto& gone : { folder.getChildFile ("gone.wav").getFullPathName(), juce::String ("C:\\IRs\\a.wav") })
    {
        irFolder.update (gone);
        EXPECT_FALSE (irFolder.currentFileExists()) << gone;
        EXPECT_EQ (irFolder.getFolderPath(), folder.getFullPathName());
        EXPECT_EQ (irFolder.getFiles(), names ({ "a.wav", "b.wav" }));
    }

    // An empty path changes nothing at all.
    irFolder.update (b.getFullPathName());
    addWav (folder, "c.wav");
    irFolder.update ({});
    EXPECT_TRUE (irFolder.currentFileExists());
    EXPECT_EQ (irFolder.getFiles(), names ({ "a.wav", "b.wav" }));
}

TEST (CustomIrFolder, SubMenuRowsIdentifiersAndCurrentMark)
{
    const auto folder = freshFolder ("Cabinets");
    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
        addWav (folder, name);

    CustomIrFolder irFolder;
    irFolder.update (folder.getChildFile ("b.wav").getFullPathName());
    EXPECT_EQ (irFolder.getSubMenuTitle(), "Cabinets");

    juce::PopupMenu menu;
    menu.addItem (99, "left over");
    irFolder.fillSubMenu (menu, "b.wav");
    juce::Array<int> ids;
    EXPECT_EQ (menuTexts (menu, &ids), names ({ "a.wav", "b.wav*", "c.wav" }));
    EXPECT_EQ (ids, juce::Array<int> ({ 4, 5, 6 }));

    const struct
    {
        const char* name;
        int id;
    } idCases[] = { { "a.wav", 4 }, { "c.wav", 6 }, { "C.wav", -1 }, { "d.wav", -1 }, { "", -1 } };
    for (const auto& c : idCases)
        EXPECT_EQ (irFolder.itemIdFor (c.name), c.id) << c.name;

    EXPECT_EQ (irFolder.pathForItemId (6), folder.getChildFile ("c.wav").getFullPathName());
    for (const auto id : { 3, 7, -1 })
        EXPECT_TRUE (irFolder.pathForItemId (id).isEmpty()) << id;

    // Without a listing no identifier is known.
    EXPECT_EQ (CustomIrFolder().itemIdFor ("a.wav"), -1);
}

TEST (CustomIrFolder, NextAndPreviousWrapRoundTheFolder)
{
    const auto folder = freshFolder ("stepping");
    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
        addWav (folder, name);
    CustomIrFolder irFolder;
    irFolder.update (folder.getChildFile ("a.wav").getFullPathName());

    const struct
    {
        const char* current;
        const char* next;
        const char* previous;
    } cases[] = {
        { "b.wav", "c.wav", "a.wav" },
        { "c.wav", "a.wav", "b.wav" },
        { "a.wav", "b.wav", "c.wav" },
        { "missing.wav", "a.wav", "b.wav" }, // entry 0 and entry n - 2
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (irFolder.steppedPath (c.current, 1), folder.getChildFile (c.next).getFullPathName()) << c.current;
        EXPECT_EQ (irFolder.steppedPath (c.current, -1), folder.getChildFile (c.previous).getFullPathName())
            << c.current;
    }

    EXPECT_TRUE (CustomIrFolder().steppedPath ("a.wav", 1).isEmpty());
    EXPECT_TRUE (CustomIrFolder().steppedPath ("a.wav", -1).isEmpty());
}

TEST (CustomIrFolder, StepIndexFromAnAbsentNameWithFewFiles)
{
    const struct
    {
        int current, count, next, previous;
    } cases[] = {
        { -1, 1, 0, 0 }, { 0, 1, 0, 0 }, { -1, 2, 0, 0 }, { 1, 2, 0, 0 }, { -1, 0, -1, -1 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (CustomIrFolder::stepIndex (c.current, c.count, 1), c.next) << c.current << " of " << c.count;
        EXPECT_EQ (CustomIrFolder::stepIndex (c.current, c.count, -1), c.previous) << c.current << " of " << c.count;
    }
}
