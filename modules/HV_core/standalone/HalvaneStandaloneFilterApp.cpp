#include "HalvaneStandaloneFilterApp.h"

#include "platform/WindowManagerAtoms.h"
#include "processor/ExternalXmlReader.h"
#include "settings/ProductPaths.h"

#include <atomic>
#include <csignal>

namespace juce
{
    namespace
    {
        std::atomic<bool> quitSignalled { false };
        static_assert (std::atomic<bool>::is_always_lock_free);

        // Runs inside a signal handler: only the lock-free store.
        extern "C" void onQuitSignal (int)
        {
            quitSignalled.store (true);
        }

        void installQuitSignalHandlers()
        {
            struct sigaction action
            {
            };
            action.sa_handler = onQuitSignal;
            sigemptyset (&action.sa_mask);
            action.sa_flags = SA_RESTART;

            sigaction (SIGTERM, &action, nullptr);
            sigaction (SIGINT, &action, nullptr);

            // The terminal it was started from closed; unless started with nohup, which asked for it to
            // be ignored. SIGQUIT keeps its core dump: the state stored a few seconds after each change
            // and a take cut short come back at the next start.
            struct sigaction hangUp
            {
            };
            if (sigaction (SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
                sigaction (SIGHUP, &action, nullptr);
        }

        /** Why no window can be shown, or empty when the display opened. */
        String displayProblem()
        {
            // Xlib's rule; the framework would try ":0.0" instead.
            const auto name = SystemStats::getEnvironmentVariable ("DISPLAY", {});
            if (name.isEmpty())
                return "cannot open a display: DISPLAY is not set";

            // The framework opens the display when the desktop is first asked for; when that fails it
            // has no screens, and the first window would crash.
            if (Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
                return "cannot open display '" + name + "'";

            return {};
        }
    } // namespace

    HalvaneStandaloneFilterApp::HalvaneStandaloneFilterApp()
    {
        // Before the framework opens the display: on one where no window manager has run yet, its
        // windows would otherwise go without their description for one that starts later.
        hv::WindowManagerAtoms::create();
        PluginHostType::jucePlugInClientCurrentWrapperType = AudioProcessor::wrapperType_Standalone;
        appProperties.setStorageParameters (propertiesOptions());
    }

    HalvaneStandaloneFilterApp::~HalvaneStandaloneFilterApp() = default;

    PropertiesFile::Options HalvaneStandaloneFilterApp::propertiesOptions()
    {
        PropertiesFile::Options options;
        options.applicationName = "Tonedial - Vesper Vovi";
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        // An absolute folder: on Linux the framework would otherwise put a relative one under ~/.
        options.folderName = hv::ProductPaths::getSettingsFolder().getFullPathName();
        // Saved by a PropertiesFileSaver, which can say why a save failed. The framework's own save
        // (at its destruction, should anything be left unsaved) re-parses every value unchecked.
        options.millisecondsBeforeSaving = -1;
        options.doNotSave = true;
        return options;
    }

    const String HalvaneStandaloneFilterApp::getApplicationName()
    {
        return "Tonedial - Vesper Vovi";
    }

    const String HalvaneStandaloneFilterApp::getApplicationVersion()
    {
        return "1.0.327";
    }

    bool HalvaneStandaloneFilterApp::moreThanOneInstanceAllowed()
    {
        // The framework's own lock is machine-wide (in /var/tmp), and its hand-over to the running
        // copy does nothing here: initialise keeps one copy per user instead.
        return true;
    }

    HalvaneStandaloneFilterWindow* HalvaneStandaloneFilterApp::createWindow()
    {
        return new HalvaneStandaloneFilterWindow (
            getApplicationName(),
            LookAndFeel::getDefaultLookAndFeel().findColour (ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(),
            false,
            {},
            nullptr,
            {},
            false);
    }

    void HalvaneStandaloneFilterApp::initialise (const String&)
    {
        if (const auto problem = displayProblem(); problem.isNotEmpty())
        {
            Logger::writeToLog (getApplicationName() + ": " + problem);
            setApplicationReturnValue (1);
            quit();
            return;
        }

        if (!takeSingleInstance())
        {
            quit();
            return;
        }

        // After the framework's own handler (its SIGINT quit would skip storing the state).
        installQuitSignalHandlers();
        signalWatcher.startTimer (100);

        setAsideUnsafePropertiesFile (propertiesOptions().getDefaultFile());
        propertiesSaver = std::make_unique<hv::PropertiesFileSaver> (*appProperties.getUserSettings());
        mainWindow.reset (createWindow());

        // The framework's own title bar: it carries the Options button, and its close and minimise
        // buttons work with no window manager drawing decorations.
        mainWindow->setUsingNativeTitleBar (false);
        mainWindow->setVisible (true);

        // Else the first save comes at quit, too late to tell anyone: writing back what was just read
        // finds out now, while the editor can show why.
        propertiesSaver->save();
    }

    bool HalvaneStandaloneFilterApp::takeSingleInstance()
    {
        singleInstance = std::make_unique<hv::SingleInstance> (hv::ProductPaths::getSettingsFolder(),
                                                               hv::ProductPaths::getRuntimeFolder());
        const auto& problem = singleInstance->getProblem();

        switch (singleInstance->getRole())
        {
            case hv::SingleInstance::Role::alreadyRunning:
            {
                const auto answered = singleInstance->askRunningCopyToComeForward (3000);
                Logger::writeToLog (getApplicationName() + " is already running");
                if (!answered)
                    Logger::writeToLog ("Standalone: the running copy could not be asked to come forward: "
                                        + singleInstance->getProblem());
                singleInstance = nullptr;
                return false;
            }

            case hv::SingleInstance::Role::unguarded:
                Logger::writeToLog ("Standalone: starting without the one-copy lock: " + problem);
                break;

            case hv::SingleInstance::Role::first:
                if (problem.isNotEmpty())
                    Logger::writeToLog ("Standalone: one-copy lock " + singleInstance->getLockFile().getFullPathName()
                                        + " (" + problem + ")");
                singleInstance->onAnotherStart = [this] { anotherInstanceStarted ({}); };
                break;
        }

        return true;
    }

    void HalvaneStandaloneFilterApp::setAsideUnsafePropertiesFile (const File& file)
    {
        // The framework parses the file unchecked when the window first asks for it, and re-parses
        // each value it holds wherever it saves it or a value is asked for as XML.
        const auto source = "The application's stored settings " + file.getFullPathName();
        String text;
        if (hv::ExternalXmlReader::isSafeToParse (file, source, maxPropertiesFileBytes, &text)
            && !hv::PropertiesFileSaver::holdsRefusedValue (text, source))
            return;

        const auto aside = file.getSiblingFile (file.getFileName() + ".bad");
        aside.deleteFile();

        if (file.moveFileTo (aside))
            Logger::writeToLog ("Standalone: moved the refused settings to " + aside.getFullPathName());
        else if (file.deleteFile())
            Logger::writeToLog ("Standalone: could not keep the refused settings; they were removed");
    }

    void HalvaneStandaloneFilterApp::shutdown()
    {
        signalWatcher.stopTimer();
        mainWindow = nullptr;
        // Its last save, reported like any other.
        propertiesSaver = nullptr;
        // Last: a copy started now finds the settings saved.
        singleInstance = nullptr;
    }

    void HalvaneStandaloneFilterApp::anotherInstanceStarted (const String&)
    {
        if (mainWindow == nullptr)
            return;

        Logger::writeToLog ("Standalone: another start asked for the window; it comes to the front");

        // Mapping a minimised window restores it; the window manager raises and activates it.
        if (mainWindow->isMinimised())
            mainWindow->setMinimised (false);
        mainWindow->toFront (true);
    }

    void HalvaneStandaloneFilterApp::systemRequestedQuit()
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            Timer::callAfterDelay (100,
                                   []
                                   {
                                       if (auto* app = JUCEApplicationBase::getInstance())
                                           app->systemRequestedQuit();
                                   });
        }
        else
        {
            quit();
        }
    }

    void HalvaneStandaloneFilterApp::SignalWatcher::timerCallback()
    {
        if (!quitSignalled.exchange (false))
            return;

        if (auto* app = JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }
} // namespace juce

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new juce::HalvaneStandaloneFilterApp();
}
