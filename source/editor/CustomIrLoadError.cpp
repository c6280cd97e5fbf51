/*
 * Ranks the raised error flags into one reason and turns reasons into the text the user reads.
 * Both message builders draw their wording from reasonText, so a change there reaches the single
 * message and the skipped-files list alike.
 */
#include "CustomIrLoadError.h"

#include "CustomIrFolder.h"

CustomIrLoadError::Reason
CustomIrLoadError::fromFlags (bool loadFailed, bool readFailed, bool silent, bool tooLong, bool noPermission) noexcept
{
    // The order of these tests is the ranking: with noPermission and loadFailed both raised the
    // answer is noPermission, so moving a test changes what the user is told.
    if (noPermission)
        return Reason::noPermission;
    if (loadFailed)
        return Reason::notLoaded;
    if (readFailed)
        return Reason::unreadable;
    if (silent)
        return Reason::silent;
    if (tooLong)
        return Reason::tooLong;
    return Reason::none;
}

juce::String CustomIrLoadError::reasonText (Reason reason, double longestSeconds)
{
    switch (reason)
    {
        case Reason::noPermission:
            return "No permission to read the file";
        case Reason::notLoaded:
            return "Unable to load external IR";
        case Reason::unreadable:
            return "Couldn't read file";
        case Reason::silent:
            return "File is silent";
        case Reason::tooLong:
            // The limit is rounded to whole seconds: 9.6 reads "10 seconds at most".
            return "File too long (" + juce::String (juce::roundToInt (longestSeconds)) + " seconds at most)";
        case Reason::none:
            break;
    }
    return {};
}

juce::String CustomIrLoadError::message (Reason reason, const juce::String& failedPath, double longestSeconds)
{
    const auto text = reasonText (reason, longestSeconds);
    // With "/irs/a.wav", notLoaded gives "Unable to load external IR: a.wav", while silent gives
    // just "File is silent".
    const auto named = reason == Reason::notLoaded || reason == Reason::noPermission;
    return named ? text + ": " + CustomIrFolder::fileNameOf (failedPath) : text;
}

juce::String CustomIrLoadError::notFoundMessage (const juce::String& path)
{
    return "File not found: " + path;
}

juce::String CustomIrLoadError::skippedMessage (const std::vector<Skipped>& skipped, double longestSeconds)
{
    const auto line = [longestSeconds] (const Skipped& s)
    { return CustomIrFolder::fileNameOf (s.path) + ": " + reasonText (s.reason, longestSeconds); };

    if (skipped.empty())
        return {};
    if (skipped.size() == 1)
        return "Skipped " + line (skipped.front());

    // Two skipped files give three lines, the heading included.
    juce::StringArray lines { "Skipped " + juce::String ((int)skipped.size()) + " files:" };
    for (const auto& s : skipped)
        lines.add (line (s));
    return lines.joinIntoString ("\n");
}
