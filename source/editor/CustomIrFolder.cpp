/*
 * Lists the .wav files that lie beside a chosen impulse response and turns menu ids and next or
 * previous steps into full paths. A call to update fills folderPath and files, and the menu, index
 * and path methods work from those two alone, so they have nothing to offer before the first
 * successful update. A menu id is firstFileItemId plus the position in the sorted list, so ids
 * hold only until the list is read again.
 */
#include "CustomIrFolder.h"

#include "processor/OutsideText.h"
#include "settings/ProductPaths.h"

#include <algorithm>
#include <filesystem>
#include <vector>

bool CustomIrFolder::isUsableFile (const juce::String& path)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return false;

    // The overload with an error code reports a missing or unreadable path as false instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file (path.toStdString(), error);
}

juce::String CustomIrFolder::fileNameOf (const juce::String& path)
{
    if (juce::File::isAbsolutePath (path))
        return juce::File (path).getFileName();

    // Handles paths that are not absolute on this system, such as "C:\irs\hall.wav" where paths
    // start with a slash, which gives "hall.wav". Without any separator the index is -1 and the
    // whole text is returned.
    const auto slash = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    return path.substring (slash + 1);
}

juce::StringArray CustomIrFolder::listWavFiles (const juce::File& folder)
{
    std::vector<juce::String> names;

    std::error_code error;
    // Opening and advancing both report through the error code. An unreadable folder gives an
    // empty list, and a failure midway keeps the names found so far.
    for (std::filesystem::directory_iterator it (folder.getFullPathName().toStdString(), error), end;
         !error && it != end;
         it.increment (error))
    {
        std::error_code typeError;
        if (!std::filesystem::is_regular_file (it->path(), typeError))
            continue;

        // A name that is not UTF-8 could be neither shown nor opened again by its text.
        const auto fileName = it->path().filename();
        const auto& bytes = fileName.native();
        const auto name =
            hv::OutsideText::fromUtf8 (bytes.data(), bytes.size(), "A file name in the impulse response folder");

        if (name.has_value() && name->endsWithIgnoreCase (".wav"))
            names.push_back (*name);
    }

    // Directory order means nothing: sort as a person reads the names.
    std::sort (names.begin(),
               names.end(),
               [] (const juce::String& a, const juce::String& b)
               {
                   // Natural order puts "2.wav" before "10.wav". Names that differ only in case
                   // tie here, and the plain comparison then settles their order.
                   const auto natural = a.compareNatural (b, false);
                   return natural != 0 ? natural < 0 : a.compare (b) < 0;
               });

    juce::StringArray result;
    for (const auto& name : names)
        result.add (name);
    return result;
}

juce::File CustomIrFolder::chooserStart (const juce::String& customPath)
{
    if (isUsableFile (customPath))
        return juce::File (customPath);

    // If the file is gone, its folder is still the best place to start, provided it exists.
    if (juce::File::isAbsolutePath (customPath))
        if (const auto folder = juce::File (customPath).getParentDirectory(); folder.isDirectory())
            return folder;

    return hv::ProductPaths::getDocumentsFolder();
}

void CustomIrFolder::update (const juce::String& customPath)
{
    if (customPath.isEmpty())
        return;

    // The flag follows the latest path that is not empty, while folderPath and files keep the last
    // good folder when the file is missing.
    exists = isUsableFile (customPath);
    if (!exists)
        return;

    const auto folder = juce::File (customPath).getParentDirectory();
    folderPath = folder.getFullPathName();
    files = listWavFiles (folder);
}

juce::String CustomIrFolder::getSubMenuTitle() const
{
    return folderPath.fromLastOccurrenceOf ("/", false, false);
}

int CustomIrFolder::indexOf (const juce::String& fileName) const
{
    // The false makes the search case-sensitive, so names differing only in case stay distinct
    // entries.
    return files.indexOf (fileName, false);
}

int CustomIrFolder::itemIdFor (const juce::String& fileName) const
{
    const auto index = indexOf (fileName);
    return index < 0 ? -1 : firstFileItemId + index;
}

juce::String CustomIrFolder::pathForItemId (int itemId) const
{
    // Inverse of itemIdFor; ids outside the list give an empty path.
    const auto index = itemId - firstFileItemId;
    if (index < 0 || index >= files.size())
        return {};
    return folderPath + "/" + files[index];
}

juce::String CustomIrFolder::itemText (int index, const juce::String& currentName) const
{
    const auto& name = files[index];
    return name == currentName ? name + "*" : name;
}

void CustomIrFolder::fillSubMenu (juce::PopupMenu& menu, const juce::String& currentName) const
{
    menu.clear();
    for (int i = 0; i < files.size(); ++i)
        menu.addItem (firstFileItemId + i, itemText (i, currentName), true, false);
}

int CustomIrFolder::stepIndex (int currentIndex, int numFiles, int step) noexcept
{
    // Also guards the remainders below against division by zero. With three files, next from 2
    // gives 3 % 3 = 0 and previous from 0 gives 2 % 3 = 2.
    if (numFiles <= 0)
        return -1;
    // Integer remainder: from an absent name (-1) next gives 0 and previous n - 2.
    return step > 0 ? (currentIndex + 1) % numFiles : (numFiles + currentIndex - 1) % numFiles;
}

juce::String CustomIrFolder::steppedPath (const juce::String& currentName, int step) const
{
    const auto index = stepIndex (indexOf (currentName), files.size(), step);
    if (index < 0)
        return {};
    return folderPath + "/" + files[index];
}
