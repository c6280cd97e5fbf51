#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace hv
{
    /** Saves the application's properties file in place of the framework, whose own save only
        answers whether it worked. The file keeps the framework's format (a "PROPERTIES" document with
        one "VALUE" per key, a value that is XML kept as a child element), so the framework reads it
        back as before.

        A change is written after a pause, as the framework would; save() writes at once. A failure
        writes a line with the system's reason every time and goes to SettingsSaveReporter, which
        tells the user once a run. The last unsaved change is written on destruction, after which the
        file has nothing left for its own destructor to save (that save could only fail again, and
        silently).

        Open the file with millisecondsBeforeSaving below 0, so the framework never saves it itself.
        Message thread. */
    class PropertiesFileSaver : private juce::ChangeListener, private juce::Timer
    {
    public:
        /** The framework's own pause before it saves a change. */
        static constexpr int defaultDelayMs = 3000;

        explicit PropertiesFileSaver (juce::PropertiesFile& file, int delayMs = defaultDelayMs);
        ~PropertiesFileSaver() override;

        /** Writes the file now, changed or not. */
        juce::Result save();
        /** Writes the file when it holds changes that are not on disk yet. */
        juce::Result saveIfNeeded();

        /** The document the framework's own save writes for these properties. */
        static std::unique_ptr<juce::XmlElement> createDocument (juce::PropertiesFile& file);

    private:
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void timerCallback() override;

        juce::PropertiesFile& file;
        const int delayMs;

        JUCE_DECLARE_NON_COPYABLE (PropertiesFileSaver)
    };
} // namespace hv
