#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The folder of the custom impulse response as the cabinet list shows it: the WAV files lying
    next to the current file, the list's item identifiers and stepping to the next or previous file.

    Knows nothing of the editor or the processor; the editor keeps one and feeds it the stored
    custom path. Message thread only.
*/
class CustomIrFolder
{
public:
    /** Item identifiers of the cabinet list. Folder files follow from firstFileItemId on. */
    static constexpr int panelItemId = 1;
    static constexpr int customRowItemId = 2;
    static constexpr int noCabItemId = 3;
    static constexpr int firstFileItemId = 4;

    //==============================================================================
    /** True for an absolute path naming a regular file (links followed). Paths saved on another
        system ("C:\IRs\a.wav") and FIFOs or devices, which would hang a reader, are not usable. */
    static bool isUsableFile (const juce::String& path);

    /** The last component of a path, after its last '/' (or '\' for a path that is not absolute,
        such as one saved on Windows); the whole text when it has no separator. */
    static juce::String fileNameOf (const juce::String& path);

    /** The names of the folder's regular files (links followed, not recursive) whose extension is
        ".wav" in any case, sorted naturally without regard to case, case deciding ties. */
    static juce::StringArray listWavFiles (const juce::File& folder);

    /** Where the file dialog opens: the stored custom file when it is usable, else its folder when
        that exists, else the user's documents folder. */
    static juce::File chooserStart (const juce::String& customPath);

    /** Reads the stored custom path: an empty path changes nothing. Otherwise the current name
        becomes the path's file name and exists whether it is usable; when it is, the folder
        becomes its parent and the file list is read again, else the folder and list stay. */
    void update (const juce::String& customPath);

    //==============================================================================
    /** The folder's full path; "Custom IR" until a usable file was seen. */
    const juce::String& getFolderPath() const noexcept { return folderPath; }
    const juce::StringArray& getFiles() const noexcept { return files; }
    /** Whether the stored custom path named a usable file at the last update. */
    bool currentFileExists() const noexcept { return exists; }

    /** The folder's own name, the part of the folder path after its last '/'. */
    juce::String getSubMenuTitle() const;

    /** The index of a file name in the list (exact, first match); -1 when absent. */
    int indexOf (const juce::String& fileName) const;

    /** The list identifier of a file name: firstFileItemId + its index; -1 when absent. */
    int itemIdFor (const juce::String& fileName) const;

    /** The full path of the file with that list identifier; empty when none has it. */
    juce::String pathForItemId (int itemId) const;

    /** The row text of file i: its name, with "*" appended when it is the current file. */
    juce::String itemText (int index, const juce::String& currentName) const;

    /** Replaces the menu's items by one per file, identifiers from firstFileItemId on. */
    void fillSubMenu (juce::PopupMenu& menu, const juce::String& currentName) const;

    /** The index after (step 1) or before (step -1) the current name's index, wrapping round; a name
        that is absent counts as index -1. -1 for an empty list. */
    static int stepIndex (int currentIndex, int numFiles, int step) noexcept;

    /** The full path of the file after (step 1) or before (step -1) the current name; empty when the
        folder holds no file. */
    juce::String steppedPath (const juce::String& currentName, int step) const;

private:
    juce::String folderPath { "Custom IR" };
    juce::StringArray files;
    bool exists = false;
};
