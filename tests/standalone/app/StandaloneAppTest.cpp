// End to end: the built application, started as a user would start it, on the dummy audio device,
// under the test run's X server. Each test starts its copies one after another, every copy with a
// HOME of its own unless the test says otherwise.
#include "AppProcess.h"
#include "XWindows.h"

#include "host/ScreenCapture.h"
#include "practice/ParsedWav.h"
#include "support/PrivateJackServer.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace
{
    const juce::String appTitle = "Tonedial - Vesper Vovi";

    /** One application run: its own HOME, log and captured output. */
    struct AppRun
    {
        explicit AppRun (const juce::String& name)
            : home (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name))
        {
            home.deleteRecursively();
            home.createDirectory();
        }

        juce::File propertiesFile() const
        {
            return home.getChildFile (".config/Halvane Digital/Tonedial - Vesper Vovi/Tonedial - Vesper Vovi.settings");
        }

        void seedProperties (const juce::StringPairArray& values) const
        {
            juce::XmlElement xml ("PROPERTIES");
            for (const auto& key : values.getAllKeys())
            {
                auto* e = xml.createNewChildElement ("VALUE");
                e->setAttribute ("name", key);
                e->setAttribute ("val", values[key]);
            }
            propertiesFile().getParentDirectory().createDirectory();
            ASSERT_TRUE (xml.writeTo (propertiesFile()));
        }

        /** Starts a copy; a fileSizeLimit above 0 stands for a disk that fills up (see AppProcess). */
        std::unique_ptr<app_test::AppProcess> start (const juce::StringPairArray& extra = {},
                                                     juce::int64 fileSizeLimit = 0) const
        {
            juce::StringPairArray env;
            env.set ("HOME", home.getFullPathName());
            env.set ("TONEDIAL_DUMMY_AUDIO", "1");
            env.addArray (extra);
            return std::make_unique<app_test::AppProcess> (
                juce::File (TONEDIAL_STANDALONE_APP),
                env,
                home.getChildFile ("app-" + juce::String (++starts) + ".log"),
                fileSizeLimit);
        }

        juce::File settingsFolder() const { return propertiesFile().getParentDirectory(); }
        juce::File recordingsFolder() const { return home.getChildFile ("Documents/Halvane Digital/_Riff ideas"); }
        juce::File log (int start) const { return home.getChildFile ("app-" + juce::String (start) + ".log"); }

        /** The stored value of a key, or nothing when the file or the key is missing. */
        std::optional<juce::String> property (const juce::String& key) const
        {
            auto xml = juce::parseXML (propertiesFile());
            if (xml == nullptr)
                return {};
            for (auto* e : xml->getChildIterator())
                if (e->getStringAttribute ("name") == key)
                    return e->getStringAttribute ("val");
            return {};
        }

        juce::File home;
        mutable int starts = 0;
    };

    std::optional<app_test::TopLevelWindow> waitForAppWindow (app_test::AppProcess& app, int timeoutMs = 60000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        while (juce::Time::getMillisecondCounter() < end && app.isRunning())
        {
            const auto found = app_test::windowsTitled (appTitle);
            if (found.size() == 1 && found.front().area.getHeight() > 100)
                return found.front();
            juce::Thread::sleep (100);
        }
        return {};
    }

    /** Waits until the file holds at least the given number of bytes, the application still running;
        false when the time runs out first. */
    bool waitForFileSize (app_test::AppProcess& app, const juce::File& file, juce::int64 bytes, int timeoutMs = 30000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        while (file.getSize() < bytes && juce::Time::getMillisecondCounter() < end && app.isRunning())
            juce::Thread::sleep (100);
        return file.getSize() >= bytes;
    }

    void saveArtefact (const juce::Image& image, const juce::String& name)
    {
        const auto file = juce::File (TONEDIAL_ARTEFACT_DIR).getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);
    }

    /** Rows of the image where most pixels have the input-mute bar's colour. */
    int barRows (const juce::Image& image)
    {
        const juce::Colour bar (250, 250, 210);
        auto rows = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            auto matching = 0;
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (std::abs (p.getRed() - bar.getRed()) <= 3 && std::abs (p.getGreen() - bar.getGreen()) <= 3
                    && std::abs (p.getBlue() - bar.getBlue()) <= 3)
                    ++matching;
            }
            if (matching > image.getWidth() / 2)
                ++rows;
        }
        return rows;
    }

    /** Share of the pixels of the area that differ clearly between two captures of one size. */
    double changedShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        if (a.getBounds() != b.getBounds())
            return 1.0;
        auto changed = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                if (std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                        + std::abs (p.getBlue() - q.getBlue())
                    > 48)
                    ++changed;
            }
        return (double)changed / (double)juce::jmax (1, area.getWidth() * area.getHeight());
    }

    /** Captures the area until the picture satisfies the condition or the time runs out; the last
        capture either way. A busy machine may take a while to paint. */
    juce::Image captureWhen (juce::Rectangle<int> area,
                             const std::function<bool (const juce::Image&)>& condition,
                             int timeoutMs = 15000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        auto image = host::captureScreenArea (area);
        while (!(image.isValid() && condition (image)) && juce::Time::getMillisecondCounter() < end)
        {
            juce::Thread::sleep (200);
            image = host::captureScreenArea (area);
        }
        return image;
    }

    juce::MemoryBlock decodeState (const juce::String& text)
    {
        juce::MemoryBlock data;
        if (!data.fromBase64Encoding (text))
            return {};
        return data;
    }

    /** The XML inside a processor state: "VC2!", a 32-bit length, the text and a zero byte. */
    std::unique_ptr<juce::XmlElement> stateXml (const juce::MemoryBlock& state)
    {
        if (state.getSize() < 9 || std::memcmp (state.getData(), "VC2!", 4) != 0)
            return {};
        const auto* text = static_cast<const char*> (state.getData()) + 8;
        return juce::parseXML (juce::String::fromUTF8 (text, (int)state.getSize() - 9));
    }

    juce::MemoryBlock stateFromXml (const juce::XmlElement& xml)
    {
        const auto text = xml.toString (juce::XmlElement::TextFormat().singleLine());
        const auto utf8 = text.toRawUTF8();
        const auto length = (juce::uint32)std::strlen (utf8);

        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int)length);
        out.write (utf8, length);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::String parameterValue (const juce::XmlElement& state, const juce::String& id)
    {
        if (auto* params = state.getChildByName ("PARAMETERS"))
            for (auto* p : params->getChildIterator())
                if (p->getStringAttribute ("id") == id)
                    return p->getStringAttribute ("value");
        return {};
    }

    /** What every clean quit leaves: the window position, the device state and a real processor state. */
    void expectStoredOnQuit (const AppRun& run)
    {
        for (const auto* key : { "windowX", "windowY", "audioSetup", "shouldMuteInput", "filterState" })
            EXPECT_TRUE (run.property (key).has_value()) << key;

        const auto state = decodeState (run.property ("filterState").value_or (""));
        ASSERT_GE (state.getSize(), 4u);
        EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (state.getData()), 4), "VC2!");
        EXPECT_NE (stateXml (state), nullptr);
    }

    void writeSine (const juce::File& file, double seconds)
    {
        const auto rate = 44100.0;
        juce::AudioBuffer<float> buffer (2, (int)(seconds * rate));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (
                    ch, i, 0.3f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float)i / (float)rate));

        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    /** RMS over all channels after the first half second; -1 when the file cannot be read. */
    double rmsOf (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr || reader->lengthInSamples <= (juce::int64)reader->sampleRate)
            return -1.0;

        const auto skip = (juce::int64) (reader->sampleRate / 2);
        const auto length = (int)(reader->lengthInSamples - skip);
        juce::AudioBuffer<float> buffer ((int)reader->numChannels, length);
        reader->read (&buffer, 0, length, skip, true, true);

        double sum = 0.0;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            sum += (double)buffer.getRMSLevel (ch, 0, length) * buffer.getRMSLevel (ch, 0, length);
        return std::sqrt (sum / buffer.getNumChannels());
    }

    /** The centre of the record button's red dot, found in the lowest tenth of a capture of the
        window (the tool row), in the capture's coordinates. */
    std::optional<juce::Point<int>> findRecordDot (const juce::Image& window)
    {
        juce::int64 sumX = 0, sumY = 0, n = 0;
        for (int y = window.getHeight() * 9 / 10; y < window.getHeight(); ++y)
            for (int x = 0; x < window.getWidth(); ++x)
            {
                const auto p = window.getPixelAt (x, y);
                if (p.getRed() > 150 && p.getGreen() < 90 && p.getBlue() < 90)
                {
                    sumX += x;
                    sumY += y;
                    ++n;
                }
            }
        if (n < 4)
            return {};
        return juce::Point<int> ((int)(sumX / n), (int)(sumY / n));
    }

    /** A capture of the window once its record button is drawn at the same place in two captures in
        a row (the meters move). */
    juce::Image captureWithSteadyRecordDot (juce::Rectangle<int> area)
    {
        std::optional<juce::Point<int>> lastDot;
        return captureWhen (area,
                            [&] (const juce::Image& image)
                            {
                                const auto found = findRecordDot (image);
                                const auto steady = found.has_value() && found == lastDot;
                                lastDot = found;
                                return steady;
                            });
    }

    struct StandaloneAppTest : ::testing::Test
    {
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "needs an X display";
            // Another copy's windows would be taken for this test's.
            ASSERT_TRUE (app_test::windowsTitled (appTitle).empty()) << "the application runs already";
        }
    };

    TEST_F (StandaloneAppTest, FirstStartShowsTheMutedWindowKeepsOneInstanceOffersItsOptionsAndStoresAllOnSigterm)
    {
        AppRun run ("first-start");
        auto app = run.start();
        const auto window = waitForAppWindow (*app);
        ASSERT_TRUE (window.has_value()) << "no window titled " << appTitle;
        // Past the editor's start-up fades: the bar is there and the picture has settled.
        juce::Image previous;
        const auto firstStart =
            captureWhen (window->area,
                         [&] (const juce::Image& image)
                         {
                             const auto settled =
                                 previous.isValid() && changedShare (previous, image, image.getBounds()) < 0.001;
                             previous = image.createCopy();
                             return settled && barRows (image) >= 10;
                         });
        ASSERT_TRUE (firstStart.isValid());
        saveArtefact (firstStart, "standalone_first_start.png");
        EXPECT_GE (barRows (firstStart), 10) << "no input-mute bar";

        // A second launch hands over to the first and ends; the first keeps its one window.
        {
            auto second = run.start();
            EXPECT_EQ (second->waitForExit (30000), 0);
        }
        EXPECT_TRUE (app->isRunning());
        EXPECT_EQ (app_test::windowsTitled (appTitle).size(), 1u);

        // The Options button, where a user finds it: the left of the title bar.
        const auto before = app_test::viewableTopLevelWindows();
        const auto topLeft = window->area.getPosition();
        const auto restPoint = topLeft + juce::Point<int> (400, 13);
        const auto optionsButton = topLeft + juce::Point<int> (38, 15);
        // The pointer stays on the button, as a user's would: the menu opens where it is. A busy
        // machine can take seconds to show it; the button is clicked again only when no menu came
        // (a second click on an open menu's button would close it).
        std::optional<app_test::TopLevelWindow> menu;
        for (int attempt = 0; attempt < 3 && !menu; ++attempt)
        {
            ASSERT_TRUE (host::clickAt (optionsButton, optionsButton));
            const auto end = juce::Time::getMillisecondCounter() + 20000;
            while (!menu && juce::Time::getMillisecondCounter() < end)
            {
                juce::Thread::sleep (50);
                for (const auto& w : app_test::viewableTopLevelWindows())
                    if (std::none_of (before.begin(), before.end(), [&] (auto& b) { return b.id == w.id; }))
                        menu = w;
            }
        }
        ASSERT_TRUE (menu.has_value()) << "the Options menu did not open";
        EXPECT_GE (menu->area.getY(), window->area.getY());
        EXPECT_LT (menu->area.getY(), window->area.getY() + 100);
        EXPECT_LT (std::abs (menu->area.getX() - optionsButton.x), 100);
        juce::Thread::sleep (300);
        saveArtefact (
            host::captureScreenArea (window->area.getUnion (menu->area)
                                         .withHeight (juce::jmin (window->area.getHeight(),
                                                                  menu->area.getBottom() - window->area.getY() + 80))),
            "standalone_options_menu.png");

        // Its first item, "Audio Settings...", opens the editor's settings on the Input/Output page.
        ASSERT_TRUE (
            host::clickAt (menu->area.getPosition() + juce::Point<int> (menu->area.getWidth() / 2, 13), restPoint));
        const auto centre =
            window->area.withZeroOrigin().reduced (window->area.getWidth() / 4, window->area.getHeight() / 4);
        const auto opened = [&] (const juce::Image& image) { return changedShare (firstStart, image, centre) > 0.3; };
        captureWhen (window->area, opened);
        juce::Thread::sleep (500); // the level meter and the lists fill in
        const auto settings = host::captureScreenArea (window->area);
        saveArtefact (settings, "standalone_input_output_page.png");
        EXPECT_TRUE (opened (settings)) << "the settings window did not open";
        EXPECT_EQ (app_test::windowsTitled (appTitle).size(), 1u);

        ASSERT_TRUE (app->sendSignal (SIGTERM));
        EXPECT_EQ (app->waitForExit (30000), 0);
        expectStoredOnQuit (run);
        EXPECT_EQ (run.property ("shouldMuteInput"), juce::String ("1"));
    }

    // Ctrl+C, and the terminal it was started from closing.
    TEST_F (StandaloneAppTest, SigintAndSighupQuitCleanlyAndStoreAllAsWell)
    {
        for (const auto& [name, signal] : { std::pair { "sigint", SIGINT }, std::pair { "sighup", SIGHUP } })
        {
            SCOPED_TRACE (name);
            AppRun run (name);
            auto app = run.start();
            ASSERT_TRUE (waitForAppWindow (*app).has_value());
            juce::Thread::sleep (500);

            ASSERT_TRUE (app->sendSignal (signal));
            EXPECT_EQ (app->waitForExit (30000), 0);
            expectStoredOnQuit (run);
        }
    }

    TEST_F (StandaloneAppTest, LiveInputReachesTheOutputOnlyWhenTheMuteIsOff)
    {
        struct Case
        {
            const char* storedMute;
            bool expectSound;
        };

        for (const auto& c : { Case { "0", true }, Case { "1", false } })
        {
            SCOPED_TRACE (juce::String ("shouldMuteInput ") + c.storedMute);
            AppRun run (juce::String ("input-") + c.storedMute);
            run.seedProperties (
                [&]
                {
                    juce::StringPairArray v;
                    v.set ("shouldMuteInput", c.storedMute);
                    return v;
                }());
            const auto input = run.home.getChildFile ("sine.wav");
            const auto output = run.home.getChildFile ("output.wav");
            writeSine (input, 4.0);

            juce::StringPairArray env;
            env.set ("TONEDIAL_DUMMY_INPUT", input.getFullPathName());
            env.set ("TONEDIAL_DUMMY_OUTPUT", output.getFullPathName());
            auto app = run.start (env);
            ASSERT_TRUE (waitForAppWindow (*app).has_value());
            // The dummy device plays in real time: two and a half seconds of output on disk (stereo,
            // 24 bits), so the measure after the first half second covers two.
            EXPECT_TRUE (waitForFileSize (*app, output, 44 + (juce::int64) (2.5 * 44100) * 2 * 3))
                << "the output holds " << output.getSize() << " bytes";

            ASSERT_TRUE (app->sendSignal (SIGTERM));
            EXPECT_EQ (app->waitForExit (30000), 0);

            const auto rms = rmsOf (output);
            ASSERT_GE (rms, 0.0) << "no output recorded";
            if (c.expectSound)
                EXPECT_GT (rms, 0.01);
            else
                EXPECT_LT (rms, 0.001);
        }
    }

    TEST_F (StandaloneAppTest, StoredStateWithAChangedGainSurvivesAStartAndAQuit)
    {
        // A real state to change: what a first run stores.
        AppRun first ("state-source");
        {
            auto app = first.start();
            ASSERT_TRUE (waitForAppWindow (*app).has_value());
            ASSERT_TRUE (app->sendSignal (SIGTERM));
            ASSERT_EQ (app->waitForExit (30000), 0);
        }
        auto xml = stateXml (decodeState (first.property ("filterState").value_or ("")));
        ASSERT_NE (xml, nullptr);
        const auto defaultGain = parameterValue (*xml, "Amp-Gain");
        ASSERT_TRUE (defaultGain.isNotEmpty());

        const juce::String changedGain ("3.25");
        ASSERT_NE (defaultGain.getDoubleValue(), changedGain.getDoubleValue());
        for (auto* p : xml->getChildByName ("PARAMETERS")->getChildIterator())
            if (p->getStringAttribute ("id") == "Amp-Gain")
                p->setAttribute ("value", changedGain);

        AppRun run ("seeded-state");
        juce::StringPairArray seeded;
        seeded.set ("filterState", stateFromXml (*xml).toBase64Encoding());
        run.seedProperties (seeded);

        auto app = run.start();
        ASSERT_TRUE (waitForAppWindow (*app).has_value());
        juce::Thread::sleep (500);
        ASSERT_TRUE (app->sendSignal (SIGTERM));
        ASSERT_EQ (app->waitForExit (30000), 0);

        auto stored = stateXml (decodeState (run.property ("filterState").value_or ("")));
        ASSERT_NE (stored, nullptr);
        EXPECT_DOUBLE_EQ (parameterValue (*stored, "Amp-Gain").getDoubleValue(), changedGain.getDoubleValue());
    }

    /** How many lines of the text contain the part. */
    int linesContaining (const juce::String& text, const juce::String& part)
    {
        auto n = 0;
        for (const auto& line : juce::StringArray::fromLines (text))
            n += line.contains (part) ? 1 : 0;
        return n;
    }

    // A settings folder that is a file (root, as the tests run, writes into any folder): the
    // application says from the start that neither its state file nor "Settings.xml" can be saved,
    // keeps running, and says so again for the save at quit (and for each store of a change between).
    TEST_F (StandaloneAppTest, SettingsThatCannotBeSavedAreReportedFromTheStartAndAgainAtQuit)
    {
        AppRun run ("unsaved-settings");
        const auto folder = run.propertiesFile().getParentDirectory();
        ASSERT_TRUE (folder.getParentDirectory().createDirectory());
        ASSERT_TRUE (folder.replaceWithText ("not a folder"));

        auto app = run.start();
        const auto window = waitForAppWindow (*app);
        ASSERT_TRUE (window.has_value());

        const auto logFile = run.home.getChildFile ("app-1.log");
        const auto stateLine = "could not save " + run.propertiesFile().getFullPathName() + " (Not a directory)";
        const auto settingsLine = folder.getChildFile ("Settings.xml").getFullPathName() + " (Not a directory)";
        const auto end = juce::Time::getMillisecondCounter() + 30000u;
        while (linesContaining (logFile.loadFileAsString(), stateLine) == 0 && juce::Time::getMillisecondCounter() < end
               && app->isRunning())
            juce::Thread::sleep (100);

        // For the eye: the message box over the editor.
        juce::Thread::sleep (1000);
        saveArtefact (host::captureScreenArea (window->area), "standalone_settings_not_saved.png");
        const auto whileRunning = logFile.loadFileAsString();
        EXPECT_GE (linesContaining (whileRunning, stateLine), 1) << whileRunning;
        EXPECT_GE (linesContaining (whileRunning, settingsLine), 1) << whileRunning;
        EXPECT_TRUE (app->isRunning());

        ASSERT_TRUE (app->sendSignal (SIGTERM));
        EXPECT_EQ (app->waitForExit (30000), 0);
        const auto afterQuit = logFile.loadFileAsString();
        EXPECT_GE (linesContaining (afterQuit.substring (whileRunning.length()), stateLine), 1) << afterQuit;
        EXPECT_EQ (folder.loadFileAsString(), "not a folder");
    }

    // Quitting with a take running or waiting in the save window, by the window's close button, by
    // SIGTERM and by SIGHUP: the take is kept, complete, in the recordings folder, and the log says
    // where. A take started with a click stops with the record key as with a second click.
    TEST_F (StandaloneAppTest, QuitKeepsARunningOrWaitingTakeInTheRecordingsFolder)
    {
        struct Case
        {
            const char* name;
            bool stopFirst; // the take waits in the save window
            bool stopWithKey;
            int quitSignal; // 0: the close button
        };

        for (const auto& c : { Case { "running-close", false, false, 0 },
                               Case { "running-sigterm", false, false, SIGTERM },
                               Case { "running-sighup", false, false, SIGHUP },
                               Case { "waiting-close", true, false, 0 },
                               Case { "waiting-sigterm", true, false, SIGTERM },
                               Case { "waiting-stopped-by-key", true, true, SIGTERM } })
        {
            SCOPED_TRACE (c.name);
            AppRun run (juce::String ("quit-take-") + c.name);
            run.seedProperties (
                []
                {
                    juce::StringPairArray v;
                    v.set ("shouldMuteInput", "0");
                    return v;
                }());
            const auto input = run.home.getChildFile ("sine.wav");
            writeSine (input, 4.0);
            juce::StringPairArray env;
            env.set ("TONEDIAL_DUMMY_INPUT", input.getFullPathName());

            auto app = run.start (env);
            const auto window = waitForAppWindow (*app);
            ASSERT_TRUE (window.has_value());
            const auto before = captureWithSteadyRecordDot (window->area);
            const auto dot = findRecordDot (before);
            ASSERT_TRUE (dot.has_value()) << "no record button in the tool row";
            // The stop button takes the record button's place; the pointer rests on the title bar.
            const auto recordButton = window->area.getPosition() + *dot + juce::Point<int> (8, 0);
            const auto restPoint = window->area.getPosition() + juce::Point<int> (window->area.getWidth() / 2, 13);

            // The user who stops with the key clicked the face before (left of the switches, where it
            // shows its background), so the window has the keyboard before REC is clicked.
            if (c.stopWithKey)
            {
                const auto face = window->area.getPosition() + juce::Point<int> (60, window->area.getHeight() / 2);
                ASSERT_TRUE (host::clickAt (face, face));
                juce::Thread::sleep (500);
            }

            // A click on the record button starts a take; it grows in the product folder.
            const auto take = run.home.getChildFile (".config/Halvane Digital/Tonedial - Vesper Vovi/TmpRec.wav");
            ASSERT_TRUE (host::clickAt (recordButton, restPoint));
            const auto end = juce::Time::getMillisecondCounter() + 20000;
            while (take.getSize() < 2 * 44100 * 2 && juce::Time::getMillisecondCounter() < end)
                juce::Thread::sleep (100);
            ASSERT_GE (take.getSize(), 2 * 44100 * 2) << "no take is being recorded";

            if (c.stopFirst)
            {
                if (c.stopWithKey)
                    ASSERT_TRUE (app_test::pressKey (XK_r));
                else
                    ASSERT_TRUE (host::clickAt (recordButton, restPoint));
                const auto centre =
                    window->area.withZeroOrigin().reduced (window->area.getWidth() / 3, window->area.getHeight() / 3);
                const auto naming =
                    captureWhen (window->area,
                                 [&] (const juce::Image& image) { return changedShare (before, image, centre) > 0.3; });
                ASSERT_GT (changedShare (before, naming, centre), 0.3) << "the save window did not open";
                saveArtefact (naming, juce::String ("standalone_take_waiting_") + c.name + ".png");
            }

            if (c.quitSignal == 0)
            {
                // The close button: the right end of the framework's title bar.
                const auto closeButton = window->area.getTopRight() + juce::Point<int> (-20, 15);
                ASSERT_TRUE (host::clickAt (closeButton, closeButton + juce::Point<int> (0, 200)));
            }
            else
            {
                ASSERT_TRUE (app->sendSignal (c.quitSignal));
            }
            EXPECT_EQ (app->waitForExit (30000), 0);

            const auto folder = run.home.getChildFile ("Documents/Halvane Digital/_Riff ideas");
            const auto kept = folder.findChildFiles (juce::File::findFilesAndDirectories, false);
            ASSERT_EQ (kept.size(), 1) << folder.getFullPathName();
            const auto file = kept.getFirst();
            EXPECT_TRUE (file.getFileName().startsWith ("riff_")) << file.getFileName();
            EXPECT_TRUE (file.getFileName().endsWith ("_.wav")) << file.getFileName();

            const auto wav = take_files::parseWav (file);
            EXPECT_TRUE (wav.complete) << "the header's lengths do not match the file";
            EXPECT_EQ (wav.numChannels, 1);
            EXPECT_EQ (wav.sampleRate, 44100);
            EXPECT_GE (wav.samples.size(), (size_t)(2 * 44100));
            double sum = 0.0;
            for (auto s : wav.samples)
                sum += (double)s * s;
            EXPECT_GT (std::sqrt (sum / (double)juce::jmax<size_t> (1, wav.samples.size())), 0.01)
                << "the take holds no sound";

            const auto log = run.home.getChildFile ("app-1.log").loadFileAsString();
            EXPECT_TRUE (log.contains ("Recording kept: " + file.getFullPathName())) << log;
        }
    }

    /** Waits until the log holds the text, the application still running; false when the time runs out. */
    bool waitForLog (app_test::AppProcess& app, const juce::File& log, const juce::String& text, int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        while (!log.loadFileAsString().contains (text) && juce::Time::getMillisecondCounter() < end && app.isRunning())
            juce::Thread::sleep (100);
        return log.loadFileAsString().contains (text);
    }

    // The audio device stops while a take runs (the dummy device's fail file plays a JACK server that
    // goes away): the application says which device stopped and why, the take waits in the save window
    // with what was recorded, the device plays again once it is back, and the take is kept at quit.
    TEST_F (StandaloneAppTest, ADeviceThatStopsIsSaidItsTakeIsKeptAndItPlaysAgainWhenBack)
    {
        AppRun run ("device-stops");
        run.seedProperties (
            []
            {
                juce::StringPairArray v;
                v.set ("shouldMuteInput", "0");
                return v;
            }());
        const auto input = run.home.getChildFile ("sine.wav");
        writeSine (input, 4.0);
        const auto failFile = run.home.getChildFile ("device-out-of-order");
        juce::StringPairArray env;
        env.set ("TONEDIAL_DUMMY_INPUT", input.getFullPathName());
        env.set ("TONEDIAL_DUMMY_FAIL_FILE", failFile.getFullPathName());

        auto app = run.start (env);
        const auto logFile = run.home.getChildFile ("app-1.log");
        const auto window = waitForAppWindow (*app);
        ASSERT_TRUE (window.has_value());
        const auto before = captureWithSteadyRecordDot (window->area);
        const auto dot = findRecordDot (before);
        ASSERT_TRUE (dot.has_value()) << "no record button in the tool row";
        const auto recordButton = window->area.getPosition() + *dot + juce::Point<int> (8, 0);
        const auto restPoint = window->area.getPosition() + juce::Point<int> (window->area.getWidth() / 2, 13);

        const auto take = run.home.getChildFile (".config/Halvane Digital/Tonedial - Vesper Vovi/TmpRec.wav");
        ASSERT_TRUE (host::clickAt (recordButton, restPoint));
        ASSERT_TRUE (waitForFileSize (*app, take, 44100 * 2)) << "no take is being recorded";

        ASSERT_TRUE (failFile.create());
        const auto stopped = "Standalone: the audio device \"Dummy\" (Dummy) "
                             "stopped: it is out of order while "
                             + failFile.getFullPathName() + " exists";
        ASSERT_TRUE (waitForLog (*app, logFile, stopped)) << logFile.loadFileAsString();
        EXPECT_TRUE (waitForLog (*app, logFile, "RecordingWriter: the take ended: the audio device stopped"));

        // The save window over the face, with the message box behind it.
        const auto centre =
            window->area.withZeroOrigin().reduced (window->area.getWidth() / 3, window->area.getHeight() / 3);
        const auto naming = captureWhen (
            window->area, [&] (const juce::Image& image) { return changedShare (before, image, centre) > 0.3; });
        EXPECT_GT (changedShare (before, naming, centre), 0.3) << "the save window did not open";
        saveArtefact (naming, "standalone_device_stopped.png");
        const auto recorded = take.getSize();

        // Back: it plays again by itself; nothing reaches the ended take meanwhile.
        ASSERT_TRUE (failFile.deleteFile());
        EXPECT_TRUE (waitForLog (*app, logFile, "Standalone: the audio device \"Dummy\" (Dummy) runs again"))
            << logFile.loadFileAsString();
        EXPECT_EQ (take.getSize(), recorded);

        ASSERT_TRUE (app->sendSignal (SIGTERM));
        EXPECT_EQ (app->waitForExit (30000), 0);

        const auto folder = run.home.getChildFile ("Documents/Halvane Digital/_Riff ideas");
        const auto kept = folder.findChildFiles (juce::File::findFiles, false);
        ASSERT_EQ (kept.size(), 1) << folder.getFullPathName();
        const auto wav = take_files::parseWav (kept.getFirst());
        EXPECT_TRUE (wav.complete);
        EXPECT_GE (wav.samples.size(), (size_t)44100);
        EXPECT_EQ (kept.getFirst().getSize(), recorded) << "not the take as it ended";
        EXPECT_TRUE (logFile.loadFileAsString().contains ("Recording kept: " + kept.getFirst().getFullPathName()));
    }

    /** Whether the process has a JACK library loaded. */
    bool loadsJackLibrary (const app_test::AppProcess& app)
    {
        return juce::File ("/proc/" + juce::String ((int)app.getPid()) + "/maps")
            .loadFileAsString()
            .contains ("/libjack.so");
    }

    /** Waits until the JACK server connects the two ports; false when the time runs out. */
    bool waitForJackConnection (testing_support::PrivateJackServer& server,
                                const juce::String& port,
                                const juce::String& other,
                                int timeoutMs = 30000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        do
        {
            const auto lines = juce::StringArray::fromLines (server.runTool ({ "jack_lsp", "-c", port }).value_or (""));
            if (lines.size() >= 2 && lines[0].trim() == port && lines.contains ("   " + other))
                return true;
            juce::Thread::sleep (200);
        } while (juce::Time::getMillisecondCounter() < end);
        return false;
    }

    // The application plays through a JACK server (one of the test's own): the stored setup opens its
    // "system" device, and the application's JACK client connects to the server's ports. It finds JACK
    // through a library it loads as it starts, never one it is linked to: where none is installed (here
    // every attempt to load one fails) it starts on its other devices and quits as usual.
    TEST_F (StandaloneAppTest, PlaysThroughAJackServerAndStartsWhereNoJackLibraryIsInstalled)
    {
        if (const auto why = testing_support::PrivateJackServer::whyUnavailable(); why.isNotEmpty())
            GTEST_SKIP() << why;

        {
            testing_support::PrivateJackServer server ("app", 48000, 256);
            ASSERT_TRUE (server.start()) << "jackd did not come up as " << server.name;

            AppRun run ("jack");
            juce::XmlElement setup ("DEVICESETUP");
            setup.setAttribute ("deviceType", "JACK");
            setup.setAttribute ("audioOutputDeviceName", "system");
            setup.setAttribute ("audioInputDeviceName", "system");
            juce::StringPairArray stored;
            stored.set ("audioSetup", setup.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
            stored.set ("shouldMuteInput", "0");
            run.seedProperties (stored);

            auto app = run.start();
            const auto log = run.home.getChildFile ("app-1.log");
            ASSERT_TRUE (waitForAppWindow (*app).has_value()) << log.loadFileAsString();
            EXPECT_TRUE (waitForJackConnection (server, "Tonedial - Vesper Vovi:out_1", "system:playback_1"))
                << server.runTool ({ "jack_lsp", "-c" }).value_or ("") << log.loadFileAsString();
            EXPECT_TRUE (waitForJackConnection (server, "Tonedial - Vesper Vovi:in_1", "system:capture_1"));
            EXPECT_TRUE (loadsJackLibrary (*app));

            ASSERT_TRUE (app->sendSignal (SIGTERM));
            EXPECT_EQ (app->waitForExit (30000), 0) << log.loadFileAsString();
            // The device setup stays JACK's for the next start.
            EXPECT_TRUE (run.propertiesFile().loadFileAsString().contains ("deviceType=\"JACK\""));
        }

        AppRun run ("no-jack");
        juce::StringPairArray env;
        env.set ("LD_PRELOAD", TONEDIAL_HIDE_JACK_LIBRARY);
        auto app = run.start (env);
        const auto log = run.home.getChildFile ("app-1.log");
        ASSERT_TRUE (waitForAppWindow (*app).has_value()) << log.loadFileAsString();
        // The device types are made, and JACK looked for, before the window shows.
        EXPECT_FALSE (loadsJackLibrary (*app));
        EXPECT_TRUE (app->isRunning());
        ASSERT_TRUE (app->sendSignal (SIGTERM));
        EXPECT_EQ (app->waitForExit (30000), 0) << log.loadFileAsString();
        expectStoredOnQuit (run);
    }

    /** A display number no X server answers on: no socket and no lock file for it. */
    juce::String displayWithNoServer()
    {
        for (int n = 97; n < 400; ++n)
            if (!juce::File ("/tmp/.X11-unix/X" + juce::String (n)).exists()
                && !juce::File ("/tmp/.X" + juce::String (n) + "-lock").exists())
                return ":" + juce::String (n);
        return {};
    }

    TEST_F (StandaloneAppTest, WithoutAUsableDisplayItSaysSoInOneLineAndEndsWithStatusOne)
    {
        struct Case
        {
            const char* name;
            juce::String display; // empty: DISPLAY is not set
            juce::String line;
        };

        const auto noServer = displayWithNoServer();
        ASSERT_TRUE (noServer.isNotEmpty());

        for (const auto& c : { Case { "unset", {}, appTitle + ": cannot open a display: DISPLAY is not set" },
                               Case { "no-server", noServer, appTitle + ": cannot open display '" + noServer + "'" } })
        {
            SCOPED_TRACE (c.name);
            AppRun run (juce::String ("no-display-") + c.name);
            juce::StringPairArray env;
            env.set ("DISPLAY", c.display);
            auto app = run.start (env);

            EXPECT_EQ (app->waitForExit (30000), 1);
            const auto log = run.home.getChildFile ("app-1.log").loadFileAsString();
            EXPECT_EQ (log.trim(), c.line) << log;
        }
    }

    /** A window manager on the test's display, as every desktop has: minimising, restoring and raising
        windows are its work. Stopped with the test. */
    struct WindowManager
    {
        WindowManager()
        {
            const auto openbox = juce::File ("/usr/bin/openbox");
            if (!openbox.existsAsFile())
                return;

            // Its themes are in the system's data folders, which the test run replaces by its own.
            juce::StringPairArray env;
            env.set ("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
            process = std::make_unique<app_test::AppProcess> (
                openbox,
                env,
                juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("openbox.log"));

            const auto end = juce::Time::getMillisecondCounter() + 30000;
            while (!app_test::windowManagerRuns() && process->isRunning() && juce::Time::getMillisecondCounter() < end)
                juce::Thread::sleep (50);
        }

        ~WindowManager()
        {
            if (process != nullptr && process->sendSignal (SIGTERM))
                process->waitForExit (10000);
        }

        bool runs() { return process != nullptr && process->isRunning() && app_test::windowManagerRuns(); }

        std::unique_ptr<app_test::AppProcess> process;
    };

    /** Waits until the window manager holds the given number of windows titled as the application;
        them, in stacking order (bottom first), or fewer when the time ran out. */
    std::vector<unsigned long> waitForManagedAppWindows (size_t count, int timeoutMs = 60000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        auto found = app_test::managedWindowsTitled (appTitle);
        while (found.size() < count && juce::Time::getMillisecondCounter() < end)
        {
            juce::Thread::sleep (100);
            found = app_test::managedWindowsTitled (appTitle);
        }
        return found;
    }

    bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 15000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        while (!condition() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (50);
        return condition();
    }

    // One copy per user and HOME: a second start with the first's HOME says so, ends, and brings the
    // first copy's window back from the task bar to the front; a copy with another HOME runs beside.
    TEST_F (StandaloneAppTest, ASecondStartOfOneHomeSaysSoAndBringsTheFirstForwardWhileAnotherHomeRunsBeside)
    {
        WindowManager windowManager;
        ASSERT_TRUE (windowManager.runs()) << "needs openbox (scripts/install-deps.sh installs it)";

        AppRun home ("one-copy-home"), otherHome ("one-copy-other-home");
        auto first = home.start();
        const auto one = waitForManagedAppWindows (1);
        ASSERT_EQ (one.size(), 1u) << "the first copy shows no window";
        const auto firstWindow = one.front();

        auto beside = otherHome.start();
        const auto two = waitForManagedAppWindows (2);
        ASSERT_EQ (two.size(), 2u) << "the copy with another HOME shows no window";
        EXPECT_TRUE (beside->isRunning());

        // The user minimises the first copy; the other one's window is on top.
        ASSERT_TRUE (app_test::minimise (firstWindow));
        ASSERT_TRUE (waitUntil ([&] { return app_test::isMinimised (firstWindow); })) << "the window did not minimise";

        {
            auto second = home.start();
            EXPECT_EQ (second->waitForExit (30000), 0);
            const auto log = home.home.getChildFile ("app-2.log").loadFileAsString();
            EXPECT_TRUE (log.contains (appTitle + " is already running")) << log;
        }

        const auto topWindow = []
        {
            const auto stacking = app_test::managedStacking();
            return stacking.empty() ? 0ul : stacking.back();
        };
        EXPECT_TRUE (waitUntil (
            [&]
            {
                return !app_test::isMinimised (firstWindow) && topWindow() == firstWindow
                       && app_test::activeWindow() == firstWindow;
            }));
        EXPECT_FALSE (app_test::isMinimised (firstWindow));
        EXPECT_EQ (topWindow(), firstWindow) << "the first copy's window is not on top";
        EXPECT_EQ (app_test::activeWindow(), firstWindow) << "the first copy's window is not active";

        // Still the two copies, one window each.
        EXPECT_TRUE (first->isRunning());
        EXPECT_TRUE (beside->isRunning());
        EXPECT_EQ (app_test::managedWindowsTitled (appTitle).size(), 2u);

        ASSERT_TRUE (first->sendSignal (SIGTERM));
        ASSERT_TRUE (beside->sendSignal (SIGTERM));
        EXPECT_EQ (first->waitForExit (30000), 0);
        EXPECT_EQ (beside->waitForExit (30000), 0);
        // A clean quit leaves no socket for the next start to stumble on.
        EXPECT_FALSE (home.propertiesFile().getSiblingFile ("Instance.socket").exists());
    }

    //==============================================================================
    // Takes whose folder cannot be written, at quit and at the next start.

    /** A run whose recordings folder lies beneath a regular file, which no user can write into, and
        whose input plays a sine, unmuted. */
    struct RefusingFolderRun : AppRun
    {
        explicit RefusingFolderRun (const juce::String& name)
            : AppRun (name)
        {
            seedProperties (
                []
                {
                    juce::StringPairArray v;
                    v.set ("shouldMuteInput", "0");
                    return v;
                }());
            blocker.replaceWithText ("a regular file");
            setRecordingsFolder (blocker.getChildFile ("takes"));
            writeSine (input, 8.0);
        }

        void setRecordingsFolder (const juce::File& folder) const
        {
            juce::XmlElement settings ("TonedialVesperVovi");
            settings.setAttribute ("rec-folder-dir", folder.getFullPathName());
            ASSERT_TRUE (settings.writeTo (settingsFolder().getChildFile ("Settings.xml")));
        }

        juce::File settingsFolder() const
        {
            return home.getChildFile (".config/Halvane Digital/Tonedial - Vesper Vovi");
        }
        juce::File take() const { return settingsFolder().getChildFile ("TmpRec.wav"); }
        juce::File log (int start) const { return home.getChildFile ("app-" + juce::String (start) + ".log"); }

        /** Starts the application and a take with the record key; false unless two seconds of it
            are on disk. */
        std::unique_ptr<app_test::AppProcess> startRecording (juce::StringPairArray env = {}) const
        {
            env.set ("TONEDIAL_DUMMY_INPUT", input.getFullPathName());
            auto app = start (env);
            const auto window = waitForAppWindow (*app);
            EXPECT_TRUE (window.has_value());
            if (!window.has_value())
                return app;

            // A click on the title bar gives the window the keyboard; "r" records. The key toggles, so
            // it is pressed again only when the last press started nothing: the take's file appears at
            // once, though its first bytes can come much later on a busy machine.
            const auto title = window->area.getPosition() + juce::Point<int> (window->area.getWidth() / 2, 13);
            for (int attempt = 0; attempt < 3 && !take().exists() && app->isRunning(); ++attempt)
            {
                host::clickAt (title, title);
                waitUntil ([&] { return host::inputFocus() == window->id; }, 10000);
                app_test::pressKey (XK_r);
                waitUntil ([&] { return take().exists() || !app->isRunning(); }, 20000);
            }
            waitForFileSize (*app, take(), 2 * 44100 * 2, 60000);
            EXPECT_GE (take().getSize(), 2 * 44100 * 2) << "no take is being recorded";
            return app;
        }

        const juce::File blocker { home.getChildFile ("not-a-folder") };
        const juce::File input { home.getChildFile ("sine.wav") };
        const juce::File recovered { home.getChildFile (
            ".local/share/Halvane Digital/Tonedial - Vesper Vovi/Recovered takes") };
    };

    /** The complete WAV take of at least two seconds at 44.1 kHz that a folder holds alone. */
    juce::File onlyTakeIn (const juce::File& folder)
    {
        const auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, false);
        EXPECT_EQ (files.size(), 1) << folder.getFullPathName();
        if (files.size() != 1)
            return {};
        const auto file = files.getFirst();
        EXPECT_TRUE (file.getFileName().startsWith ("riff_") && file.getFileName().endsWith ("_.wav"))
            << file.getFileName();
        const auto wav = take_files::parseWav (file);
        EXPECT_TRUE (wav.complete) << "the header's lengths do not match the file";
        EXPECT_EQ (wav.sampleRate, 44100);
        EXPECT_GE (wav.samples.size(), (size_t)(2 * 44100));
        return file;
    }

    // The recordings folder refuses the take at quit: it is kept in the recovered-takes folder of the
    // user's data folder, and the log says where.
    TEST_F (StandaloneAppTest, QuitKeepsTheTakeInTheRecoveredTakesFolderWhenTheRecordingsFolderRefusesIt)
    {
        RefusingFolderRun run ("quit-take-refused");
        auto app = run.startRecording();
        ASSERT_TRUE (app->sendSignal (SIGTERM));
        EXPECT_EQ (app->waitForExit (30000), 0);

        const auto kept = onlyTakeIn (run.recovered);
        EXPECT_FALSE (run.take().exists());
        EXPECT_EQ (run.blocker.loadFileAsString(), "a regular file");
        const auto log = run.log (1).loadFileAsString();
        EXPECT_TRUE (log.contains ("Recording kept: " + kept.getFullPathName())) << log;
        EXPECT_TRUE (log.contains ("Not a directory")) << log;
    }

    // No folder takes it at quit (the data folder refuses too): the take stays in the product folder,
    // and the next start, with a recordings folder that works, keeps it there and says so.
    TEST_F (StandaloneAppTest, ATakeNoFolderTookAtQuitIsRecoveredAtTheNextStart)
    {
        RefusingFolderRun run ("quit-take-nowhere");
        juce::StringPairArray env;
        env.set ("XDG_DATA_HOME", run.blocker.getChildFile ("data").getFullPathName());
        {
            auto app = run.startRecording (env);
            ASSERT_TRUE (app->sendSignal (SIGTERM));
            EXPECT_EQ (app->waitForExit (30000), 0);
        }
        const auto first = run.log (1).loadFileAsString();
        EXPECT_TRUE (first.contains ("Recording not kept")) << first;
        EXPECT_TRUE (first.contains ("is recovered at the next start")) << first;
        const auto left = take_files::parseWav (run.take());
        ASSERT_TRUE (left.complete);
        ASSERT_GE (left.samples.size(), (size_t)(2 * 44100));

        const auto recordings = run.home.getChildFile ("Documents/Halvane Digital/_Riff ideas");
        run.setRecordingsFolder (recordings);
        auto app = run.start();
        const auto window = waitForAppWindow (*app);
        ASSERT_TRUE (window.has_value());
        const auto end = juce::Time::getMillisecondCounter() + 30000;
        while (run.take().exists() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (100);
        const auto kept = onlyTakeIn (recordings);
        EXPECT_EQ (take_files::parseWav (kept).samples, left.samples);
        EXPECT_FALSE (run.take().exists());
        juce::Thread::sleep (500);
        saveArtefact (host::captureScreenArea (window->area), "standalone_take_recovered.png");

        ASSERT_TRUE (app->sendSignal (SIGTERM));
        EXPECT_EQ (app->waitForExit (30000), 0);
        const auto second = run.log (2).loadFileAsString();
        EXPECT_TRUE (second.contains ("Recording recovered: " + kept.getFullPathName())) << second;
        EXPECT_EQ (onlyTakeIn (recordings), kept);
    }

    //==============================================================================
    /** A WAV as a recorder leaves it when the program ends mid-take: its data chunk still says 0
        bytes, its audio behind it. A program that mends such headers would rewrite this one. */
    juce::MemoryBlock streamingHeaderWav()
    {
        juce::MemoryBlock bytes;
        {
            juce::AudioBuffer<float> audio (1, 44100);
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (0, i, 0.25f * std::sin (0.03f * (float)i));
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
                new juce::MemoryOutputStream (bytes, false), 44100.0, 1, 16, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        auto* data = static_cast<char*> (bytes.getData());
        for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
            if (std::memcmp (data + i, "data", 4) == 0)
            {
                std::memset (data + i + 4, 0, 4);
                break;
            }
        return bytes;
    }

    // As a desktop user keeps their folders: XDG_CONFIG_HOME set, the desktop's list of user folders
    // a FIFO (where the framework would read it and where it belongs), the settings and the stored
    // settings kept as links into a dotfiles folder, and a TmpRec.wav that links to the user's song.
    // The application starts and quits as usual, keeps the links and writes through them, and leaves
    // the song alone.
    TEST_F (StandaloneAppTest, FoldersAndFilesAsADesktopUserKeepsThemAreReadWithinBoundsAndKept)
    {
        AppRun run ("desktop-folders");
        const auto configHome = run.home.getChildFile ("xdg-config");
        const auto settingsFolder = configHome.getChildFile ("Halvane Digital/Tonedial - Vesper Vovi");
        const auto dotfiles = run.home.getChildFile ("dotfiles");
        const auto recordings = run.home.getChildFile ("takes");
        ASSERT_TRUE (settingsFolder.createDirectory());
        ASSERT_TRUE (dotfiles.createDirectory());
        ASSERT_TRUE (run.home.getChildFile (".config").createDirectory());
        for (const auto& folder : { run.home.getChildFile (".config"), configHome })
        {
            ASSERT_EQ (::mkfifo (folder.getChildFile ("user-dirs.dirs").getFullPathName().toRawUTF8(), 0600), 0);
        }

        juce::XmlElement settings ("TonedialVesperVovi");
        settings.setAttribute ("rec-folder-dir", recordings.getFullPathName());
        ASSERT_TRUE (settings.writeTo (dotfiles.getChildFile ("tonedial-settings.xml")));
        juce::XmlElement stored ("PROPERTIES");
        auto* value = stored.createNewChildElement ("VALUE");
        value->setAttribute ("name", "lastStateFile");
        value->setAttribute ("val", "/home/someone/kept.tdstate");
        ASSERT_TRUE (stored.writeTo (dotfiles.getChildFile ("tonedial.settings")));
        ASSERT_EQ (::symlink ("../../../dotfiles/tonedial-settings.xml",
                              settingsFolder.getChildFile ("Settings.xml").getFullPathName().toRawUTF8()),
                   0);
        const auto storedLink = settingsFolder.getChildFile ("Tonedial - Vesper Vovi.settings");
        ASSERT_EQ (::symlink (dotfiles.getChildFile ("tonedial.settings").getFullPathName().toRawUTF8(),
                              storedLink.getFullPathName().toRawUTF8()),
                   0);

        const auto song = run.home.getChildFile ("song.wav");
        const auto songBytes = streamingHeaderWav();
        ASSERT_TRUE (song.replaceWithData (songBytes.getData(), songBytes.getSize()));
        const auto take = settingsFolder.getChildFile ("TmpRec.wav");
        ASSERT_EQ (::symlink (song.getFullPathName().toRawUTF8(), take.getFullPathName().toRawUTF8()), 0);

        juce::StringPairArray env;
        env.set ("XDG_CONFIG_HOME", configHome.getFullPathName());
        auto app = run.start (env);
        const auto window = waitForAppWindow (*app);
        ASSERT_TRUE (window.has_value()) << "no window: the start did not get past the user folders";
        const auto log = run.home.getChildFile ("app-1.log");
        const auto said = [&] (const juce::String& text) { return log.loadFileAsString().contains (text); };
        const auto noTake = take.getFullPathName() + " is no take (it is a symbolic link)";
        const auto end = juce::Time::getMillisecondCounter() + 30000;
        while (!said (noTake) && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (100);

        ASSERT_TRUE (app->sendSignal (SIGTERM));
        EXPECT_EQ (app->waitForExit (30000), 0);
        const auto output = log.loadFileAsString();
        EXPECT_TRUE (said (noTake)) << output;
        EXPECT_TRUE (said ("user-dirs.dirs was not read (it is a FIFO)")) << output;

        // Nothing went where XDG_CONFIG_HOME says it should not.
        EXPECT_FALSE (run.home.getChildFile (".config/Halvane Digital").exists());

        // The links stay links, and what they lead to was read and written.
        EXPECT_TRUE (settingsFolder.getChildFile ("Settings.xml").isSymbolicLink());
        EXPECT_TRUE (storedLink.isSymbolicLink());
        const auto savedSettings = juce::parseXML (dotfiles.getChildFile ("tonedial-settings.xml"));
        ASSERT_NE (savedSettings, nullptr);
        EXPECT_EQ (savedSettings->getStringAttribute ("rec-folder-dir"), recordings.getFullPathName());
        const auto savedStored = juce::parseXML (dotfiles.getChildFile ("tonedial.settings"));
        ASSERT_NE (savedStored, nullptr);
        juce::StringArray keys;
        for (auto* e : savedStored->getChildIterator())
            keys.add (e->getStringAttribute ("name"));
        EXPECT_TRUE (keys.contains ("filterState")) << keys.joinIntoString (", ");
        EXPECT_TRUE (keys.contains ("lastStateFile")) << keys.joinIntoString (", ");
        EXPECT_FALSE (settingsFolder.getChildFile ("Tonedial - Vesper Vovi.settings.bad").exists());

        // The song is neither filed as a take nor mended.
        EXPECT_FALSE (recordings.exists());
        juce::MemoryBlock songNow;
        ASSERT_TRUE (song.loadFileAsData (songNow));
        EXPECT_TRUE (songNow == songBytes) << "the song was changed";
        EXPECT_TRUE (take.isSymbolicLink());
    }

    //==============================================================================
    // A user's first session through every window the application opens.

    /** The first line of the log that reports a sanitizer finding, or nothing. */
    juce::String firstSanitizerReport (const juce::String& log)
    {
        for (const auto& line : juce::StringArray::fromLines (log))
            for (const auto* marker :
                 { "runtime error:", "AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer" })
                if (line.contains (marker))
                    return line;
        return {};
    }

    /** Where the editor's face lies in the application's window, and points on it as shares of its
        width and height (the fractions the editor lays its controls out by). The face fills the
        window's width inside its 4-pixel border and ends at the bottom border; its height is 0.713 of
        its width. */
    struct Face
    {
        explicit Face (juce::Rectangle<int> window)
        {
            const auto width = window.getWidth() - 2 * border;
            const auto height = (int)(aspect * (float)width);
            area = { window.getX() + border, window.getBottom() - border - height, width, height };
        }

        juce::Point<int> at (float x, float y) const
        {
            return area.getPosition()
                   + juce::Point<int> (juce::roundToInt (x * (float)area.getWidth()),
                                       juce::roundToInt (y * (float)area.getHeight()));
        }

        /** A part of the face, in the coordinates of a capture of the window. */
        juce::Rectangle<int> part (juce::Rectangle<int> window, float x, float y, float w, float h) const
        {
            return (area - window.getPosition())
                .getProportion (juce::Rectangle<float> (x, y, w, h))
                .getIntersection (window.withZeroOrigin());
        }

        static constexpr int border = 4;
        static constexpr float aspect = 0.713f;
        // The centre of the tool row: record, folder, metronome, tuner, cabinet and menu buttons.
        static constexpr float toolRow = 0.967f;
        juce::Rectangle<int> area;
    };

    // Every popup opened by the user's clicks and closed again, the tuner and the metronome running,
    // a cabinet chosen, a take recorded and saved as Ogg Vorbis; then SIGTERM. The application ends
    // with status 0 and its log holds no sanitizer report: the sanitizer script runs this on the
    // application built with AddressSanitizer and UndefinedBehaviorSanitizer, where a report ends it.
    TEST_F (StandaloneAppTest, EveryWindowOpensATakeIsSavedAndTheApplicationQuitsCleanly)
    {
        AppRun run ("tour");
        run.seedProperties (
            []
            {
                juce::StringPairArray v;
                v.set ("shouldMuteInput", "0");
                return v;
            }());
        const auto input = run.home.getChildFile ("sine.wav");
        writeSine (input, 4.0);
        juce::StringPairArray env;
        env.set ("TONEDIAL_DUMMY_INPUT", input.getFullPathName());
        // No manual anywhere: its menu item shows the message that says so.
        env.set ("XDG_DATA_DIRS", run.home.getChildFile ("no-data").getFullPathName());

        auto app = run.start (env);
        const auto window = waitForAppWindow (*app);
        ASSERT_TRUE (window.has_value()) << "no window titled " << appTitle << ":\n"
                                         << run.home.getChildFile ("app-1.log").loadFileAsString();
        const Face face (window->area);
        const auto rest = window->area.getPosition() + juce::Point<int> (window->area.getWidth() / 2, 13);

        // Waits for the face to settle, above its tool row where the meters and icons move.
        const auto upper = face.part (window->area, 0.0f, 0.0f, 1.0f, 0.9f);
        const auto settled = [&]
        {
            juce::Image previous;
            return captureWhen (
                window->area,
                [&] (const juce::Image& image)
                {
                    const auto still = previous.isValid() && changedShare (previous, image, upper) < 0.001;
                    previous = image.createCopy();
                    return still;
                },
                60000);
        };
        const auto base = settled();
        ASSERT_TRUE (base.isValid());

        const auto click = [&] (float x, float y) { return host::clickAt (face.at (x, y), rest); };
        // Waits until the part differs from the reference by the share; the capture, kept for the eye.
        const auto waitForChange =
            [&] (const juce::Image& reference, juce::Rectangle<int> part, double share, const juce::String& name)
        {
            const auto image = captureWhen (
                window->area, [&] (const juce::Image& i) { return changedShare (reference, i, part) > share; }, 60000);
            saveArtefact (image, "standalone_tour_" + name + ".png");
            EXPECT_GT (changedShare (reference, image, part), share) << name << " did not open";
            return image;
        };
        const auto centre = face.part (window->area, 0.25f, 0.3f, 0.5f, 0.4f);
        // A click on the veil closes every popup; the face comes back.
        const auto closeByVeil = [&] (const juce::String& name)
        {
            ASSERT_TRUE (click (0.046f, 0.087f));
            const auto image = captureWhen (
                window->area, [&] (const juce::Image& i) { return changedShare (base, i, centre) < 0.05; }, 60000);
            EXPECT_LT (changedShare (base, image, centre), 0.05) << name << " did not close";
        };
        const auto openFromTheMenu = [&] (float itemY, const juce::String& name)
        {
            ASSERT_TRUE (click (0.957f, Face::toolRow));
            waitForChange (base, face.part (window->area, 0.8f, 0.65f, 0.18f, 0.25f), 0.3, "menu");
            ASSERT_TRUE (click (0.836f, itemY));
            waitForChange (base, centre, 0.1, name);
            closeByVeil (name);
        };

        // The settings, from the Options menu at the left of the title bar: the input/output page,
        // then the settings page, where takes are set to Ogg Vorbis and its note is opened.
        {
            const auto before = app_test::viewableTopLevelWindows();
            const auto optionsButton = window->area.getPosition() + juce::Point<int> (38, 15);
            ASSERT_TRUE (host::clickAt (optionsButton, optionsButton));
            const auto newWindow = [&]() -> std::optional<app_test::TopLevelWindow>
            {
                for (const auto& w : app_test::viewableTopLevelWindows())
                    if (std::none_of (before.begin(), before.end(), [&] (auto& b) { return b.id == w.id; }))
                        return w;
                return {};
            };
            std::optional<app_test::TopLevelWindow> menu;
            ASSERT_TRUE (waitUntil ([&] { return (menu = newWindow()).has_value(); }, 60000))
                << "the Options menu did not open";
            // The menu drawn; and the framework takes no click as a choice in its first moments.
            juce::Image shown;
            captureWhen (menu->area,
                         [&] (const juce::Image& image)
                         {
                             const auto same = shown.isValid() && changedShare (shown, image, image.getBounds()) == 0.0;
                             shown = image.createCopy();
                             return same;
                         });
            saveArtefact (shown, "standalone_tour_options.png");
            juce::Thread::sleep (300);
            ASSERT_TRUE (
                host::clickAt (menu->area.getPosition() + juce::Point<int> (menu->area.getWidth() / 2, 13), rest));
            const auto inputOutput = waitForChange (base, centre, 0.1, "settings_input_output");

            ASSERT_TRUE (click (0.175f, 0.279f));
            const auto page = face.part (window->area, 0.3f, 0.15f, 0.5f, 0.6f);
            waitForChange (inputOutput, page, 0.1, "settings_page");
            ASSERT_TRUE (click (0.506f, 0.48f));
            ASSERT_TRUE (click (0.585f, 0.48f));
            closeByVeil ("settings");
        }

        // The tuner, hearing the sine.
        ASSERT_TRUE (click (0.854f, Face::toolRow));
        waitForChange (base, centre, 0.1, "tuner");
        closeByVeil ("tuner");

        // The metronome, played, with its speed trainer on.
        {
            ASSERT_TRUE (click (0.809f, Face::toolRow));
            const auto metronome = waitForChange (base, centre, 0.1, "metronome");
            ASSERT_TRUE (click (0.503f, 0.393f));
            ASSERT_TRUE (click (0.467f, 0.614f));
            waitForChange (metronome, face.part (window->area, 0.1f, 0.35f, 0.8f, 0.15f), 0.1, "trainer");
            ASSERT_TRUE (click (0.214f, 0.457f));
            closeByVeil ("metronome");
        }

        // The cabinet menu, where "No cab" is chosen.
        {
            const auto cabinetMenu = face.part (window->area, 0.62f, 0.82f, 0.35f, 0.11f);
            ASSERT_TRUE (click (0.905f, Face::toolRow));
            waitForChange (base, cabinetMenu, 0.3, "cabinet_menu");
            ASSERT_TRUE (click (0.637f, 0.891f));
            const auto image = captureWhen (
                window->area, [&] (const juce::Image& i) { return changedShare (base, i, cabinetMenu) < 0.05; }, 60000);
            EXPECT_LT (changedShare (base, image, cabinetMenu), 0.05) << "the cabinet menu did not close";
        }

        // The menu's gate window, the user manual's message and the about box.
        openFromTheMenu (0.715f, "gate");
        openFromTheMenu (0.776f, "user_manual");
        openFromTheMenu (0.837f, "about");

        // The advanced panel, opened and closed by its switch.
        {
            const auto panelSwitch =
                face.at (0.4869f + 0.039f, 0.356f)
                + juce::Point<int> (0, juce::roundToInt (0.5f * 0.2962963f * 0.078f * (float)face.area.getWidth()));
            const auto panel = face.part (window->area, 0.1f, 0.45f, 0.8f, 0.4f);
            ASSERT_TRUE (host::clickAt (panelSwitch, rest));
            const auto open = waitForChange (base, panel, 0.1, "advanced_panel");
            ASSERT_TRUE (host::clickAt (panelSwitch, rest));
            waitForChange (open, panel, 0.1, "advanced_panel_closed");
        }

        // A take of two seconds, stopped, and saved from the save window as Ogg Vorbis.
        {
            const auto take = run.home.getChildFile (".config/Halvane Digital/Tonedial - Vesper Vovi/TmpRec.wav");
            ASSERT_TRUE (click (0.69f, Face::toolRow));
            EXPECT_TRUE (waitForFileSize (*app, take, 44 + 2 * 44100 * 2, 60000)) << "no take is being recorded";
            ASSERT_TRUE (click (0.69f, Face::toolRow));
            waitForChange (base, centre, 0.1, "save_window");
            ASSERT_TRUE (click (0.401f, 0.595f));

            const auto folder = run.home.getChildFile ("Documents/Halvane Digital/_Riff ideas");
            EXPECT_TRUE (waitUntil ([&] { return !take.exists(); }, 60000)) << "the take was not saved";
            const auto kept = folder.findChildFiles (juce::File::findFiles, false, "*.ogg");
            ASSERT_EQ (kept.size(), 1) << folder.getFullPathName();
            juce::OggVorbisAudioFormat ogg;
            std::unique_ptr<juce::AudioFormatReader> reader (
                ogg.createReaderFor (kept.getFirst().createInputStream().release(), true));
            ASSERT_NE (reader, nullptr) << kept.getFirst().getFullPathName();
            EXPECT_GE (reader->lengthInSamples, (juce::int64) (2 * reader->sampleRate));
        }

        ASSERT_TRUE (app->sendSignal (SIGTERM));
        EXPECT_EQ (app->waitForExit (60000), 0);
        const auto log = run.home.getChildFile ("app-1.log").loadFileAsString();
        EXPECT_EQ (firstSanitizerReport (log), juce::String()) << log;
    }
} // namespace

//==============================================================================
// Abrupt ends: what the user changed is stored while the application runs, and what an end left
// half done is cleaned up at the next start.
namespace
{
    /** Where the input-mute bar lies in a capture of the window, and the face below it (the editor
        keeps its proportions, 1000 × 713), in the capture's coordinates. */
    struct MutedWindowLayout
    {
        juce::Rectangle<int> bar, face;
    };

    std::optional<MutedWindowLayout> findMutedWindowLayout (const juce::Image& image)
    {
        const juce::Colour barColour (250, 250, 210);
        const auto isBar = [&] (int x, int y)
        {
            const auto p = image.getPixelAt (x, y);
            return std::abs (p.getRed() - barColour.getRed()) <= 3
                   && std::abs (p.getGreen() - barColour.getGreen()) <= 3
                   && std::abs (p.getBlue() - barColour.getBlue()) <= 3;
        };

        int top = -1, bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            auto matching = 0;
            for (int x = 0; x < image.getWidth(); ++x)
                matching += isBar (x, y) ? 1 : 0;
            if (matching > image.getWidth() / 2)
            {
                top = top < 0 ? y : top;
                bottom = y + 1;
            }
        }
        if (top < 0)
            return {};

        const auto middle = (top + bottom) / 2;
        int left = 0, right = image.getWidth();
        while (left < right && !isBar (left, middle))
            ++left;
        while (right > left && !isBar (right - 1, middle))
            --right;

        MutedWindowLayout layout;
        layout.bar = { left, top, right - left, bottom - top };
        layout.face = { left, bottom, right - left, juce::roundToInt ((right - left) * 0.713) };
        return layout;
    }

    /** A point of the face at a share of its width and height, on the screen. */
    juce::Point<int> onFace (const app_test::TopLevelWindow& window, const MutedWindowLayout& layout, float x, float y)
    {
        const auto& face = layout.face;
        return window.area.getPosition() + face.getPosition()
               + juce::Point<int> (juce::roundToInt (x * (float)face.getWidth()),
                                   juce::roundToInt (y * (float)face.getHeight()));
    }

    juce::String storedGain (const AppRun& run)
    {
        const auto xml = stateXml (decodeState (run.property ("filterState").value_or ("")));
        return xml != nullptr ? parameterValue (*xml, "Amp-Gain") : juce::String();
    }

    // Without a window manager nobody decides who has the keyboard but the programs themselves: a
    // window of ours that shows must not take it from the program the user types in (the framework
    // would, as it shows the window). A click on the window gives it the keyboard.
    TEST_F (StandaloneAppTest, WithoutAWindowManagerItsWindowTakesNoKeyboardFromAnotherProgram)
    {
        ASSERT_FALSE (app_test::windowManagerRuns());
        app_test::OtherProgramWindow other ({ 20, 20, 200, 100 });
        ASSERT_NE (other.id(), 0u);
        ASSERT_EQ (app_test::keyboardFocus(), other.id());

        AppRun run ("keyboard-left-alone");
        auto app = run.start();
        const auto window = waitForAppWindow (*app);
        ASSERT_TRUE (window.has_value());

        // Past the editor's first ticks and its keyboard requests, which wait for the window's turn.
        const auto end = juce::Time::getMillisecondCounter() + 6000;
        while (juce::Time::getMillisecondCounter() < end)
        {
            ASSERT_EQ (app_test::keyboardFocus(), other.id()) << "the application took the keyboard";
            juce::Thread::sleep (100);
        }

        // The title bar's middle: nothing there but the window. On a loaded machine a first click
        // has once been seen to leave the keyboard where it was; the user clicks again, as here
        // (a click on the title bar toggles nothing).
        const auto clicked = [&]
        {
            return host::clickAt (window->area.getPosition() + juce::Point<int> (window->area.getWidth() / 2, 8),
                                  window->area.getCentre())
                   && waitUntil ([&] { return app_test::keyboardFocus() != other.id(); }, 10000);
        };
        EXPECT_TRUE (clicked() || clicked() || clicked()) << "three clicks on the window gave it no keyboard";

        ASSERT_TRUE (app->sendSignal (SIGTERM));
        EXPECT_EQ (app->waitForExit (30000), 0);
    }

    /** An X server of the test's own that has just started, on which nothing (no window manager) has
        run yet. Its DISPLAY name; empty when it did not start. Stopped with the test. */
    struct FreshDisplay
    {
        explicit FreshDisplay (const juce::File& folder)
        {
            folder.createDirectory();
            const auto pipe = folder.getChildFile ("display-number");
            pipe.deleteFile();
            if (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600) != 0)
                return;

            const auto script = folder.getChildFile ("start-display.sh");
            script.replaceWithText (
                "#!/bin/sh\n"
                "exec Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset -extension GLX "
                "3>\"$DISPLAY_NUMBER_PIPE\"\n",
                false,
                false,
                "\n");
            script.setExecutePermission (true);
            juce::StringPairArray env;
            env.set ("DISPLAY_NUMBER_PIPE", pipe.getFullPathName());
            server = std::make_unique<app_test::AppProcess> (script, env, folder.getChildFile ("Xvfb.log"));

            // The server writes its number there once it takes connections.
            const auto fd = open (pipe.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
            juce::String number;
            const auto end = juce::Time::getMillisecondCounter() + 60000;
            while (fd >= 0 && !number.containsChar ('\n') && juce::Time::getMillisecondCounter() < end
                   && server->isRunning())
            {
                char buffer[32] {};
                const auto got = read (fd, buffer, sizeof (buffer) - 1);
                if (got > 0)
                    number += juce::String (buffer, (size_t)got);
                else
                    juce::Thread::sleep (20);
            }
            if (fd >= 0)
                close (fd);
            if (number.trim().containsOnly ("0123456789") && number.trim().isNotEmpty())
                name = ":" + number.trim();
        }

        ~FreshDisplay()
        {
            if (server != nullptr && server->sendSignal (SIGTERM))
                server->waitForExit (10000);
        }

        juce::String name;
        std::unique_ptr<app_test::AppProcess> server;
    };

    /** Points DISPLAY, and with it the test's X helpers and the programs it starts, elsewhere. */
    struct ScopedDisplay
    {
        explicit ScopedDisplay (const juce::String& name)
            : previous (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}))
        {
            setenv ("DISPLAY", name.toRawUTF8(), 1);
        }
        ~ScopedDisplay() { setenv ("DISPLAY", previous.toRawUTF8(), 1); }

        juce::String previous;
    };

    // The application started right after its display, before any window manager: the window opens
    // whole, centred, at its full size; and a window manager that starts later frames it as it frames
    // any window of the application (no second title bar around the window's own), and its close
    // button asks the application to quit rather than killing it.
    TEST_F (StandaloneAppTest, OnADisplayJustStartedTheFirstWindowOpensWholeAndAWindowManagerStartedLaterTakesItAsAny)
    {
        AppRun run ("fresh-display");
        FreshDisplay display (run.home.getChildFile ("display"));
        ASSERT_TRUE (display.name.isNotEmpty()) << "no X server of the test's own started";
        ScopedDisplay onIt (display.name);

        auto app = run.start();
        const auto window = waitForAppWindow (*app);
        ASSERT_TRUE (window.has_value());
        const juce::Rectangle<int> screen (0, 0, 1920, 1080);
        EXPECT_GE (window->area.getWidth(), 900) << window->area.toString();
        EXPECT_LE (std::abs (window->area.getCentreX() - screen.getCentreX()), 2) << window->area.toString();
        EXPECT_LE (std::abs (window->area.getCentreY() - screen.getCentreY()), 2) << window->area.toString();

        WindowManager windowManager;
        ASSERT_TRUE (windowManager.runs()) << "needs openbox (scripts/install-deps.sh installs it)";
        ASSERT_TRUE (waitUntil ([&] { return !app_test::frameExtents (window->id).empty(); }))
            << "the window manager took no notice of the window";
        EXPECT_EQ (app_test::frameExtents (window->id), (std::vector<unsigned long> { 0, 0, 0, 0 }))
            << "the window manager framed the window with its own title bar";
        EXPECT_TRUE (app_test::takesProtocol (window->id, "WM_DELETE_WINDOW"))
            << "the window manager's close would kill the application";

        ASSERT_TRUE (app->sendSignal (SIGTERM));
        EXPECT_EQ (app->waitForExit (30000), 0);
    }
} // namespace

// GAIN turned with the mouse wheel and the mute switched off on the Input/Output page are in the
// state file a few seconds later, while the application runs: after a kill, the next start has them.
TEST_F (StandaloneAppTest, GainAndMuteChangedSecondsBeforeAKillAreBackAtTheNextStart)
{
    AppRun run ("kill-after-changes");
    {
        // A first run stores the defaults at its quit.
        auto app = run.start();
        ASSERT_TRUE (waitForAppWindow (*app).has_value());
        ASSERT_TRUE (app->sendSignal (SIGTERM));
        ASSERT_EQ (app->waitForExit (30000), 0);
    }
    const auto defaultGain = storedGain (run);
    ASSERT_TRUE (defaultGain.isNotEmpty());
    ASSERT_EQ (run.property ("shouldMuteInput"), juce::String ("1"));

    {
        auto app = run.start();
        const auto window = waitForAppWindow (*app);
        ASSERT_TRUE (window.has_value());
        const auto muted = captureWhen (
            window->area, [] (const juce::Image& image) { return findMutedWindowLayout (image).has_value(); });
        const auto layout = findMutedWindowLayout (muted);
        ASSERT_TRUE (layout.has_value()) << "no input-mute bar";
        const auto restPoint = window->area.getPosition() + juce::Point<int> (window->area.getWidth() / 2, 13);

        // The wheel over GAIN, up.
        ASSERT_TRUE (app_test::scrollAt (onFace (*window, *layout, 0.822f, 0.676f), 8));

        // The bar's "Settings" (at its right end) opens the Input/Output page; its mute switch sits to
        // the right of "Feedback protection:".
        const auto& bar = layout->bar;
        const auto margin = (int)(0.1f * (float)bar.getHeight());
        const auto buttonWidth = (int)(3.3f * (float)(bar.getHeight() - 2 * margin));
        const auto settingsButton =
            window->area.getPosition() + juce::Point<int> (bar.getRight() - margin - buttonWidth / 2, bar.getCentreY());
        ASSERT_TRUE (host::clickAt (settingsButton, restPoint));
        const auto centre = layout->face.reduced (layout->face.getWidth() / 4, layout->face.getHeight() / 4);
        const auto opened = captureWhen (
            window->area, [&] (const juce::Image& image) { return changedShare (muted, image, centre) > 0.3; });
        ASSERT_GT (changedShare (muted, opened, centre), 0.3) << "the settings window did not open";
        juce::Thread::sleep (500); // its rows fill in
        ASSERT_TRUE (host::clickAt (onFace (*window, *layout, 0.505f, 0.175f), restPoint));
        const auto unmuted = captureWhen (window->area, [] (const juce::Image& image) { return barRows (image) == 0; });
        saveArtefact (unmuted, "standalone_unmuted_before_kill.png");
        ASSERT_EQ (barRows (unmuted), 0) << "the mute did not switch off";

        // Stored while it runs: no quit comes.
        EXPECT_TRUE (waitUntil (
            [&]
            {
                const auto gain = storedGain (run);
                return run.property ("shouldMuteInput") == juce::String ("0") && gain.isNotEmpty()
                       && gain.getDoubleValue() != defaultGain.getDoubleValue();
            },
            30000))
            << "GAIN " << storedGain (run) << ", mute " << run.property ("shouldMuteInput").value_or ("none");

        ASSERT_TRUE (app->sendSignal (SIGKILL));
        EXPECT_EQ (app->waitForExit (30000), -1);
    }
    const auto changedGain = storedGain (run);
    ASSERT_NE (changedGain.getDoubleValue(), defaultGain.getDoubleValue());

    // The next start: no bar (the input plays), and the GAIN it stores at its quit is the one it read.
    auto app = run.start();
    const auto window = waitForAppWindow (*app);
    ASSERT_TRUE (window.has_value());
    // Once the face is drawn, the bar would be too.
    const auto restarted =
        captureWhen (window->area, [] (const juce::Image& image) { return findRecordDot (image).has_value(); });
    ASSERT_TRUE (findRecordDot (restarted).has_value()) << "the face was not drawn";
    EXPECT_EQ (barRows (restarted), 0) << "the input is muted again";
    ASSERT_TRUE (app->sendSignal (SIGTERM));
    EXPECT_EQ (app->waitForExit (30000), 0);
    EXPECT_DOUBLE_EQ (storedGain (run).getDoubleValue(), changedGain.getDoubleValue());
    EXPECT_EQ (run.property ("shouldMuteInput"), juce::String ("0"));
}

// The disk stops taking the take (a file size limit stands in for a full disk): the take stops by
// itself at once with the system's reason, and what reached the disk is saved like any take.
TEST_F (StandaloneAppTest, ATakeTheDiskRefusesStopsByItselfAndIsSavedAsFarAsItGot)
{
    constexpr juce::int64 limit = 200 * 1024; // a little over two seconds of the take

    AppRun run ("take-disk-refused");
    run.seedProperties (
        []
        {
            juce::StringPairArray v;
            v.set ("shouldMuteInput", "0");
            return v;
        }());
    const auto input = run.home.getChildFile ("sine.wav");
    writeSine (input, 8.0);
    juce::StringPairArray env;
    env.set ("TONEDIAL_DUMMY_INPUT", input.getFullPathName());

    auto app = run.start (env, limit);
    const auto window = waitForAppWindow (*app);
    ASSERT_TRUE (window.has_value());

    // A click on the title bar gives the window the keyboard; "r" records.
    const auto take = run.settingsFolder().getChildFile ("TmpRec.wav");
    const auto title = window->area.getPosition() + juce::Point<int> (window->area.getWidth() / 2, 13);
    const auto stoppedLine = "RecordingWriter: the take stopped: " + take.getFullPathName() + " cannot be written (";
    ASSERT_TRUE (waitUntil (
        [&]
        {
            if (take.getSize() == 0 && !run.log (1).loadFileAsString().contains (stoppedLine))
            {
                host::clickAt (title, title);
                app_test::pressKey (XK_r);
                juce::Thread::sleep (400);
            }
            return run.log (1).loadFileAsString().contains (stoppedLine);
        },
        60000))
        << run.log (1).loadFileAsString();
    EXPECT_LE (take.getSize(), limit);

    // The save window asks for a name by itself; Return keeps the one it offers.
    juce::Thread::sleep (1000);
    saveArtefact (host::captureScreenArea (window->area), "standalone_take_disk_refused.png");
    ASSERT_TRUE (app_test::pressKey (XK_Return));
    ASSERT_TRUE (waitUntil (
        [&] { return run.recordingsFolder().findChildFiles (juce::File::findFiles, false, "riff_*_.wav").size() == 1; },
        30000));
    juce::Thread::sleep (500);

    const auto saved = onlyTakeIn (run.recordingsFolder());
    const auto wav = take_files::parseWav (saved);
    EXPECT_TRUE (wav.complete) << "the header's lengths do not match the file";
    // All the disk took: the limit less the header, in whole samples.
    EXPECT_GE (wav.samples.size(), (size_t)((limit - 200) / 2));
    EXPECT_LE (wav.samples.size(), (size_t)(limit / 2));
    double sum = 0.0;
    for (auto s : wav.samples)
        sum += (double)s * s;
    EXPECT_GT (std::sqrt (sum / (double)juce::jmax<size_t> (1, wav.samples.size())), 0.01) << "the take holds no sound";

    ASSERT_TRUE (app->sendSignal (SIGTERM));
    EXPECT_EQ (app->waitForExit (30000), 0);
    const auto log = run.log (1).loadFileAsString();
    EXPECT_TRUE (log.contains (stoppedLine + "File too large)")) << log;
    EXPECT_FALSE (log.contains ("could not keep up")) << log;
}

// An end in the middle of an Ogg save leaves the save's hidden, unfinished output in the recordings
// folder: the next start removes it and says so, brings the take back from TmpRec.wav as before,
// and leaves the user's own files, however alike their names.
TEST_F (StandaloneAppTest, AtStartAnUnfinishedSaveIsRemovedAndTheTakeComesBack)
{
    AppRun run ("unfinished-save");
    const auto recordings = run.recordingsFolder();
    ASSERT_TRUE (recordings.createDirectory());
    const auto unfinished = recordings.getChildFile (".riff_2024_03_05_02-07PM__temp3fa29c1b.ogg");
    ASSERT_TRUE (unfinished.replaceWithText ("OggS, the first pages of a take"));
    const juce::File usersOwn[] { recordings.getChildFile (".riff_notes_temp.txt"),
                                  recordings.getChildFile ("riff_temp3fa29c1b.ogg"),
                                  recordings.getChildFile (".session_tempo.ogg") };
    for (const auto& f : usersOwn)
        ASSERT_TRUE (f.replaceWithText ("mine"));

    // The take, as a save that had not finished left it.
    const auto take = run.settingsFolder().getChildFile ("TmpRec.wav");
    ASSERT_TRUE (run.settingsFolder().createDirectory());
    {
        juce::AudioBuffer<float> audio (1, 44100);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.25f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float)i / 44100.0f));
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (take), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    auto app = run.start();
    ASSERT_TRUE (waitForAppWindow (*app).has_value());
    EXPECT_TRUE (waitUntil ([&] { return !unfinished.exists() && !take.exists(); }, 30000));
    ASSERT_TRUE (app->sendSignal (SIGTERM));
    EXPECT_EQ (app->waitForExit (30000), 0);

    for (const auto& f : usersOwn)
        EXPECT_EQ (f.loadFileAsString(), "mine") << f.getFileName();
    const auto recovered = recordings.findChildFiles (juce::File::findFiles, false, "riff_*_.wav");
    ASSERT_EQ (recovered.size(), 1);
    EXPECT_EQ (take_files::parseWav (recovered[0]).samples.size(), (size_t)44100);

    const auto log = run.log (1).loadFileAsString();
    EXPECT_TRUE (log.contains ("removed " + unfinished.getFullPathName())) << log;
    EXPECT_TRUE (log.contains ("Recording recovered: " + recovered[0].getFullPathName())) << log;
}
