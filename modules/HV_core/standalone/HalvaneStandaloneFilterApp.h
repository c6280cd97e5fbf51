#pragma once

#include "HalvaneStandaloneFilterWindow.h"
#include "PropertiesFileSaver.h"
#include "SingleInstance.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
    /** The standalone application: one instance per user and settings folder, the properties file
        in the product's settings folder, the main window, and a quit that stores the processor state
        first. SIGTERM, SIGINT and SIGHUP ask for that same quit. Without a display it says so and ends
        before any window is made; a second start says the application runs already and brings the
        running copy's window to the front. The properties file is saved by a PropertiesFileSaver, once
        at start (so a folder that will not take it is reported while the user can still act), after
        changes and at quit. */
    class HalvaneStandaloneFilterApp : public JUCEApplication
    {
    public:
        HalvaneStandaloneFilterApp();
        ~HalvaneStandaloneFilterApp() override;

        const String getApplicationName() override;
        const String getApplicationVersion() override;
        bool moreThanOneInstanceAllowed() override;
        void initialise (const String& commandLine) override;
        void shutdown() override;
        void anotherInstanceStarted (const String& commandLine) override;
        void systemRequestedQuit() override;

        virtual HalvaneStandaloneFilterWindow* createWindow();

        /** The storage options of the application's properties file: the framework never saves it
            itself (see PropertiesFileSaver). */
        static PropertiesFile::Options propertiesOptions();

        /** The largest properties file read. The largest this program writes holds a state with a
            one-second custom response at 1 MHz: 4 MB of samples, base-64 encoded in the state and the
            state again in the file, about 7.2 MB. */
        static constexpr size_t maxPropertiesFileBytes = 16 * 1024 * 1024;
        static_assert (HalvaneStandalonePluginHolder::maxStateFileBytes / 3 * 4 + 1024 * 1024 <= maxPropertiesFileBytes,
                       "a state file loaded fits the properties file base-64 encoded, beside the other values");

        /** Moves a properties file the framework's parser would not survive, that holds a value the
            parser would not survive where the framework re-parses it (see PropertiesFileSaver), or
            that is larger than maxPropertiesFileBytes or in the framework's binary forms, to a ".bad"
            file beside it, so that the application starts afresh and the user's file is kept. */
        static void setAsideUnsafePropertiesFile (const File& file);

    protected:
        ApplicationProperties appProperties;
        std::unique_ptr<HalvaneStandaloneFilterWindow> mainWindow;
        /** Held from the start to the end of the run, after the properties are saved. */
        std::unique_ptr<hv::SingleInstance> singleInstance;
        std::unique_ptr<hv::PropertiesFileSaver> propertiesSaver;

    private:
        /** Takes the one-copy lock; false, after asking the running copy to come forward, when another
            copy of this user and settings folder holds it. */
        bool takeSingleInstance();

        /** Polls the flag the signal handler raises, on the message thread. */
        struct SignalWatcher : Timer
        {
            void timerCallback() override;
        };

        SignalWatcher signalWatcher;
    };
} // namespace juce
