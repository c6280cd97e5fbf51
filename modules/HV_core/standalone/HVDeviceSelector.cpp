/*
 * Shows a device manager's state as controls and writes the user's choices back to it. A change
 * message, a one-second timer and a switch of type all lead to updateAllControls, which reads the
 * manager again, rebuilds the settings panel if its type differs, refreshes the MIDI lists and
 * lays everything out. A switch of type deletes the panel, changes the manager, makes sure an
 * input is open where one is required, then refreshes. The MIDI input list keeps only the device
 * entries; whether one is enabled is asked of the manager each time. The manager is borrowed and
 * must outlive the selector.
 */
#include "HVDeviceSelector.h"

#include "DeviceSelectorRules.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace hv
{
    namespace
    {
        // Only the inner word is translated, so without a translation the text reads "<< none >>".
        juce::String noDeviceText()
        {
            return "<< " + TRANS ("none") + " >>";
        }
    } // namespace

    HVDeviceSelector::HVDeviceSelector (juce::AudioDeviceManager& manager,
                                        int minInputChannelsToUse,
                                        int maxInputChannelsToUse,
                                        int minOutputChannelsToUse,
                                        int maxOutputChannelsToUse,
                                        bool showMidiInputOptions,
                                        bool showMidiOutputSelector,
                                        bool showChannelsAsStereoPairsToUse,
                                        bool hideAdvancedOptionsWithButtonToUse)
        : deviceManager (manager)
        , minOutputChannels (minOutputChannelsToUse)
        , maxOutputChannels (maxOutputChannelsToUse)
        , minInputChannels (minInputChannelsToUse)
        , maxInputChannels (maxInputChannelsToUse)
        , showChannelsAsStereoPairs (showChannelsAsStereoPairsToUse)
        , hideAdvancedOptionsWithButton (hideAdvancedOptionsWithButtonToUse)
    {
        // Asynchronous, so that an error found while handling a combo box change does not hold up
        // the message thread until the box is dismissed.
        showErrorBox = [] (const juce::String& title, const juce::String& message)
        { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message); };

        const auto& types = deviceManager.getAvailableDeviceTypes();
        // With a single type there is nothing to choose: the box stays null, and updateAllControls
        // then takes type 0.
        if (types.size() > 1)
        {
            deviceTypeDropDown = std::make_unique<juce::ComboBox>();
            // Item ids are the index plus one, because ComboBox keeps id 0 for "nothing selected".
            // The second type, index 1, has id 2, and readers of the id subtract one again.
            for (int i = 0; i < types.size(); ++i)
                deviceTypeDropDown->addItem (types.getUnchecked (i)->getTypeName(), i + 1);
            addAndMakeVisible (*deviceTypeDropDown);
            deviceTypeDropDown->onChange = [this] { updateDeviceType(); };

            // Placed by resized beside the box, not attached to it.
            deviceTypeDropDownLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Audio device type:"));
            deviceTypeDropDownLabel->setJustificationType (juce::Justification::centredRight);
            addAndMakeVisible (*deviceTypeDropDownLabel);
        }

        if (showMidiInputOptions)
        {
            midiInputsList = std::make_unique<MidiInputSelectorComponentListBox> (
                deviceManager, "(" + TRANS ("No MIDI inputs available") + ")");
            addAndMakeVisible (*midiInputsList);

            midiInputsLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Active MIDI inputs:"));
            midiInputsLabel->setJustificationType (juce::Justification::topRight);
            // Attached on the left, so the label follows the list whenever the list moves.
            midiInputsLabel->attachToComponent (midiInputsList.get(), true);

            // Linux has no Bluetooth MIDI pairing, so the button never shows there.
            if (juce::BluetoothMidiDevicePairingDialogue::isAvailable())
            {
                bluetoothButton = std::make_unique<juce::TextButton> (TRANS ("Bluetooth MIDI"),
                                                                      TRANS ("Scan for bluetooth MIDI devices"));
                addAndMakeVisible (*bluetoothButton);
                bluetoothButton->onClick = [this] { handleBluetoothButton(); };
            }
        }

        if (showMidiOutputSelector)
        {
            midiOutputSelector = std::make_unique<juce::ComboBox>();
            addAndMakeVisible (*midiOutputSelector);
            midiOutputSelector->onChange = [this] { updateMidiOutput(); };

            midiOutputLabel = std::make_unique<juce::Label> ("lm", TRANS ("MIDI Output:"));
            midiOutputLabel->attachToComponent (midiOutputSelector.get(), true);
        }

        // Comes after the optional controls are made: updateAllControls takes a null pointer to
        // mean that a control is not wanted. Its first call also builds the settings panel.
        deviceManager.addChangeListener (this);
        updateAllControls();
        startTimer (1000);
    }

    HVDeviceSelector::~HVDeviceSelector()
    {
        // Both sources of updateAllControls calls are cut off before the controls are destroyed.
        stopTimer();
        deviceManager.removeChangeListener (this);
    }

    void HVDeviceSelector::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        updateAllControls();
    }

    // Devices can come and go without the manager saying so.
    void HVDeviceSelector::timerCallback()
    {
        updateAllControls();
    }

    // Safe to repeat at any time on the message thread. A panel that already belongs to the
    // current type is kept, so the timer does not throw away its state every second; the MIDI
    // output box is filled anew each time.
    void HVDeviceSelector::updateAllControls()
    {
        // Selects the item with this text, which the index below relies on. It must stay silent: a
        // notification would run updateDeviceType, which deletes the panel and calls back here.
        if (deviceTypeDropDown != nullptr)
            deviceTypeDropDown->setText (deviceManager.getCurrentAudioDeviceType(), juce::dontSendNotification);

        if (audioDeviceSettingsComp == nullptr
            || audioDeviceSettingsCompType != deviceManager.getCurrentAudioDeviceType())
        {
            // The name is noted even if no panel can be made below. The panel is then still null,
            // so the next call tries again.
            audioDeviceSettingsCompType = deviceManager.getCurrentAudioDeviceType();
            audioDeviceSettingsComp.reset();

            // Id 3 gives index 2. With nothing selected the id is 0 and the index -1, for which
            // the array returns null, and no panel is made.
            const auto index = deviceTypeDropDown == nullptr ? 0 : deviceTypeDropDown->getSelectedId() - 1;
            if (auto* type = deviceManager.getAvailableDeviceTypes()[index])
            {
                AudioDeviceSetupDetails details;
                details.manager = &deviceManager;
                details.minNumInputChannels = minInputChannels;
                details.maxNumInputChannels = maxInputChannels;
                details.minNumOutputChannels = minOutputChannels;
                details.maxNumOutputChannels = maxOutputChannels;
                details.useStereoPairs = showChannelsAsStereoPairs;

                audioDeviceSettingsComp =
                    std::make_unique<AudioDeviceSettingsPanel> (*type, details, hideAdvancedOptionsWithButton);
                addAndMakeVisible (*audioDeviceSettingsComp);
                audioDeviceSettingsComp->updateAllControls();
            }
        }

        if (midiInputsList != nullptr)
        {
            // The order matters: fetch the devices, let the list box count its rows again, then
            // repaint. The repaint is needed even when the devices are the same, since a tick may
            // have changed in the manager.
            midiInputsList->updateDevices();
            midiInputsList->updateContent();
            midiInputsList->repaint();
        }

        if (midiOutputSelector != nullptr)
        {
            midiOutputSelector->clear (juce::dontSendNotification);
            // Kept as a member because the item ids refer to positions in this very array;
            // updateMidiOutput looks the chosen device up in it.
            currentMidiOutputs = juce::MidiOutput::getAvailableDevices();

            // -1 cannot clash with the device ids, which start at 1.
            midiOutputSelector->addItem (noDeviceText(), -1);
            midiOutputSelector->addSeparator();

            const auto defaultOutput = deviceManager.getDefaultMidiOutputIdentifier();
            for (int i = 0; i < currentMidiOutputs.size(); ++i)
            {
                midiOutputSelector->addItem (currentMidiOutputs[i].name, i + 1);
                // Matched by identifier, since two devices can share a name.
                if (defaultOutput.isNotEmpty() && currentMidiOutputs[i].identifier == defaultOutput)
                    midiOutputSelector->setSelectedId (i + 1);
            }
        }

        // Called directly because a panel made above has no bounds yet, and the selector's own
        // size has not changed to trigger a layout.
        resized();
    }

    void HVDeviceSelector::updateDeviceType()
    {
        if (auto* type = deviceManager.getAvailableDeviceTypes()[deviceTypeDropDown->getSelectedId() - 1])
        {
            // Deleted before the switch, so that no panel for the old type is alive while the
            // manager closes its device.
            audioDeviceSettingsComp.reset();
            // True marks the type as the user's own choice, which the manager then includes in its
            // saved state.
            deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
            if (minInputChannels > 0)
                openAnInputOnTheNewType();
            // Also when the type did not change: the panel was just deleted.
            updateAllControls();
        }
    }

    // Works in two stages: if the setup names no input device, one is chosen and opened with its
    // first channel; then, whether or not that was needed, openFirstInputsIfNoneOpened gets the
    // resulting setup. Returns early when there is no device to extend, no input to offer or an
    // error on opening.
    void HVDeviceSelector::openAnInputOnTheNewType()
    {
        // The manager opens a new type with as many inputs as the last setup had on: none after a device
        // without inputs, and then not even an input device.
        auto config = deviceManager.getAudioDeviceSetup();
        auto* type = deviceManager.getCurrentDeviceTypeObject();
        // With no device open after the switch there is no setup to add an input to.
        if (deviceManager.getCurrentAudioDevice() == nullptr || type == nullptr)
            return;

        if (config.inputDeviceName.isEmpty())
        {
            const auto names = type->getDeviceNames (true);
            if (names.isEmpty())
                return;

            // A type that pairs inputs with outputs must use the output's device. Otherwise the
            // default index is clamped into the list: with two names, -1 becomes 0 and 5 becomes
            // 1.
            config.inputDeviceName = type->hasSeparateInputsAndOutputs()
                                         ? names[juce::jlimit (0, names.size() - 1, type->getDefaultDeviceIndex (true))]
                                         : config.outputDeviceName;
            // Reached with an empty name when such a paired type has no output device either.
            if (config.inputDeviceName.isEmpty())
                return;

            // While this flag is true the manager fills in the channels itself from the number it
            // was initialised with, and the mask set below would be lost. Bit 0 is the first
            // input.
            config.useDefaultInputChannels = false;
            config.inputChannels.clear();
            config.inputChannels.setBit (0);
            juce::Logger::writeToLog ("Audio device type \"" + type->getTypeName()
                                      + "\" opened without an input; it opens \"" + config.inputDeviceName
                                      + "\" with input 1");
            if (const auto error = deviceManager.setAudioDeviceSetup (config, true); error.isNotEmpty())
            {
                showErrorBox (TRANS ("Error when trying to open audio device!"), error);
                return;
            }
        }

        AudioDeviceSetupDetails details;
        details.maxNumInputChannels = maxInputChannels;
        details.useStereoPairs = showChannelsAsStereoPairs;
        // Reads the setup again instead of using config, which holds what was asked for and not
        // what the manager made of it.
        openFirstInputsIfNoneOpened (deviceManager, deviceManager.getAudioDeviceSetup().inputChannels, 1, details);
    }

    void HVDeviceSelector::updateMidiOutput()
    {
        const auto selectedId = midiOutputSelector->getSelectedId();
        // Ids from 1 up are positions plus one, so id 1 is currentMidiOutputs[0]. An empty
        // identifier means no default output.
        if (selectedId == -1)
            deviceManager.setDefaultMidiOutputDevice ({});
        else
            deviceManager.setDefaultMidiOutputDevice (currentMidiOutputs[selectedId - 1].identifier);
    }

    void HVDeviceSelector::handleBluetoothButton()
    {
        if (!juce::RuntimePermissions::isGranted (juce::RuntimePermissions::bluetoothMidi))
            juce::RuntimePermissions::request (juce::RuntimePermissions::bluetoothMidi, [] (bool) {});

        // Tested again because request may get its answer at once or later. While the answer is
        // pending nothing opens, and a click after it is granted opens the dialogue.
        if (juce::RuntimePermissions::isGranted (juce::RuntimePermissions::bluetoothMidi))
            juce::BluetoothMidiDevicePairingDialogue::open();
    }

    void HVDeviceSelector::setItemHeight (int newItemHeight)
    {
        itemHeight = newItemHeight;
        resized();
    }

    // Null when the selector was made without MIDI input options. The selector keeps ownership.
    juce::ListBox* HVDeviceSelector::getMidiInputSelectorListBox() const noexcept
    {
        return midiInputsList.get();
    }

    void HVDeviceSelector::resized()
    {
        const auto w = floatBounds.getWidth(), h = floatBounds.getHeight();
        const auto y0 = floatBounds.getY();
        auto panelY = y0;
        // Without a type box the panel has the full height; with one, the row and the gap under it
        // are taken off.
        auto panelHeight = h;

        if (deviceTypeDropDown != nullptr)
        {
            // The box is 0.515 * 0.6 of the width, about 309 pixels out of 1000.
            deviceTypeDropDown->setBounds ((int)controlX, (int)y0, (int)(w * 0.515f * 0.6f), (int)rowHeight);
            if (deviceTypeDropDownLabel != nullptr)
            {
                deviceTypeDropDownLabel->setFont (fonts->medium.withHeight (textHeight));
                // Centres the text line on the row: a 20 pixel text in a 40 pixel row starts 10
                // pixels down.
                deviceTypeDropDownLabel->setBounds (
                    (int)labelX, (int)(y0 + (rowHeight - textHeight) * 0.5f), (int)labelWidth, (int)textHeight);
            }
            panelY = rowHeight + typeRowGap;
            panelHeight = h - (rowHeight + typeRowGap);
        }

        if (audioDeviceSettingsComp != nullptr)
            audioDeviceSettingsComp->setFloatBounds ({ floatBounds.getX(), panelY, w, panelHeight });
    }

    //==============================================================================
    HVDeviceSelector::MidiInputSelectorComponentListBox::MidiInputSelectorComponentListBox (
        juce::AudioDeviceManager& manager, const juce::String& noItemsText)
        : juce::ListBox ({}, nullptr)
        , deviceManager (manager)
        , noItemsMessage (noItemsText)
    {
        // Fills items before setModel, which makes the list box ask for the number of rows.
        updateDevices();
        setModel (this);
        setOutlineThickness (1);
    }

    HVDeviceSelector::MidiInputSelectorComponentListBox::~MidiInputSelectorComponentListBox() = default;

    // Rows are positions in items, so a new list can put another device under the same row number.
    // Callers follow this with updateContent to bring the rows in line.
    void HVDeviceSelector::MidiInputSelectorComponentListBox::updateDevices()
    {
        const auto available = juce::MidiInput::getAvailableDevices();
        if (available != items)
            items = available;
    }

    void HVDeviceSelector::MidiInputSelectorComponentListBox::paint (juce::Graphics& g)
    {
        // The base class goes first, so that the message lies over its background. It is centred
        // in the upper half of the list.
        juce::ListBox::paint (g);

        if (items.isEmpty())
        {
            g.setColour (juce::Colour (128, 128, 128));
            g.setFont (0.5f * (float)getRowHeight());
            g.drawText (noItemsMessage, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
        }
    }

    int HVDeviceSelector::MidiInputSelectorComponentListBox::getNumRows()
    {
        return items.size();
    }

    void HVDeviceSelector::MidiInputSelectorComponentListBox::paintListBoxItem (
        int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
    {
        // A row may be past the end when items shrank before the list box counted again.
        if (!juce::isPositiveAndBelow (row, items.size()))
            return;

        if (rowIsSelected)
            g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

        const auto& item = items.getReference (row);
        // Asked at each paint instead of being stored, so a device switched on or off elsewhere
        // shows correctly at the next repaint.
        const auto enabled = deviceManager.isMidiInputDeviceEnabled (item.identifier);
        const auto x = getRowHeight();
        // The box is a square of three quarters of the height, its right edge at x. In a row 40
        // high it is 30 wide, from 10 to 40 across and 5 to 35 down, and the name starts at 45.
        const auto tick = 0.75f * (float)height;
        getLookAndFeel().drawTickBox (
            g, *this, (float)x - tick, ((float)height - tick) * 0.5f, tick, tick, enabled, true, true, false);

        // The whole name: a device called just "Keyboard" must not show empty.
        juce::AttributedString text { item.name };
        // The name of a disabled device is dimmed to 60 percent.
        text.setColour (findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (enabled ? 1.0f : 0.6f));
        text.setFont (0.5f * (float)height);
        text.setJustification (juce::Justification::centredLeft);
        text.setWordWrap (juce::AttributedString::WordWrap::none);

        juce::TextLayout layout;
        const juce::Rectangle<float> area ((float)(x + 5), 0.0f, (float)(width - x - 5), (float)height);
        layout.createLayout (text, area.getWidth(), area.getHeight());
        layout.draw (g, area);
    }

    void HVDeviceSelector::MidiInputSelectorComponentListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
    {
        selectRow (row);
        // Only the square at the left, as wide as a row is high, toggles the device: at height 22
        // a click at 21 flips it, one at 22 just selects the row.
        if (e.x < getRowHeight())
            flipEnablement (row);
    }

    void HVDeviceSelector::MidiInputSelectorComponentListBox::listBoxItemDoubleClicked (int row,
                                                                                        const juce::MouseEvent&)
    {
        // Flips at any position in the row, unlike a single click.
        flipEnablement (row);
    }

    void HVDeviceSelector::MidiInputSelectorComponentListBox::returnKeyPressed (int row)
    {
        flipEnablement (row);
    }

    // The one place where a click, a double click or the return key changes a device. Only the
    // manager is told; its change message then brings updateAllControls to repaint the tick.
    void HVDeviceSelector::MidiInputSelectorComponentListBox::flipEnablement (int row)
    {
        // A row number can outlast its item when a device is unplugged; nothing is changed then.
        if (!juce::isPositiveAndBelow (row, items.size()))
            return;
        const auto identifier = items.getReference (row).identifier;
        deviceManager.setMidiInputDeviceEnabled (identifier, !deviceManager.isMidiInputDeviceEnabled (identifier));
    }
} // namespace hv
