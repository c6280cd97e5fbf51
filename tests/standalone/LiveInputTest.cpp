// The application's live input: what a stored device setup opens at start, and what clicks on the input
// channels of the settings window do, on dummy devices of two, one and no inputs.
#include "StandaloneTestSupport.h"

#include "editor/HalvaneEditorBase.h"
#include "platform/HostEnvironment.h"
#include "standalone/HVAudioDeviceSelectorComponent.h"
#include "standalone/StandaloneDeviceTypes.h"
#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using Window = juce::HalvaneStandaloneFilterWindow;

    juce::String describe (const juce::BigInteger& channels)
    {
        juce::StringArray on;
        for (int i = 0; i <= channels.getHighestBit(); ++i)
            if (channels[i])
                on.add (juce::String (i + 1));
        return "{" + on.joinIntoString (", ") + "}";
    }

    /** Whether the component holds a visible label with this text. */
    bool hasLabel (juce::Component& root, const juce::String& text)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&root))
            if (label->isVisible() && label->getText() == text)
                return true;

        for (auto* child : root.getChildren())
            if (hasLabel (*child, text))
                return true;

        return false;
    }

    /** The application's window on the product, its devices from the dummy type ("Dummy" with two
        inputs, "Mono" with one, "No inputs"), starting from a stored device setup. */
    struct LiveInput
    {
        /** inChans: the stored input channels as the device manager writes them, "" for none stored. */
        LiveInput (const juce::String& device, const juce::String& inChans)
        {
            testing_support::ignoreXErrors();

            juce::XmlElement stored ("DEVICESETUP");
            stored.setAttribute ("deviceType", "Dummy");
            stored.setAttribute ("audioOutputDeviceName", device);
            stored.setAttribute ("audioInputDeviceName", device);
            if (inChans.isNotEmpty())
                stored.setAttribute ("audioDeviceInChans", inChans);
            settings.setValue ("audioSetup", &stored);

            window = std::make_unique<Window> ("Live input", juce::Colours::black, &settings, false);
            window->setVisible (true);
        }

        ~LiveInput()
        {
            window.reset();
            hv::HostEnvironment::resetForTests();
        }

        juce::AudioDeviceManager& devices() { return window->getDeviceManager(); }

        juce::String activeInputs()
        {
            auto* device = devices().getCurrentAudioDevice();
            return device == nullptr ? "no device" : describe (device->getActiveInputChannels());
        }

        hv::HalvaneEditorBase& editor()
        {
            return *dynamic_cast<hv::HalvaneEditorBase*> (window->getMainContent()->getEditor());
        }

        /** The input/output page's selector panel once the editor's first tick has built it, else null. */
        hv::AudioDeviceSettingsPanel* panel()
        {
            auto& page = *editor().settingsWindow.inOutSettingsComponent;
            if (!testing_support::pumpMessagesUntil ([&page] { return page.deviceSelector != nullptr; }))
                return nullptr;
            auto* selector = dynamic_cast<hv::HVAudioDeviceSelectorComponent*> (page.deviceSelector.get());
            return selector == nullptr ? nullptr : selector->audioDeviceSettingsComp.get();
        }

        /** Opens the settings window on its input/output page, as "Audio Settings..." does. */
        void openSettings()
        {
            window->handleMenuResult (Window::audioSettingsItem);
            testing_support::pumpMessagesUntil ([this] { return editor().settingsWindow.isShowing(); });
        }

        /** A click of the real pointer on a row's tick box, through the window, as X would deliver it. */
        void clickTickBox (juce::ListBox& list, int row, juce::ModifierKeys held)
        {
            const auto inset = (float)list.getOutlineThickness();
            const auto rowHeight = (float)list.getRowHeight();
            const juce::Point<float> inList { inset + 0.6f * rowHeight, inset + ((float)row + 0.5f) * rowHeight };
            testing_support::clickThroughPeer (*window, window->getLocalPoint (&list, inList), held);
        }

        const testing_support::ScopedEnvironmentVariable dummyAudio { hv::dummyAudioVariable, "1" };
        const testing_support::ScopedEnvironmentVariable dummyDevices { "TONEDIAL_DUMMY_DEVICES",
                                                                        "Dummy,Mono:1,No inputs:0" };
        testing_support::ScopedLogCapture log;
        juce::PropertySet settings;
        std::unique_ptr<Window> window;
    };

    constexpr auto replacedLine = "has none of the chosen input channels";

    struct StoredSetupCase
    {
        const char* what;
        const char* device;
        const char* inChans; // as stored: "0" none, "1" input 1, "11" both, "10" or "100" one it lacks
        bool ctrl;           // the click: Ctrl held, else a plain one
        int row;             // the tick box clicked
        const char* atStart; // inputs open once the application has started
        bool replaced;       // the stored channels gave way to the first input (logged)
        const char* afterClick;
    };

    // Named in test lists by what it is, not by its bytes.
    void PrintTo (const StoredSetupCase& c, std::ostream* out)
    {
        *out << c.what;
    }

    struct StoredSetup : ::testing::TestWithParam<StoredSetupCase>
    {
    };

    // The input never goes: a stored setup without an input the device has opens its first, a plain
    // click on the only input leaves it on, Ctrl adds the second one (and with it the input mode).
    // A device without inputs keeps playing without.
    TEST_P (StoredSetup, KeepsAnInputAndCtrlMakesItStereo)
    {
        const auto& c = GetParam();
        LiveInput app (c.device, c.inChans);

        auto* device = app.devices().getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getName(), c.device);
        EXPECT_EQ (app.activeInputs(), juce::String (c.atStart));
        EXPECT_EQ (app.log.lines().joinIntoString ("\n").contains (replacedLine), c.replaced)
            << app.log.lines().joinIntoString ("\n");

        auto* panel = app.panel();
        ASSERT_NE (panel, nullptr);
        app.openSettings();
        // The input row is there whatever the setup: with no inputs, it says so.
        ASSERT_NE (panel->inputChanList, nullptr);
        ASSERT_NE (panel->inputChanLabel, nullptr);
        EXPECT_TRUE (panel->inputChanLabel->isShowing());
        EXPECT_EQ (panel->inputChanList->items.size(), device->getInputChannelNames().size());
        ASSERT_TRUE (panel->inputChanList->isShowing());

        app.clickTickBox (
            *panel->inputChanList, c.row, c.ctrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys());
        if (!panel->inputChanList->items.isEmpty())
        {
            EXPECT_EQ (panel->inputChanList->getSelectedRow(), c.row) << "the click missed the row";
        }

        EXPECT_EQ (describe (app.devices().getAudioDeviceSetup().inputChannels), juce::String (c.afterClick));
        EXPECT_EQ (app.activeInputs(), juce::String (c.afterClick));
        // Still playing, to both outputs.
        ASSERT_NE (app.devices().getCurrentAudioDevice(), nullptr);
        EXPECT_TRUE (app.devices().getCurrentAudioDevice()->isPlaying());
        EXPECT_EQ (describe (app.devices().getCurrentAudioDevice()->getActiveOutputChannels()), "{1, 2}");

        // Two inputs bring the input mode to the settings page; one takes it away.
        auto& settingsPage = app.editor().settingsWindow.settingsComponent;
        const auto stereo = juce::String (c.afterClick) == "{1, 2}";
        if (stereo)
            EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return hasLabel (settingsPage, "Input mode:"); }));
        else
            EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return !hasLabel (settingsPage, "Input mode:"); }));
        testing_support::pumpMessages (100);
        EXPECT_EQ (hasLabel (settingsPage, "Input mode:"), stereo);

        // What the next start opens is what plays now.
        app.window.reset();
        const auto kept = app.settings.getXmlValue ("audioSetup");
        ASSERT_NE (kept, nullptr);
        juce::BigInteger keptInputs;
        keptInputs.parseString (kept->getStringAttribute ("audioDeviceInChans"), 2);
        EXPECT_EQ (describe (keptInputs), juce::String (c.afterClick));
    }

    const StoredSetupCase storedSetupCases[] = {
        // Two inputs.
        { "NoneOnTwoInputsPlain", "Dummy", "0", false, 0, "{1}", true, "{1}" },
        { "NoneOnTwoInputsCtrl", "Dummy", "0", true, 1, "{1}", true, "{1, 2}" },
        { "OneOnTwoInputsPlain", "Dummy", "1", false, 0, "{1}", false, "{1}" },
        { "OneOnTwoInputsCtrl", "Dummy", "1", true, 1, "{1}", false, "{1, 2}" },
        { "TwoOnTwoInputsPlain", "Dummy", "11", false, 0, "{1, 2}", false, "{2}" },
        { "TwoOnTwoInputsCtrl", "Dummy", "11", true, 1, "{1, 2}", false, "{1}" },
        { "MissingOnTwoInputsPlain", "Dummy", "100", false, 0, "{1}", true, "{1}" },
        { "MissingOnTwoInputsCtrl", "Dummy", "100", true, 1, "{1}", true, "{1, 2}" },
        // One input: the only one stays, whatever the click.
        { "NoneOnOneInputPlain", "Mono", "0", false, 0, "{1}", true, "{1}" },
        { "NoneOnOneInputCtrl", "Mono", "0", true, 0, "{1}", true, "{1}" },
        { "OneOnOneInputPlain", "Mono", "1", false, 0, "{1}", false, "{1}" },
        { "OneOnOneInputCtrl", "Mono", "1", true, 0, "{1}", false, "{1}" },
        { "TwoOnOneInputPlain", "Mono", "11", false, 0, "{1}", false, "{1}" },
        { "TwoOnOneInputCtrl", "Mono", "11", true, 0, "{1}", false, "{1}" },
        { "MissingOnOneInputPlain", "Mono", "10", false, 0, "{1}", true, "{1}" },
        { "MissingOnOneInputCtrl", "Mono", "10", true, 0, "{1}", true, "{1}" },
        // No inputs: nothing to open or click, and the outputs play on.
        { "NoneOnNoInputsPlain", "No inputs", "0", false, 0, "{}", false, "{}" },
        { "NoneOnNoInputsCtrl", "No inputs", "0", true, 0, "{}", false, "{}" },
        { "OneOnNoInputsPlain", "No inputs", "1", false, 0, "{}", false, "{}" },
        { "OneOnNoInputsCtrl", "No inputs", "1", true, 0, "{}", false, "{}" },
        { "TwoOnNoInputsPlain", "No inputs", "11", false, 0, "{}", false, "{}" },
        { "TwoOnNoInputsCtrl", "No inputs", "11", true, 0, "{}", false, "{}" },
        { "MissingOnNoInputsPlain", "No inputs", "100", false, 0, "{}", false, "{}" },
        { "MissingOnNoInputsCtrl", "No inputs", "100", true, 0, "{}", false, "{}" },
    };

    INSTANTIATE_TEST_SUITE_P (LiveInput,
                              StoredSetup,
                              ::testing::ValuesIn (storedSetupCases),
                              [] (const auto& testInfo) { return std::string (testInfo.param.what); });

    // After "Reset to default state" the new editor's input row lets the second input in again, although
    // the new processor starts on the device's one input.
    TEST (LiveInputReset, TheNewEditorStillOffersStereo)
    {
        LiveInput app ("Dummy", "1");
        ASSERT_EQ (app.activeInputs(), "{1}");
        ASSERT_NE (app.panel(), nullptr);

        app.window->handleMenuResult (Window::resetStateItem);
        auto* panel = app.panel();
        ASSERT_NE (panel, nullptr);
        app.openSettings();
        ASSERT_NE (panel->inputChanList, nullptr);
        ASSERT_TRUE (panel->inputChanList->isShowing());
        EXPECT_EQ (app.window->getAudioProcessor()->getMainBusNumInputChannels(), 1);

        app.clickTickBox (*panel->inputChanList, 1, juce::ModifierKeys::ctrlModifier);
        EXPECT_EQ (app.activeInputs(), "{1, 2}");
        EXPECT_TRUE (testing_support::pumpMessagesUntil (
            [&] { return hasLabel (app.editor().settingsWindow.settingsComponent, "Input mode:"); }));
    }
} // namespace
