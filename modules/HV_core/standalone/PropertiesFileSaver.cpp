#include "PropertiesFileSaver.h"

#include "platform/AtomicFileWriter.h"
#include "settings/SettingsSaveReporter.h"

namespace hv
{
    PropertiesFileSaver::PropertiesFileSaver (juce::PropertiesFile& fileToSave, int delay)
        : file (fileToSave)
        , delayMs (delay)
    {
        file.addChangeListener (this);
    }

    PropertiesFileSaver::~PropertiesFileSaver()
    {
        stopTimer();
        file.removeChangeListener (this);
        saveIfNeeded();
        file.setNeedsToBeSaved (false);
    }

    std::unique_ptr<juce::XmlElement> PropertiesFileSaver::createDocument (juce::PropertiesFile& properties)
    {
        // As PropertiesFile::saveAsXml writes it.
        auto doc = std::make_unique<juce::XmlElement> ("PROPERTIES");
        const juce::ScopedLock sl (properties.getLock());
        const auto& values = properties.getAllProperties();

        for (int i = 0; i < values.size(); ++i)
        {
            auto* e = doc->createNewChildElement ("VALUE");
            e->setAttribute ("name", values.getAllKeys()[i]);

            if (auto child = storedElement (values.getAllValues()[i]))
                e->addChildElement (child.release());
            else
                e->setAttribute ("val", values.getAllValues()[i]);
        }

        return doc;
    }

    namespace
    {
        /** The parser builds nothing from a text whose first character after white space is not '<',
            and reads no further. */
        bool startsAsMarkup (const juce::String& value)
        {
            return *value.getCharPointer().findEndOfWhitespace() == '<';
        }
    } // namespace

    std::unique_ptr<juce::XmlElement> PropertiesFileSaver::storedElement (const juce::String& value)
    {
        if (!startsAsMarkup (value))
            return {};

        // Checked quietly first: a refused value is no error here, only text. Below the file's root
        // and its VALUE element, so that the file written passes the same check at the next start.
        const auto check = ExternalXmlReader::check (value);
        if (check.verdict != ExternalXmlReader::Verdict::accepted || check.depth > maximumValueNesting)
            return {};

        // The parse checks again: a linear pass over a value that is small wherever it is XML.
        return ExternalXmlReader::parse (value, "A stored value");
    }

    bool PropertiesFileSaver::isRefusedMarkup (const juce::String& value, const juce::String& source)
    {
        return startsAsMarkup (value) && !ExternalXmlReader::accepts (value, source);
    }

    bool PropertiesFileSaver::holdsRefusedValue (const juce::String& fileText, const juce::String& source)
    {
        // The file's text has passed the check already: its own parse is safe.
        const auto doc = ExternalXmlReader::parse (fileText, source);
        if (doc == nullptr || !doc->hasTagName ("PROPERTIES"))
            return false; // the framework takes no value from it

        const auto inSentence = source.substring (0, 1).toLowerCase() + source.substring (1);

        // As PropertiesFile::loadAsXml takes each value.
        for (auto* e : doc->getChildWithTagNameIterator ("VALUE"))
        {
            const auto name = e->getStringAttribute ("name");
            if (name.isEmpty())
                continue;

            const auto value =
                e->getFirstChildElement() != nullptr
                    ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                    : e->getStringAttribute ("val");

            if (isRefusedMarkup (value, "The value \"" + name + "\" of " + inSentence))
                return true;
        }

        return false;
    }

    juce::Result PropertiesFileSaver::save()
    {
        stopTimer();

        const auto target = file.getFile();
        const auto result = AtomicFileWriter::writeText (target, createDocument (file)->toString());

        if (result.wasOk())
        {
            file.setNeedsToBeSaved (false);
            return result;
        }

        juce::Logger::writeToLog (
            "Standalone: could not save " + target.getFullPathName() + " (" + result.getErrorMessage()
            + "); the next start will not have this run's window position, audio set-up and sound");
        SettingsSaveReporter::report (target, result.getErrorMessage());
        return result;
    }

    juce::Result PropertiesFileSaver::saveIfNeeded()
    {
        return file.needsToBeSaved() ? save() : juce::Result::ok();
    }

    void PropertiesFileSaver::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        startTimer (delayMs);
    }

    void PropertiesFileSaver::timerCallback()
    {
        saveIfNeeded();
    }
} // namespace hv
