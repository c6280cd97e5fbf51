#pragma once

#include "processor/ExternalXmlReader.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace hv
{
    /** Saves the application's properties file in place of the framework, whose own save only
        answers whether it worked, and which re-parses every value unchecked to see whether it is
        XML: a value nested a few ten thousand levels deep crashes it. The file keeps the framework's
        format (a "PROPERTIES" document with one "VALUE" per key, a value that is XML kept as a child
        element), so the framework reads it back as before; a value is taken for XML only through
        ExternalXmlReader (see storedElement).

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

        /** The document the framework's own save writes for these properties, except that a value
            is kept as XML only where storedElement finds it: the framework re-parses every value
            unchecked, with a recursion per nesting level. */
        static std::unique_ptr<juce::XmlElement> createDocument (juce::PropertiesFile& file);

        /** The deepest value written as XML: in the file it lies below the root and a VALUE element,
            and the whole file is checked at start. */
        static constexpr int maximumValueNesting = ExternalXmlReader::maximumNesting - 2;

        /** The element a stored value is written as: one that starts as markup, passes
            ExternalXmlReader's check, nests no deeper than maximumValueNesting and parses. Null for
            any other value, which is written as text (the "val" attribute), as the framework writes
            a value that is no XML. */
        static std::unique_ptr<juce::XmlElement> storedElement (const juce::String& value);

        /** Whether a stored value is one that a parser would take for markup and
            ExternalXmlReader's check refuses; such a value gets the check's line, naming source. Any
            other value is either kept as XML or never parsed. */
        static bool isRefusedMarkup (const juce::String& value, const juce::String& source);

        /** Whether the text of a properties file holds a value that isRefusedMarkup refuses, each
            value taken as the framework loads it (a VALUE's first child written on one line, else its
            "val" attribute). source names the file, as it begins a line ("The application's stored
            settings ..."). */
        static bool holdsRefusedValue (const juce::String& fileText, const juce::String& source);

    private:
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void timerCallback() override;

        juce::PropertiesFile& file;
        const int delayMs;

        JUCE_DECLARE_NON_COPYABLE (PropertiesFileSaver)
    };
} // namespace hv
