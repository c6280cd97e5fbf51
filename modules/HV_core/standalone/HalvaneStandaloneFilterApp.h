#pragma once

#include "HalvaneStandaloneFilterWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
    /** The standalone application: one instance, the properties file in the product's settings
        folder, the main window, and a quit that stores the processor state first. SIGTERM and SIGINT
        ask for that same quit. Without a display it says so and ends before any window is made. */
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

        /** The storage options of the application's properties file. */
        static PropertiesFile::Options propertiesOptions();

        /** Moves a properties file the framework's parser would not survive to a ".bad" file beside
            it, so that the application starts afresh and the user's file is kept. */
        static void setAsideUnsafePropertiesFile (const File& file);

    protected:
        ApplicationProperties appProperties;
        std::unique_ptr<HalvaneStandaloneFilterWindow> mainWindow;

    private:
        /** Polls the flag the signal handler raises, on the message thread. */
        struct SignalWatcher : Timer
        {
            void timerCallback() override;
        };

        SignalWatcher signalWatcher;
    };
} // namespace juce
