#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace hv
{
    /** Tells the user, once a run, that settings cannot be kept. The first failed save of the
        settings file or of the application's state file becomes a message naming the folder and the
        system's reason; an editor that can show messages offers to show it (setMessageShower), and
        gets it at once, or as soon as it offers when the failure came first. Whoever reports also
        writes its own log line, every time.

        Report from any thread; the message is shown on the message thread, never from inside
        report() itself, so a failing save in the middle of building an editor reaches a finished one. */
    class SettingsSaveReporter
    {
    public:
        /** A save of this file failed for this reason (the system's text). */
        static void report (const juce::File& file, const juce::String& reason);

        using ShowMessage = std::function<void (const juce::String& message)>;

        /** Replaces the shower; the owner pointer only identifies it for removeMessageShower. */
        static void setMessageShower (void* owner, ShowMessage show);
        /** Removes the shower if it is still the owner's. */
        static void removeMessageShower (void* owner);

        /** What the user reads for a failed save of this file. */
        static juce::String messageFor (const juce::File& file, const juce::String& reason);

        /** Forgets the run's message, shown or not, and the shower. */
        static void resetForTests();
    };
} // namespace hv
