// Why a custom impulse response was refused, and what the user is told.
#include "editor/CustomIrLoadError.h"

#include <gtest/gtest.h>

using Reason = CustomIrLoadError::Reason;

TEST (CustomIrLoadError, OneMessageForTheFirstFlagByRank)
{
    const struct
    {
        bool load, read, silent, tooLong;
        const char* message;
    } cases[] = {
        { false, false, false, false, "" },
        { true, false, false, false, "Unable to load external IR: broken.wav" },
        { false, true, false, false, "Couldn't read file" },
        { false, false, true, false, "File is silent" },
        { false, false, false, true, "File too long (15 seconds at most)" },
        { true, true, true, true, "Unable to load external IR: broken.wav" },
        { false, true, true, true, "Couldn't read file" },
        { false, false, true, true, "File is silent" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CustomIrLoadError::message (CustomIrLoadError::fromFlags (c.load, c.read, c.silent, c.tooLong),
                                               "/home/x/IRs/broken.wav",
                                               15.0),
                   juce::String (c.message))
            << c.load << c.read << c.silent << c.tooLong;
}

TEST (CustomIrLoadError, SkippedFilesAreEachNamedWithTheirReason)
{
    EXPECT_EQ (CustomIrLoadError::skippedMessage ({}, 15.0), "");
    EXPECT_EQ (CustomIrLoadError::skippedMessage ({ { "/home/x/IRs/b.wav", Reason::unreadable } }, 15.0),
               "Skipped b.wav: Couldn't read file");
    EXPECT_EQ (CustomIrLoadError::skippedMessage ({ { "/home/x/IRs/b.wav", Reason::notLoaded },
                                                    { "/home/x/IRs/c.wav", Reason::silent },
                                                    { "C:\\IRs\\d.wav", Reason::tooLong } },
                                                  20.0),
               "Skipped 3 files:\n"
               "b.wav: Unable to load external IR\n"
               "c.wav: File is silent\n"
               "d.wav: File too long (20 seconds at most)");
}
