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

            if (auto child = juce::parseXML (values.getAllValues()[i]))
                e->addChildElement (child.release());
            else
                e->setAttribute ("val", values.getAllValues()[i]);
        }

        return doc;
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
