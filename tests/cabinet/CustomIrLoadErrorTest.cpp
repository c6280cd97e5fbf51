// Why a custom impulse response was refused, and what the user is told.
#include "editor/CustomIrLoadError.h"

#include <gtest/gtest.h>

using Reason = CustomIrLoadError::Reason;

TEST (CustomIrLoadError, OneMessageForTheFirstFlagByRank)
{
    const struct
    {
        bool load, read, silent, tooLong, noPermission;
        const char* message;
    } cases[] = {
        { false, false, false, false, false, "" },
        { true, false, false, false, false, "Unable to load external IR: broken.wav" },
        { false, true, false, false, false, "Couldn't read file" },
        { false, false, true, false, false, "File is silent" },
        { false, false, false, true, false, "File too long (15 seconds at most)" },
        { false, false, false, false, true, "No permission to read the file: broken.wav" },
        { true, true, true, true, false, "Unable to load external IR: broken.wav" },
        { true, true, true, true, true, "No permission to read the file: broken.wav" },
        { false, true, true, true, false, "Couldn't read file" },
        { false, false, true, true, false, "File is silent" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CustomIrLoadError::message (
                       CustomIrLoadError::fromFlags (c.load, c.read, c.silent, c.tooLong, c.noPermission),
                       "/home/x/IRs/broken.wav",
                       15.0),
                   juce::String (c.message))
            << c.load << c.read << c.silent << c.tooLong << c.noPermission;
}

TEST (CustomIrLoadError, SkippedFilesAreEachNamedWithTheirReason)
{
    EXPECT_EQ (CustomIrLoadError::skippedMessage ({}, 15.0), "");
    EXPECT_EQ (CustomIrLoadError::skippedMessage ({ { "/home/x/IRs/b.wav", Reason::unreadable } }, 15.0),
               "Skipped b.wav: Couldn't read file");
    EXPECT_EQ (CustomIrLoadError::skippedMessage ({ { "/home/x/IRs/b.wav", Reason::notLoaded },
                                                    { "/home/x/IRs/c.wav", Reason::silent },
                                                    { "C:\\IRs\\d.wav", Reason::tooLong },
                                                    { "/home/x/IRs/e.wav", Reason::noPermission } },
                                                  20.0),
               "Skipped 4 files:\n"
               "b.wav: Unable to load external IR\n"
               "c.wav: File is silent\n"
               "d.wav: File too long (20 seconds at most)\n"
               "e.wav: No permission to read the file");
}
