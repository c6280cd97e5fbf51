// The audio device selector: its channel rules and texts, its rows, and how it edits a device manager.
#include "settings/HVStandaloneInOutSettingsComponent.h"
#include "standalone/DeviceSelectorRules.h"
#include "standalone/DummyAudioIODeviceType.h"
#include "standalone/HVAudioDeviceSelectorComponent.h"

#include "settings/DrawnText.h"
#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    // Channel numbers count from 0 here, as in the setup's masks, so `bits ({ 0, 1 })` is the
    // first two channels. A repeated number sets the same bit again, and an empty list gives the
    // zero mask.
    juce::BigInteger bits (std::initializer_list<int> on)
    {
        juce::BigInteger b;
        for (auto i : on)
            b.setBit (i);
        return b;
    }

    // Numbers are printed from 1, unlike in `bits`: `bits ({ 0, 1 })` reads "{1, 2}". For an empty
    // mask `getHighestBit` is -1, so the loop does not run and the result is "{}". The tests
    // compare these texts rather than the masks, so a failure shows channel numbers.
    juce::String describe (const juce::BigInteger& b)
    {
        juce::StringArray on;
        for (int i = 0; i <= b.getHighestBit(); ++i)
            if (b[i])
                on.add (juce::String (i + 1));
        return "{" + on.joinIntoString (", ") + "}";
    }

    // One call of `flipChannelRow` with the mask before and after it. `minOn` and `maxOn` count
    // channels, while `row` counts rows, which are two channels each with `stereoPairs`. The lists
    // do not own their numbers: these live as long as the table whose braces they stand in, so a
    // row must not outlast its table.
    struct FlipCase
    {
        const char* what;
        bool inputs, stereoPairs;
        int minOn, maxOn;
        std::initializer_list<int> before; // channel numbers from 0
        int row;
        bool allowSeveral;
        std::initializer_list<int> after;
    };

    TEST (DeviceSelectorRules, FlippingAChannelRow)
    {
        // With a maximum of 2 and channels 0 and 1 on, row 2 under Ctrl would make three; channel
        // 0 gives way, leaving 1 and 2. From 1 and 2, row 0 has nothing below it, so channel 2
        // goes instead. With pairs, row 1 stands for channels 2 and 3, and row 0 for channels 0
        // and 1: with only channel 1 of them on, the row still counts as on, and a click clears
        // it.
        const FlipCase cases[] = {
            { "a plain click moves the one input", true, false, 0, 2, { 0 }, 1, false, { 1 } },
            { "Ctrl adds a second input", true, false, 0, 2, { 0 }, 1, true, { 0, 1 } },
            { "Ctrl stops at the maximum, dropping the lowest below", true, false, 0, 2, { 0, 1 }, 2, true, { 1, 2 } },
            { "or the highest when none lies below", true, false, 0, 2, { 1, 2 }, 0, true, { 0, 1 } },
            { "the last input stays with minimum 1", true, false, 1, 2, { 0 }, 0, false, { 0 } },
            { "the last input goes with minimum 0", true, false, 0, 2, { 0 }, 0, false, {} },
            { "an input comes on into an empty set", true, false, 0, 2, {}, 1, false, { 1 } },
            { "outputs add up to their maximum", false, false, 0, 2, { 0 }, 1, false, { 0, 1 } },
            { "outputs beyond it move the highest", false, false, 0, 2, { 1, 2 }, 0, false, { 0, 1 } },
            { "pairs flip together", false, true, 0, 4, { 0, 1 }, 1, false, { 0, 1, 2, 3 } },
            { "a half-on pair counts as on and goes whole", false, true, 0, 4, { 1, 2, 3 }, 0, false, { 2, 3 } },
            { "input pairs move with a plain click", true, true, 0, 4, { 0, 1 }, 1, true, { 0, 1, 2, 3 } },
        };
        // Shared by all cases, so every field a case depends on has to be set again inside the
        // loop.
        AudioDeviceSetupDetails details;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            details.useStereoPairs = c.stereoPairs;
            // Both directions get the same limits, so a case needs no separate numbers for inputs
            // and outputs.
            details.minNumInputChannels = details.minNumOutputChannels = c.minOn;
            details.maxNumInputChannels = details.maxNumOutputChannels = c.maxOn;

            juce::AudioDeviceManager::AudioDeviceSetup setup;
            // Both flags start as true so that the checks below can tell which one the flip
            // cleared. The manager ignores a channel mask while its flag is on, so a flip that
            // left the flag set would have no effect once applied.
            setup.useDefaultInputChannels = setup.useDefaultOutputChannels = true;
            (c.inputs ? setup.inputChannels : setup.outputChannels) = bits (c.before);
            // The side that is not flipped gets a known mask, so a write to the wrong direction
            // shows up as a change in it.
            const auto otherSide = bits ({ 0, 1 });
            (c.inputs ? setup.outputChannels : setup.inputChannels) = otherSide;

            flipChannelRow (setup, details, c.inputs, c.row, c.allowSeveral);

            // Picks the side that was flipped; the other side must keep both its mask and its
            // default flag.
            const auto& flipped = c.inputs ? setup.inputChannels : setup.outputChannels;
            EXPECT_EQ (describe (flipped), describe (bits (c.after)));
            EXPECT_EQ (c.inputs ? setup.outputChannels : setup.inputChannels, otherSide);
            EXPECT_FALSE (c.inputs ? setup.useDefaultInputChannels : setup.useDefaultOutputChannels);
            EXPECT_TRUE (c.inputs ? setup.useDefaultOutputChannels : setup.useDefaultInputChannels);
        }
    }

    TEST (DeviceSelectorRules, PairNames)
    {
        // A shared beginning is written once, but only up to a whole word or number: "Input 11"
        // and "Input 12" give "11 + 12", not "11 + 2". The comparison ignores case, and spaces at
        // the end are dropped, as "Out 3 " with "out 4 " shows. A space in front of just one name
        // leaves no common beginning, so the second name stays whole.
        const std::tuple<const char*, const char*, const char*> cases[] = {
            { "Input 1", "Input 2", "Input 1 + 2" }, { "Input 11", "Input 12", "Input 11 + 12" },
            { "Left", "Right", "Left + Right" },     { "Out 3 ", "out 4 ", "Out 3 + 4" },
            { " Out 3", "Out 4", "Out 3 + Out 4" },  { "Mic A", "Mic B", "Mic A + B" },
        };
        for (const auto& [first, second, expected] : cases)
            EXPECT_EQ (channelPairName (first, second), expected) << first << " / " << second;
    }

    TEST (DeviceSelectorRules, RateAndBufferTexts)
    {
        // The duration is size / rate × 1000, to one decimal: 512 / 48000 gives 10.67, shown as
        // 10.7, and 480 / 48000 keeps its ".0". A rate of 0 would divide by zero; the text then
        // comes out as it does for 48000 Hz.
        const std::tuple<int, double, const char*> buffers[] = {
            { 512, 48000.0, "512 samples (10.7 ms)" },
            { 512, 0.0, "512 samples (10.7 ms)" },
            { 256, 44100.0, "256 samples (5.8 ms)" },
            { 480, 48000.0, "480 samples (10.0 ms)" },
        };
        for (const auto& [size, rate, expected] : buffers)
            EXPECT_EQ (bufferSizeText (size, rate), expected) << size << " at " << rate;

        EXPECT_EQ (sampleRateText (44100.0), "44100 Hz");
        // The rate is rounded, not cut off: truncation would show 47999 Hz.
        EXPECT_EQ (sampleRateText (47999.6), "48000 Hz");
    }

    /** A dummy device whose first input another program holds: it will not open with it. */
    struct BusyFirstInputDevice : DummyAudioIODevice
    {
        using DummyAudioIODevice::DummyAudioIODevice;

        // A text that is not empty is how a JUCE device reports that opening failed. Masks without
        // bit 0, the empty one included, pass on to the dummy device and open as usual.
        juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int size) override
        {
            if (ins[0])
                return "Input 1 is busy";
            return DummyAudioIODevice::open (ins, outs, rate, size);
        }
    };

    // Differs from the dummy type just in the device it creates, so names and channel counts come
    // from the default options.
    struct BusyFirstInputType : DummyAudioIODeviceType
    {
        BusyFirstInputType()
            : DummyAudioIODeviceType (DummyAudioOptions {})
        {
        }

        // The caller takes over the new device, as the JUCE interface demands. The type's own name
        // is handed on, so the device reports the type that made it.
        juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
        {
            return new BusyFirstInputDevice (out, in, getTypeName(), DummyAudioOptions {});
        }
    };

    // A device that will not open its first input keeps playing as it did, instead of being closed.
    TEST (DeviceSelectorRules, ADeviceRefusingItsFirstInputKeepsPlaying)
    {
        // JUCE's message system has to exist before the manager and outlive it, since the manager
        // sends its change messages through it. Being declared first, it is destroyed last.
        juce::ScopedJuceInitialiser_GUI gui;
        juce::AudioDeviceManager manager;
        // Has to come before `initialise`: a manager without any types would add the platform's
        // own, and the test would then depend on the audio hardware of the machine.
        manager.addAudioDeviceType (std::make_unique<BusyFirstInputType>());
        juce::AudioDeviceManager::AudioDeviceSetup withoutInputs;
        withoutInputs.inputDeviceName = withoutInputs.outputDeviceName = "Dummy";
        // With the flag off, the empty input mask is taken literally and the device opens without
        // inputs. Left on, the manager would ask for the first two inputs, and the busy one would
        // make `initialise` fail. The outputs keep their default, so two of them open.
        withoutInputs.useDefaultInputChannels = false;
        ASSERT_EQ (manager.initialise (2, 2, nullptr, false, {}, &withoutInputs), juce::String());
        ASSERT_EQ (describe (manager.getCurrentAudioDevice()->getActiveInputChannels()), "{}");

        // Capturing starts after the device was opened, so the message looked for can only come
        // from the call under test.
        testing_support::ScopedLogCapture log;
        AudioDeviceSetupDetails details;
        details.maxNumInputChannels = 2;
        // Asking for one input means asking for input 1, which the device refuses. The device's
        // own text comes back to the caller even though the earlier setup is restored.
        EXPECT_EQ (openFirstInputsIfNoneOpened (manager, {}, 1, details), "Input 1 is busy");

        // Fetched after the call, because a manager may drop or replace its device when a setup
        // fails; a pointer taken earlier could be stale.
        auto* device = manager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_TRUE (device->isPlaying());
        // Outputs are back as they were, and the input that was refused is not left in the mask.
        EXPECT_EQ (describe (device->getActiveOutputChannels()), "{1, 2}");
        EXPECT_EQ (describe (device->getActiveInputChannels()), "{}");
        EXPECT_TRUE (log.contains (
            "Audio device \"Dummy\" refused its first inputs (Input 1 is busy); it keeps the setup it had"))
            << log.lines().joinIntoString ("\n");
    }

    //==============================================================================
    /** A dummy device that can claim a control panel of its own and refuse one sample rate. */
    struct TestDevice : DummyAudioIODevice
    {
        // The names and the type name go to the dummy device, which reports them; the other two
        // values only steer the overrides below.
        TestDevice (
            const juce::String& out, const juce::String& in, const juce::String& deviceType, bool panel, double refused)
            : DummyAudioIODevice (out, in, deviceType, DummyAudioOptions {})
            , hasPanel (panel)
            , refusedRate (refused)
        {
        }

        bool hasControlPanel() const override { return hasPanel; }

        juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int size) override
        {
            // An exact comparison is enough, as rates are picked from a list and handed on
            // unchanged. The default of 0.0 in `TestDeviceType` matches no playable rate, so such
            // a device refuses nothing.
            if (rate == refusedRate)
                return "The device is busy";
            return DummyAudioIODevice::open (ins, outs, rate, size);
        }

        const bool hasPanel;
        const double refusedRate;
    };

    /** A device type of any name offering TestDevices. */
    struct TestDeviceType : juce::AudioIODeviceType
    {
        // The default device name is "Dummy" because the tests open the manager on that name.
        // `panel` and `refused` are kept to be given to every device this type creates.
        explicit TestDeviceType (const juce::String& name,
                                 juce::StringArray names = { "Dummy" },
                                 bool panel = false,
                                 double refused = 0.0)
            : juce::AudioIODeviceType (name)
            , deviceNames (std::move (names))
            , hasPanel (panel)
            , refusedRate (refused)
        {
        }

        // Nothing to look for: the names are fixed in the constructor.
        void scanForDevices() override {}
        // The direction is ignored, so each device is offered both as an input and as an output.
        juce::StringArray getDeviceNames (bool) const override { return deviceNames; }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        // The cast gives null for a null pointer as well as for a device of another type, and both
        // yield -1, JUCE's answer for "not one of mine". A name missing from the list gives -1
        // too, through `indexOf`.
        int getIndexOfDevice (juce::AudioIODevice* d, bool asInput) const override
        {
            auto* device = dynamic_cast<TestDevice*> (d);
            return device == nullptr ? -1
                                     : deviceNames.indexOf (asInput ? device->getInputName() : device->getOutputName());
        }
        // Has input and output chosen apart from each other, which gives the panel a box for each.
        bool hasSeparateInputsAndOutputs() const override { return true; }
        juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
        {
            // Without either name there is nothing to open. One name is enough, for a device used
            // in one direction.
            if (out.isEmpty() && in.isEmpty())
                return nullptr;
            return new TestDevice (out, in, getTypeName(), hasPanel, refusedRate);
        }

        const juce::StringArray deviceNames;
        const bool hasPanel;
        const double refusedRate;
    };

    /** A device manager with the given types, opened on the first, and a selector on it laid out with
        round metrics: rows 30 high, text 20, gaps 10, controls from x 300, labels from x 10, 280 wide. */
    struct SelectorFixture : ::testing::Test
    {
        // Returns nothing because the `ASSERT` macros leave the function with a plain `return`,
        // which does not compile in one that gives back a value.
        void
        open (std::vector<std::unique_ptr<juce::AudioIODeviceType>> types, int maxInputs = 2, bool stereoPairs = false)
        {
            // The manager takes ownership of the types, so the vector holds null pointers
            // afterwards. Their order matters: it is also the order of the items in the device
            // type box.
            for (auto& type : types)
                manager.addAudioDeviceType (std::move (type));
            ASSERT_EQ (manager.initialise (2, 2, nullptr, false, "Dummy"), juce::String());
            // No inputs or outputs are required (both minimums are 0), up to `maxInputs` inputs
            // and 2 outputs are allowed, and the MIDI parts are off. The last flag asks for the
            // advanced-settings button, which has a test of its own.
            selector = std::make_unique<HVAudioDeviceSelectorComponent> (
                manager, 0, maxInputs, 0, 2, false, false, stereoPairs, false);
            // A real error box would wait for a user. Collecting the texts as "title: message"
            // lets a test count them and compare them exactly. The lambda refers to the fixture,
            // which owns the selector and therefore outlives it.
            selector->showErrorBox = [this] (const juce::String& title, const juce::String& message)
            { errors.add (title + ": " + message); };
            // The metrics have to be in place before the bounds are set, because the layout that
            // follows from the bounds reads them. Round values keep the expected positions easy to
            // work out by hand.
            selector->rowHeight = 30.0f;
            selector->textHeight = 20.0f;
            selector->rowGap = 10.0f;
            selector->controlX = 300.0f;
            selector->labelX = 10.0f;
            selector->labelWidth = 280.0f;
            selector->setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 600.0f });
        }

        void openOnDummy (DummyAudioOptions options = {}, int maxInputs = 2, bool stereoPairs = false)
        {
            // Filled with `push_back` since a `unique_ptr` cannot be copied out of an initializer
            // list.
            std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
            types.push_back (std::make_unique<DummyAudioIODeviceType> (std::move (options)));
            open (std::move (types), maxInputs, stereoPairs);
        }

        // Call it again after a change of device type: the selector then builds another panel, and
        // a reference from before would point to the old one.
        AudioDeviceSettingsPanel& panel() { return *selector->audioDeviceSettingsComp; }

        /** Picks an item as a user would: the box's change action runs at once. */
        static void choose (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }

        // The order of these members counts, as they are destroyed from the last to the first: the
        // selector goes before the manager it refers to, and both go before JUCE's message system.
        juce::ScopedJuceInitialiser_GUI gui;
        juce::AudioDeviceManager manager;
        std::unique_ptr<HVAudioDeviceSelectorComponent> selector;
        juce::StringArray errors;
    };

    // For a label, `what` is also the text it has to show. The bounds are relative to the panel,
    // not to the selector.
    struct Placed
    {
        const char* what;
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };

    // Rows: input 0, output 40, input channels 80 (90 high), output channels 180, rate 280, buffer 320,
    // the test button at 375 (30 + 2.5 gaps below the buffer row), the meter beside it.
    TEST_F (SelectorFixture, OneDeviceTypeLaysOutTheRowsFromTheTop)
    {
        openOnDummy();
        // With a single type there is nothing to choose, so the type row is left out and the panel
        // starts at the top.
        ASSERT_EQ (selector->deviceTypeDropDown, nullptr);
        ASSERT_EQ (selector->deviceTypeDropDownLabel, nullptr);
        ASSERT_NE (selector->audioDeviceSettingsComp, nullptr);
        auto& p = panel();
        EXPECT_EQ (p.getY(), 0);

        // A channel list is three rows high (90), and a gap of 10 follows each row: 80 + 90 + 10 =
        // 180, then 180 + 90 + 10 = 280. Labels are centred on their row, (30 - 20) / 2 = 5 below
        // its top, and end at 10 + 280 = 290, short of the controls. The meter starts at 300 + 115
        // + 20 = 435 and is centred on the button: 375 + (34 - 30) / 2 = 377.
        const Placed placed[] = {
            { "input box", p.inputDeviceDropDown.get(), { 300, 0, 500, 30 } },
            { "output box", p.outputDeviceDropDown.get(), { 300, 40, 500, 30 } },
            { "input channels", p.inputChanList.get(), { 300, 80, 500, 90 } },
            { "output channels", p.outputChanList.get(), { 300, 180, 500, 90 } },
            { "rate box", p.sampleRateDropDown.get(), { 300, 280, 500, 30 } },
            { "buffer box", p.bufferSizeDropDown.get(), { 300, 320, 500, 30 } },
            // 3.4 × 1.7 × 20 = 115.6 wide; the meter 2 × (30 - 20) further right.
            { "test button", p.testButton.get(), { 300, 375, 115, 34 } },
            { "level meter", p.inputLevelMeter.get(), { 435, 377, 115, 30 } },
            { "Input:", p.inputDeviceLabel.get(), { 10, 5, 280, 20 } },
            { "Output:", p.outputDeviceLabel.get(), { 10, 45, 280, 20 } },
            { "Input channels:", p.inputChanLabel.get(), { 10, 85, 280, 20 } },
            { "Output channels:", p.outputChanLabel.get(), { 10, 185, 280, 20 } },
            { "Sample rate:", p.sampleRateLabel.get(), { 10, 285, 280, 20 } },
            { "Audio buffer size:", p.bufferSizeLabel.get(), { 10, 325, 280, 20 } },
        };
        for (const auto& c : placed)
        {
            SCOPED_TRACE (c.what);
            // Ends the test at a missing control, before the lines below use the pointer.
            ASSERT_NE (c.component, nullptr);
            EXPECT_TRUE (c.component->isVisible());
            // The expected bounds hold only for children of the panel, since JUCE measures them
            // from the parent.
            EXPECT_EQ (c.component->getParentComponent(), &p);
            EXPECT_EQ (c.component->getBounds(), c.bounds);
            // The table mixes labels with other controls; the cast is null for the others, so text
            // and alignment are checked for labels alone.
            if (auto* label = dynamic_cast<juce::Label*> (c.component))
            {
                EXPECT_EQ (label->getText(), c.what);
                EXPECT_EQ (label->getJustificationType(), juce::Justification::centredRight);
            }
        }

        // Rows of 30; the outline takes (int)(0.007 × 500) = 3 off every side.
        EXPECT_EQ (p.inputChanList->getRowHeight(), 30);
        EXPECT_EQ (p.inputChanList->getOutlineThickness(), 3);
        EXPECT_EQ (p.inputChanList->items, juce::StringArray ("Input 1", "Input 2"));
        EXPECT_EQ (p.outputChanList->items, juce::StringArray ("Output 1", "Output 2"));

        EXPECT_EQ (p.testButton->getName(), "Test");
        EXPECT_EQ (p.testButton->getTooltip(), "Plays a test tone");
        EXPECT_TRUE (p.testButton->isEnabled());
        // A dummy device has no panel of its own, nor do ALSA and JACK.
        EXPECT_EQ (p.showUIButton, nullptr);
        EXPECT_EQ (p.resetDeviceButton, nullptr);
        EXPECT_EQ (p.showAdvancedSettingsButton, nullptr);
    }

    // Without inputs the input rows stay empty: the others keep their places.
    TEST_F (SelectorFixture, RowsKeepTheirPlacesWhenAControlIsMissing)
    {
        // A maximum of 0 inputs removes the box, its label, the channel list and the meter
        // together.
        openOnDummy ({}, 0);
        auto& p = panel();
        EXPECT_EQ (p.inputDeviceDropDown, nullptr);
        EXPECT_EQ (p.inputDeviceLabel, nullptr);
        EXPECT_EQ (p.inputChanList, nullptr);
        EXPECT_EQ (p.inputLevelMeter, nullptr);
        ASSERT_NE (p.outputDeviceDropDown, nullptr);
        // The same 40, 180 and 320 as in the full layout: a row's place is fixed and does not move
        // up into an empty one.
        EXPECT_EQ (p.outputDeviceDropDown->getY(), 40);
        EXPECT_EQ (p.outputChanList->getY(), 180);
        EXPECT_EQ (p.bufferSizeDropDown->getY(), 320);
    }

    // A second device type brings the type row; the panel starts below it.
    TEST_F (SelectorFixture, TwoDeviceTypesShowTheTypeRow)
    {
        std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
        types.push_back (std::make_unique<DummyAudioIODeviceType> (DummyAudioOptions {}));
        // This type also offers a device called "Dummy", so the device name stays the same across
        // the switch and the checks have to go by the type's name.
        types.push_back (std::make_unique<TestDeviceType> ("Other"));
        open (std::move (types));

        ASSERT_NE (selector->deviceTypeDropDown, nullptr);
        ASSERT_NE (selector->deviceTypeDropDownLabel, nullptr);
        EXPECT_EQ (selector->deviceTypeDropDownLabel->getText(), "Audio device type:");
        EXPECT_TRUE (selector->deviceTypeDropDownLabel->isVisible());
        EXPECT_EQ (selector->deviceTypeDropDownLabel->getParentComponent(), selector.get());
        EXPECT_EQ (selector->deviceTypeDropDownLabel->getBounds(), juce::Rectangle<int> (10, 5, 280, 20));
        EXPECT_EQ (selector->deviceTypeDropDown->getNumItems(), 2);
        EXPECT_EQ (selector->deviceTypeDropDown->getText(), "Dummy");
        // 1000 × 0.515 × 0.6 = 309 wide.
        EXPECT_EQ (selector->deviceTypeDropDown->getBounds(), juce::Rectangle<int> (300, 0, 309, 30));
        // The panel: one row and the type gap (1) below the top.
        EXPECT_EQ (panel().getY(), 31);
        // The selector remembers which type its panel was built for; below, this has to follow the
        // choice along with the panel.
        EXPECT_EQ (selector->audioDeviceSettingsCompType, "Dummy");

        // Choosing the other type makes it current and rebuilds the panel for it.
        choose (*selector->deviceTypeDropDown, 2);
        EXPECT_EQ (manager.getCurrentAudioDeviceType(), "Other");
        EXPECT_EQ (selector->audioDeviceSettingsCompType, "Other");
        // `panel()` is asked again here, as the choice above has replaced the panel.
        EXPECT_EQ (panel().type.getTypeName(), "Other");
        EXPECT_EQ (selector->deviceTypeDropDown->getText(), "Other");
    }

    // Another input device keeps the inputs chosen so far; another output device takes its defaults.
    TEST_F (SelectorFixture, DeviceChangesKeepTheInputsAndResetTheOutputs)
    {
        DummyAudioOptions options;
        options.deviceNames = { "Dummy", "Dummy 2" };
        openOnDummy (options);

        // Starting from the current setup keeps device names, rate and buffer size, so only the
        // channels change.
        auto setup = manager.getAudioDeviceSetup();
        // Without this the manager would ignore the two masks below and open its defaults.
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        // The second channel alone is a choice the defaults would not make, since they begin with
        // the first. So "{2}" afterwards means kept, and "{1}" means reset.
        setup.inputChannels = bits ({ 1 });
        setup.outputChannels = bits ({ 1 });
        ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), juce::String());

        auto& p = panel();
        ASSERT_NE (p.inputDeviceDropDown, nullptr);
        EXPECT_EQ (p.inputDeviceDropDown->getNumItems(), 3); // both devices and "<< none >>"
        EXPECT_EQ (p.inputDeviceDropDown->getItemText (2), "<< none >>");
        EXPECT_EQ (p.inputDeviceDropDown->getItemId (2), -1);

        // Device items carry their place in the list plus one as id, so 2 is "Dummy 2".
        choose (*p.inputDeviceDropDown, 2);
        auto now = manager.getAudioDeviceSetup();
        EXPECT_EQ (now.inputDeviceName, "Dummy 2");
        EXPECT_EQ (describe (now.inputChannels), "{2}");
        // The setup says what was asked for, the device what is really open; the two are checked
        // separately because they can differ.
        EXPECT_EQ (describe (manager.getCurrentAudioDevice()->getActiveInputChannels()), "{2}");
        EXPECT_EQ (p.inputDeviceDropDown->getText(), "Dummy 2");

        // The manager's defaults: as many channels as were on, from the first.
        choose (*p.outputDeviceDropDown, 2);
        now = manager.getAudioDeviceSetup();
        EXPECT_EQ (now.outputDeviceName, "Dummy 2");
        EXPECT_EQ (describe (now.outputChannels), "{1}");
        EXPECT_EQ (describe (now.inputChannels), "{2}");
        EXPECT_TRUE (errors.isEmpty());
    }

    /** Dummy devices of two inputs ("Dummy", "Dummy 2"), one ("Mono") and none ("No inputs"). */
    DummyAudioOptions devicesOfTwoOneAndNoInputs()
    {
        // "Dummy" and "Dummy 2" have no entry in `inputCounts` and keep the two inputs of a plain
        // dummy device. The order of the names sets the ids in the input box, 1 to 4, which the
        // tests below rely on.
        DummyAudioOptions options;
        options.deviceNames = { "Dummy", "Dummy 2", "Mono", "No inputs" };
        options.inputCounts = { { "Mono", 1 }, { "No inputs", 0 } };
        return options;
    }

    // `what` becomes part of the test's name, so it has to be unique and made of letters, digits
    // and underscores. `before` counts channels from 0, while `after` is the text of `describe`
    // and counts from 1.
    struct InputDeviceCase
    {
        const char* what;
        bool stereoPairs;
        std::initializer_list<int> before; // input channels on "Dummy", from 0
        bool viaNone;                      // "<< none >>" chosen first
        int device;                        // the input box's item id: 2 "Dummy 2", 3 "Mono"
        const char* after;
        bool replaced; // none of the channels asked for was there: the change is logged
    };

    // Adds the parameter to the fixture, so each row of the table runs as its own test with a
    // fresh manager and selector.
    struct InputDeviceChange : SelectorFixture, ::testing::WithParamInterface<InputDeviceCase>
    {
    };

    // Another input device never opens without an input: channels it lacks give way to its first.
    TEST_P (InputDeviceChange, OpensWithAnInputChannel)
    {
        const auto& c = GetParam();
        openOnDummy (devicesOfTwoOneAndNoInputs(), 2, c.stereoPairs);
        testing_support::ScopedLogCapture log;

        auto setup = manager.getAudioDeviceSetup();
        // Needed for the mask in the next line to count. The outputs are left to their defaults,
        // as these cases are about inputs.
        setup.useDefaultInputChannels = false;
        setup.inputChannels = bits (c.before);
        ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), juce::String());
        testing_support::pumpMessages (50); // the panel hears of it

        auto& p = panel();
        if (c.viaNone)
        {
            // Choosing no input device empties the name and the mask in the setup, so the channels
            // chosen before can no longer be read from it when the next device is picked.
            choose (*p.inputDeviceDropDown, -1);
            ASSERT_EQ (manager.getAudioDeviceSetup().inputDeviceName, juce::String());
            ASSERT_TRUE (manager.getAudioDeviceSetup().inputChannels.isZero());
            // Lets the panel take in the change before the next choice, as it would between two
            // clicks of a user.
            testing_support::pumpMessages (50);
        }

        choose (*p.inputDeviceDropDown, c.device);
        const auto now = manager.getAudioDeviceSetup();
        // An item's id is its index plus one, so id 3 ("Mono") is at index 2.
        EXPECT_EQ (now.inputDeviceName, p.inputDeviceDropDown->getItemText (c.device - 1));
        // The setup must be trimmed as well as the device: after inputs 1 and 2 on "Mono" it has
        // to read "{1}", not a channel that device lacks.
        EXPECT_EQ (describe (now.inputChannels), c.after);
        EXPECT_EQ (describe (manager.getCurrentAudioDevice()->getActiveInputChannels()), c.after);
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

        // Compares presence with expectation, so the message must also be missing when at least
        // one chosen channel survived. The captured lines are printed if the two disagree.
        EXPECT_EQ (log.lines().joinIntoString ("\n").contains ("has none of the chosen input channels"), c.replaced)
            << log.lines().joinIntoString ("\n");
    }

    // Input 2 on a one-input device leaves nothing, so input 1 is opened and the change logged;
    // inputs 1 and 2 leave input 1, which needs no message. After "<< none >>" the number of
    // inputs in use before still counts: two come back as "{1, 2}", and one as "{1}". The table
    // has to stay at namespace scope: gtest copies the rows, but a copied `initializer_list` still
    // points to the numbers stored with this table.
    const InputDeviceCase inputDeviceCases[] = {
        { "Input2ThenAOneInputDevice", false, { 1 }, false, 3, "{1}", true },
        { "BothInputsThenAOneInputDeviceKeepInput1", false, { 0, 1 }, false, 3, "{1}", false },
        { "Input2StaysOnAnotherTwoInputDevice", false, { 1 }, false, 2, "{2}", false },
        { "NoneThenADevice", false, { 1 }, true, 2, "{1}", true },
        { "NoneThenAOneInputDevice", false, { 1 }, true, 3, "{1}", true },
        { "StereoInUseThenNoneThenADevice", false, { 0, 1 }, true, 2, "{1, 2}", true },
        { "PairsNoneThenADevice", true, { 0, 1 }, true, 2, "{1, 2}", true },
        { "PairsNoneThenAOneInputDevice", true, { 0, 1 }, true, 3, "{1}", true },
    };

    // The last argument names each test after its row instead of a running index, so a failing
    // case can be found and run by name.
    INSTANTIATE_TEST_SUITE_P (DeviceSelector,
                              InputDeviceChange,
                              ::testing::ValuesIn (inputDeviceCases),
                              [] (const auto& testInfo) { return std::string (testInfo.param.what); });

    // Rate and buffer boxes list what the device offers and apply the choice.
    TEST_F (SelectorFixture, RateAndBufferBoxesApplyTheChoice)
    {
        openOnDummy();
        auto& p = panel();
        ASSERT_NE (p.sampleRateDropDown, nullptr);
        ASSERT_NE (p.bufferSizeDropDown, nullptr);
        EXPECT_EQ (p.sampleRateDropDown->getItemText (0), "44100 Hz");
        // An item's id is the rate itself in Hz, which is why `choose` below is given 48000.
        EXPECT_EQ (p.sampleRateDropDown->getItemId (1), 48000);

        // The device starts at 44100 Hz, and 512 / 44100 is 11.6 ms.
        EXPECT_EQ (p.bufferSizeDropDown->getItemText (1), "512 samples (11.6 ms)");

        // The device is reopened during this call, so its rate can be read at once. The panel's
        // texts follow later, when the manager's change message arrives.
        choose (*p.sampleRateDropDown, 48000);
        EXPECT_EQ (manager.getCurrentAudioDevice()->getCurrentSampleRate(), 48000.0);
        // The panel hears of the change from the manager and lists the durations at the new rate.
        EXPECT_TRUE (testing_support::pumpMessagesUntil (
            [&p] { return p.bufferSizeDropDown->getItemText (1) == "512 samples (10.7 ms)"; }));
        EXPECT_EQ (p.sampleRateDropDown->getText(), "48000 Hz");

        // Here the id is the buffer size in samples, not a position in the list.
        choose (*p.bufferSizeDropDown, 256);
        EXPECT_EQ (manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 256);
        EXPECT_TRUE (errors.isEmpty());
    }

    // A device that will not open at the chosen rate says why, under the one title.
    TEST_F (SelectorFixture, ARefusedSetupShowsTheErrorBox)
    {
        std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
        // The refused rate is one the device still offers, so it can be picked in the box and
        // fails only on opening.
        types.push_back (std::make_unique<TestDeviceType> ("Picky", juce::StringArray ("Dummy"), false, 48000.0));
        open (std::move (types));
        // Makes sure the device came up at another rate than the refused one; otherwise the choice
        // below would change nothing.
        ASSERT_EQ (manager.getCurrentAudioDevice()->getCurrentSampleRate(), 44100.0);

        choose (*panel().sampleRateDropDown, 48000);
        ASSERT_EQ (errors.size(), 1);
        // The part before ": " is the title and the part after it the text returned by
        // `TestDevice::open`, joined by the fixture's error callback.
        EXPECT_EQ (errors[0], "Error when trying to open audio device!: The device is busy");

        // Channel flips the manager refuses are not reported.
        errors.clear();
        panel().inputChanList->flipEnablement (1, false);
        EXPECT_TRUE (errors.isEmpty());
    }

    // With the device closed the panel shrinks to its two device boxes, both on "<< none >>".
    TEST_F (SelectorFixture, NoCurrentDeviceLeavesOnlyTheDeviceBoxes)
    {
        openOnDummy();
        manager.closeAudioDevice();
        auto& p = panel();
        // The manager announces the closing through the message queue, so the panel still has its
        // channel lists until messages have been handled. The wait ends as soon as the input list
        // is gone.
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&p] { return p.inputChanList == nullptr; }));

        EXPECT_EQ (p.inputChanList, nullptr);
        EXPECT_EQ (p.outputChanList, nullptr);
        EXPECT_EQ (p.sampleRateDropDown, nullptr);
        EXPECT_EQ (p.bufferSizeDropDown, nullptr);
        // A label goes with its control, so no text is left beside an empty row.
        EXPECT_EQ (p.sampleRateLabel, nullptr);
        EXPECT_EQ (p.inputChanLabel, nullptr);
        // The device boxes must stay, as they are the way to open a device again.
        ASSERT_NE (p.inputDeviceDropDown, nullptr);
        // -1 is the id of the "<< none >>" item, not an empty selection, which would be 0 in a
        // JUCE box.
        EXPECT_EQ (p.inputDeviceDropDown->getSelectedId(), -1);
        EXPECT_EQ (p.outputDeviceDropDown->getText(), "<< none >>");
        // There is no device left to play the tone on.
        EXPECT_FALSE (p.testButton->isEnabled());
    }

    // A click on a tick box flips that channel in the device manager; Ctrl lets a second input join.
    TEST_F (SelectorFixture, ClicksOnTheTickBoxesFlipChannels)
    {
        openOnDummy();
        auto& list = *panel().inputChanList;
        // The clicks below are worked out from both inputs being on.
        ASSERT_EQ (manager.getAudioDeviceSetup().inputChannels, bits ({ 0, 1 }));

        // Calls the list's own click handler, so the test covers the hit test on the tick box too.
        // Rows are 30 high, so y 15 is the middle of a row; x decides between the tick box (10)
        // and the name (100).
        const auto click = [&list] (int row, float x, juce::ModifierKeys mods)
        {
            const juce::Point<float> at { x, 15.0f };
            list.listBoxItemClicked (row, testing_support::mouseEvent (list, at, mods, at));
        };
        // Reads the setup anew at each call, so every check sees the state after the latest click.
        const auto inputs = [this] { return describe (manager.getAudioDeviceSetup().inputChannels); };

        // Input 1 was on with input 2: a plain click turns it off (the minimum is 0).
        click (0, 10.0f, {});
        EXPECT_EQ (inputs(), "{2}");
        // Off, it comes on alone.
        click (0, 10.0f, {});
        EXPECT_EQ (inputs(), "{1}");
        // A plain click would have moved the one input from 1 to 2; with Ctrl both stay on, which
        // the maximum of 2 allows.
        click (1, 10.0f, juce::ModifierKeys::ctrlModifier);
        EXPECT_EQ (inputs(), "{1, 2}");
        // A click on the name, right of the tick box, only selects the row.
        click (0, 100.0f, {});
        EXPECT_EQ (inputs(), "{1, 2}");
        EXPECT_EQ (list.getSelectedRow(), 0);
        // The flips have reached the open device, not merely the stored setup.
        EXPECT_EQ (describe (manager.getCurrentAudioDevice()->getActiveInputChannels()), "{1, 2}");
    }

    // The channel lists draw a dark rounded well on the page colour, with no outline over the rows.
    TEST_F (SelectorFixture, ChannelListsAreDarkWellsWithoutAnOutline)
    {
        openOnDummy();
        auto& list = *panel().outputChanList;
        const auto colours = HVColors::getInstance();
        // At scale 1 a pixel of the image is a point of the list, here 500 by 90. The snapshot
        // holds the list and its children but not its parents, so the page colour outside the
        // corner has to be painted by the list itself.
        const auto image = list.createComponentSnapshot (list.getLocalBounds(), true, 1.0f);

        // The rounded corner leaves the page colour; inside the well and along its edge, the well's.
        EXPECT_EQ (image.getPixelAt (0, 0), colours->panelBackground);
        // x 1 and x 498 lie in the 3-wide strips at the sides that the outline takes up, where a
        // drawn outline would show. The point at y 85 is below both rows, which end at 3 + 2 × 30
        // = 63, so the well must fill the empty part of the list as well.
        EXPECT_EQ (image.getPixelAt (1, 45), colours->listBackground);
        EXPECT_EQ (image.getPixelAt (250, 85), colours->listBackground);
        EXPECT_EQ (image.getPixelAt (498, 60), colours->listBackground);
    }

    // The advanced-settings toggle, when asked for, names what a click will do next.
    TEST (DeviceSelectorAdvancedButton, TogglesItsText)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        juce::AudioDeviceManager manager;
        manager.addAudioDeviceType (std::make_unique<DummyAudioIODeviceType> (DummyAudioOptions {}));
        ASSERT_EQ (manager.initialise (2, 2, nullptr, false, "Dummy"), juce::String());
        // Built without the fixture, which passes false for the last flag; true asks for the
        // button.
        HVAudioDeviceSelectorComponent selector (manager, 0, 2, 0, 2, false, false, false, true);

        auto* button = selector.audioDeviceSettingsComp->showAdvancedSettingsButton.get();
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getButtonText(), "Show advanced settings...");
        // Two clicks lead through both states and back to the first text, so the toggle is checked
        // in each direction.
        for (const auto* expected : { "Hide advanced settings...", "Show advanced settings..." })
        {
            // `triggerClick` only posts the click, so nothing has changed until messages are
            // pumped.
            button->triggerClick();
            ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return button->getButtonText() == expected; }));
            // JUCE keeps a button's name apart from its text, so the name has to be updated as
            // well.
            EXPECT_EQ (button->getName(), expected);
        }
    }

    // `hasPanel` is what the device claims, `buttons` what the selector should make of it.
    struct PanelCase
    {
        const char* type;
        bool hasPanel, buttons;
    };

    // "Control Panel" and "Reset Device" come only with a device's own panel, and never for ALSA or JACK.
    TEST (DeviceSelectorPanelButtons, OnlyForDevicesWithAPanelOfTheirOwn)
    {
        // The ALSA and JACK devices claim a panel on purpose: this shows that the type's name
        // alone rules the buttons out. The two "Other" rows differ only in the claim, which
        // decides for all remaining types.
        const PanelCase cases[] = {
            { "ALSA", true, false },
            { "JACK", true, false },
            { "Other", true, true },
            { "Other", false, false },
        };
        // One for all cases, outside the loop, so that it outlives every manager and selector made
        // inside it.
        juce::ScopedJuceInitialiser_GUI gui;

        for (const auto& c : cases)
        {
            // Two rows share the type "Other", so the trace has to name the panel too to tell them
            // apart.
            SCOPED_TRACE (juce::String (c.type) + (c.hasPanel ? " with a panel" : ""));
            juce::AudioDeviceManager manager;
            manager.addAudioDeviceType (
                std::make_unique<TestDeviceType> (c.type, juce::StringArray ("Dummy"), c.hasPanel));
            ASSERT_EQ (manager.initialise (2, 2, nullptr, false, "Dummy"), juce::String());
            // The rule is checked directly first and then through the panel below, which separates
            // a wrong rule from a panel that does not follow it.
            EXPECT_EQ (offersControlPanel (manager.getCurrentAudioDevice()), c.buttons);

            HVAudioDeviceSelectorComponent selector (manager, 0, 2, 0, 2, false, false, false, false);
            auto& p = *selector.audioDeviceSettingsComp;
            EXPECT_EQ (p.showUIButton != nullptr, c.buttons);
            EXPECT_EQ (p.resetDeviceButton != nullptr, c.buttons);
            if (c.buttons)
            {
                EXPECT_EQ (p.showUIButton->getName(), "Control Panel");
                EXPECT_EQ (p.resetDeviceButton->getName(), "Reset Device");
            }
        }
        // With no open device there is no panel to offer; null is a valid argument here and gives
        // false.
        EXPECT_FALSE (offersControlPanel (nullptr));
    }

    // MIDI inputs are listed by their whole names, also names without a space.
    TEST (MidiInputList, ShowsWholeNames)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        juce::AudioDeviceManager manager;
        HVDeviceSelector::MidiInputSelectorComponentListBox list (manager, "(No MIDI inputs available)");
        // The items are set by hand, so the MIDI devices connected to the machine have no part in
        // the result. One name has a space and the other has none.
        list.items = { juce::MidiDeviceInfo ("IAC Bus1", "iac"), juce::MidiDeviceInfo ("Keyboard", "kb") };
        list.setRowHeight (24);
        list.setBounds (0, 0, 300, 100);

        // A list item is painted by a method of the list, but the text helper works on a
        // component. This one passes its `paint` on to the list for a single row.
        struct Row : juce::Component
        {
            Row (HVDeviceSelector::MidiInputSelectorComponentListBox& l, int r)
                : owner (l)
                , index (r)
            {
            }
            void paint (juce::Graphics& g) override
            {
                // The last argument says that the row is not selected.
                owner.paintListBoxItem (index, g, getWidth(), getHeight(), false);
            }
            // Only a reference, so the list must outlive the row; each row is a local of the loop
            // below.
            HVDeviceSelector::MidiInputSelectorComponentListBox& owner;
            int index;
        };

        for (int row = 0; row < 2; ++row)
        {
            Row painted (list, row);
            painted.setBounds (0, 0, 300, 24);
            // The helper returns the drawn text without spaces, so the expected name loses its
            // own: "IAC Bus1" is compared as "IACBus1". Joining with "|" makes a name broken into
            // two lines fail as well.
            EXPECT_EQ (testing_support::drawnTextLines (painted).joinIntoString ("|"),
                       testing_support::withoutSpaces (list.items[row].name));
        }
    }

    // The product's input/output page, in its shape in the settings window (0.79 w by 0.69 w), with
    // the selector on a dummy device type.
    struct InOutPage
    {
        // The steps depend on each other: the manager is opened before the selector is built on
        // it, and the page gets its size before the selector is added, because the selector's
        // metrics are fractions of that size.
        explicit InOutPage (DummyAudioOptions options)
        {
            manager.addAudioDeviceType (std::make_unique<DummyAudioIODeviceType> (std::move (options)));
            // Only one input is requested, although the device may have more. The error is stored
            // for the test to check, since gtest's `ASSERT` macros cannot be used in a
            // constructor.
            openError = manager.initialise (1, 2, nullptr, false, "Dummy");
            page.setFloatBounds ({ 0.0f, 0.0f, 780.0f, 690.0f });
            page.addDeviceSelector (manager, 2, 2, mute);
            // Null if the page holds no selector or one of another class, so the tests check this
            // pointer first.
            selector = dynamic_cast<HVAudioDeviceSelectorComponent*> (page.deviceSelector.get());
        }

        // Destroyed in reverse, as in `SelectorFixture`: the page with its selector goes before
        // the manager, and JUCE's message system goes last.
        juce::ScopedJuceInitialiser_GUI gui;
        juce::AudioDeviceManager manager;
        juce::String openError;
        juce::Value mute { true };
        HVStandaloneInOutSettingsComponent page;
        // Points into the page, which owns the selector.
        HVAudioDeviceSelectorComponent* selector = nullptr;
    };

    // The input/output page puts the selector on the dummy device below its mute row, in its columns.
    TEST (InOutPageSelector, LinesUpWithTheMuteRowOnTheDummyDevice)
    {
        InOutPage inOut { DummyAudioOptions {} };
        ASSERT_EQ (inOut.openError, juce::String());
        ASSERT_NE (inOut.selector, nullptr);
        auto& page = inOut.page;
        auto& manager = inOut.manager;
        auto* selector = inOut.selector;
        // For a page 780 wide: controls from x 249.6, rows 35.1 high, text 23.4, labels 226.2 wide
        // from x 11.7. The gap between rows is the one metric taken from the height: 0.03 × 690 =
        // 20.7.
        EXPECT_FLOAT_EQ (selector->controlX, 0.32f * 780.0f);
        EXPECT_FLOAT_EQ (selector->rowHeight, 1.5f * 0.03f * 780.0f);
        EXPECT_FLOAT_EQ (selector->textHeight, 0.03f * 780.0f);
        EXPECT_FLOAT_EQ (selector->rowGap, 0.03f * 690.0f);
        EXPECT_FLOAT_EQ (selector->labelWidth, 0.29f * 780.0f);
        EXPECT_FLOAT_EQ (selector->labelX, 0.015f * 780.0f);
        EXPECT_EQ (selector->typeRowGap, 1.0f);
        // One input, no MIDI, no pairs, no advanced button.
        EXPECT_EQ (selector->midiInputsList, nullptr);
        EXPECT_EQ (selector->midiOutputSelector, nullptr);

        auto& p = *selector->audioDeviceSettingsComp;
        ASSERT_NE (p.inputDeviceDropDown, nullptr);
        EXPECT_EQ (p.showAdvancedSettingsButton, nullptr);
        EXPECT_EQ (p.inputDeviceDropDown->getText(), "Dummy");
        EXPECT_EQ (p.outputDeviceDropDown->getText(), "Dummy");
        // Both of the device's inputs are listed, though just one of them is open.
        EXPECT_EQ (p.inputChanList->items, juce::StringArray ("Input 1", "Input 2"));
        // The page allows two inputs, but `initialise` was asked for one, and adding the selector
        // must not widen that.
        EXPECT_EQ (describe (manager.getAudioDeviceSetup().inputChannels), "{1}");

        // The boxes start where the mute switch does, the labels where the feedback label does.
        const auto inPage = [&page] (juce::Component& c) { return page.getLocalArea (&c, c.getLocalBounds()); };
        EXPECT_EQ (inPage (*p.inputDeviceDropDown).getX(), page.muteButton.getX());
        // The label's x is a whole number while 0.015 × 780 is 11.7, hence the tolerance of 1.
        EXPECT_NEAR (inPage (*p.inputDeviceLabel).getX(), 0.015f * 780.0f, 1.0f);
        EXPECT_LT (inPage (*p.inputDeviceLabel).getRight(), page.muteButton.getX());
        EXPECT_GT (inPage (*p.inputDeviceDropDown).getY(), page.muteButton.getBottom());
        // The test button is in the lowest row, so if it fits, the rows above it do too.
        EXPECT_LE (inPage (*p.testButton).getBottom(), selector->getBottom());

        const auto lines = testing_support::drawnTextLines (page);
        // Written without spaces because that is how the helper returns drawn text. The search
        // runs over all lines joined together, so a text may also be just a part of a line.
        for (const auto* text : { "Feedbackprotection:",
                                  "Input:",
                                  "Output:",
                                  "Inputchannels:",
                                  "Outputchannels:",
                                  "Samplerate:",
                                  "Audiobuffersize:",
                                  "Input1",
                                  "Output2",
                                  "44100Hz",
                                  "512samples(11.6ms)",
                                  "Test" })
            EXPECT_TRUE (lines.joinIntoString ("|").contains (text)) << text << " in " << lines.joinIntoString ("|");

        const auto snapshot = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
        // Stores the page as a picture to look at; the test checks only that saving worked, not
        // what the picture shows.
        EXPECT_TRUE (testing_support::saveArtefact (snapshot, "standalone-inout-page-dummy.png"));
    }
    // On the product's page: an input device without inputs keeps the channel row, which names it as
    // such; a one-input device then opens with its input on.
    TEST (InOutPageSelector, NamesAnInputDeviceWithoutInputs)
    {
        InOutPage inOut { devicesOfTwoOneAndNoInputs() };
        ASSERT_EQ (inOut.openError, juce::String());
        ASSERT_NE (inOut.selector, nullptr);
        auto& page = inOut.page;
        auto& manager = inOut.manager;
        auto& p = *inOut.selector->audioDeviceSettingsComp;
        ASSERT_NE (p.inputDeviceDropDown, nullptr);

        // Id 4 is the fourth name in `devicesOfTwoOneAndNoInputs`, the device without inputs.
        p.inputDeviceDropDown->setSelectedId (4, juce::sendNotificationSync);
        EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, "No inputs");
        // The list must still exist and be empty. Testing for null first keeps the condition valid
        // while the panel is being updated.
        ASSERT_TRUE (testing_support::pumpMessagesUntil (
            [&p] { return p.inputChanList != nullptr && p.inputChanList->items.isEmpty(); }));
        ASSERT_NE (p.inputChanLabel, nullptr);
        EXPECT_TRUE (p.inputChanLabel->isVisible());
        EXPECT_EQ (p.inputChanLabel->getText(), "Input channels:");
        EXPECT_EQ (p.inputDeviceDropDown->getText(), "No inputs");

        // The message sits in the list's first row, inside the list.
        auto& list = *p.inputChanList;
        const auto message = testing_support::withoutSpaces ("(no audio input channels found)");
        const auto lines = testing_support::drawnLines (list);
        const auto found =
            std::find_if (lines.begin(), lines.end(), [&message] (const auto& line) { return line.text == message; });
        ASSERT_NE (found, lines.end()) << testing_support::drawnTextLines (list).joinIntoString ("|");
        // The rows begin inside the outline, so the first one spans from `inset` to `inset` plus
        // one row height. The text's baseline has to fall between the two.
        const auto inset = (float)list.getOutlineThickness();
        EXPECT_GT (found->baseline, inset);
        EXPECT_LT (found->baseline, inset + (float)list.getRowHeight());
        EXPECT_GE (found->firstX, 0.0f);
        EXPECT_LT (found->lastX, (float)list.getWidth());
        // Here the message must match a whole drawn line, which shows that it is neither cut short
        // nor wrapped on the page.
        EXPECT_TRUE (testing_support::drawnTextLines (page).contains (message));
        EXPECT_TRUE (testing_support::saveArtefact (page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f),
                                                    "standalone-inout-page-no-inputs.png"));

        // A device with one input opens with it.
        p.inputDeviceDropDown->setSelectedId (3, juce::sendNotificationSync);
        // The device is open as soon as the choice returns; the list is refreshed by a later
        // message, so the next check has to wait for it.
        EXPECT_EQ (describe (manager.getCurrentAudioDevice()->getActiveInputChannels()), "{1}");
        ASSERT_TRUE (testing_support::pumpMessagesUntil (
            [&p] { return p.inputChanList != nullptr && p.inputChanList->items == juce::StringArray ("Input 1"); }));
        // The message must go once there is an input to show.
        EXPECT_FALSE (testing_support::drawnTextLines (page).contains (message));
        EXPECT_TRUE (testing_support::saveArtefact (page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f),
                                                    "standalone-inout-page-one-input.png"));
    }
    // On the product's page a device type that would open without an input (the manager asks for as
    // many as the last setup had: none after a device without inputs) gets its default input device
    // with its first input, and the input rows with them.
    TEST (InOutPageSelector, ANewDeviceTypeOpensAnInput)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        juce::AudioDeviceManager manager;
        DummyAudioOptions withoutInputs;
        // With this as the first type's only device, the manager begins with a setup that has no
        // inputs.
        withoutInputs.deviceNames = { "No inputs" };
        withoutInputs.inputCounts = { { "No inputs", 0 } };
        manager.addAudioDeviceType (std::make_unique<DummyAudioIODeviceType> (withoutInputs));
        // The device name "Desk" occurs in this type alone, so seeing it later proves that the
        // type's own default was taken and no name carried over.
        manager.addAudioDeviceType (std::make_unique<TestDeviceType> ("Other", juce::StringArray ("Desk")));
        // Asks for 0 inputs, the count that the manager would carry over to the next type.
        ASSERT_EQ (manager.initialise (0, 2, nullptr, false, "No inputs"), juce::String());

        juce::Value mute { true };
        HVStandaloneInOutSettingsComponent page;
        page.setFloatBounds ({ 0.0f, 0.0f, 780.0f, 690.0f });
        page.addDeviceSelector (manager, 2, 2, mute);
        auto* selector = dynamic_cast<HVAudioDeviceSelectorComponent*> (page.deviceSelector.get());
        ASSERT_NE (selector, nullptr);
        ASSERT_NE (selector->deviceTypeDropDown, nullptr);
        // Confirms the starting point: if an input were already open, the switch below would prove
        // nothing.
        ASSERT_EQ (describe (manager.getCurrentAudioDevice()->getActiveInputChannels()), "{}");

        // Begins just before the switch, so messages from building the page are left out.
        testing_support::ScopedLogCapture log;
        selector->deviceTypeDropDown->setSelectedId (2, juce::sendNotificationSync);

        ASSERT_EQ (manager.getCurrentAudioDeviceType(), "Other");
        EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, "Desk");
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        // One input is opened although the device has two: just enough not to start without any.
        EXPECT_EQ (describe (manager.getCurrentAudioDevice()->getActiveInputChannels()), "{1}");
        EXPECT_TRUE (
            log.contains ("Audio device type \"Other\" opened without an input; it opens \"Desk\" with input 1"))
            << log.lines().joinIntoString ("\n");

        // Taken after the switch, as the change of type has replaced the panel.
        auto& p = *selector->audioDeviceSettingsComp;
        // The list shows both inputs of "Desk", open or not, so two items are expected while input
        // 1 alone is on.
        ASSERT_TRUE (testing_support::pumpMessagesUntil (
            [&p] { return p.inputChanList != nullptr && p.inputChanList->items.size() == 2; }));
        EXPECT_EQ (p.inputDeviceDropDown->getText(), "Desk");
        ASSERT_NE (p.inputChanLabel, nullptr);
        EXPECT_TRUE (p.inputChanLabel->isVisible());
    }
} // namespace
