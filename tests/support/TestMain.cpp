// Test entry point: each run gets its own empty HOME (JUCE derives every user folder from it), machine-
// wide data folders of its own (so an installed manual is never found by accident) and an initialised
// JUCE message loop, so timers, async calls and Value callbacks can be pumped.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main (int argc, char** argv)
{
    char homeTemplate[] = "/tmp/tonedial-test-home-XXXXXX";
    const char* home = ::mkdtemp (homeTemplate);
    if (home != nullptr)
    {
        ::setenv ("HOME", home, 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_DATA_HOME");
        ::unsetenv ("XDG_DOCUMENTS_DIR");
        ::setenv ("XDG_DATA_DIRS", (std::string (home) + "/system-share").c_str(), 1);
    }

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (home != nullptr)
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }
    return result;
}
