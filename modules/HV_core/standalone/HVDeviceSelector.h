#pragma once

#include "AudioDeviceSettingsPanel.h"
#include "kit/FloatPrecisionComponent.h"
#include "theme/HVFonts.h"

#include <functional>
#include <memory>

namespace hv
{
    /** The audio (and optionally MIDI) device panel of the standalone application, in the product's
        fonts and colours. It edits a device manager: the device type (a row shown only when there is
        more than one), and below it the settings panel of the current type. It follows the manager's
        changes and looks again every second.

        The owner places it and sets the layout metrics before laying it out; all are 1 until then.
        The MIDI input list, its label, the Bluetooth button and the MIDI output box, when asked for,
        are left for the owner to place.
    */
    class HVDeviceSelector : public FloatPrecisionComponent, private juce::ChangeListener, private juce::Timer
    {
    public:
        HVDeviceSelector (juce::AudioDeviceManager& deviceManager,
                          int minInputChannels,
                          int maxInputChannels,
                          int minOutputChannels,
                          int maxOutputChannels,
                          bool showMidiInputOptions,
                          bool showMidiOutputSelector,
                          bool showChannelsAsStereoPairs,
                          bool hideAdvancedOptionsWithButton);
        ~HVDeviceSelector() override;

        void resized() override;

        /** Brings the type row and the settings panel in line with the device manager. */
        void updateAllControls();
        /** Makes the type chosen in the type row current. With a minimum of one input or more, a type
            that opens without an input gets its default input device and first input. */
        void updateDeviceType();
        void updateMidiOutput();
        void handleBluetoothButton();

        void setItemHeight (int newItemHeight);
        juce::ListBox* getMidiInputSelectorListBox() const noexcept;

        /** The MIDI inputs with a tick box each; a click on the box, a double click or Return switches
            the input on or off in the device manager. Names are shown whole. */
        class MidiInputSelectorComponentListBox : public juce::ListBox, private juce::ListBoxModel
        {
        public:
            MidiInputSelectorComponentListBox (juce::AudioDeviceManager& deviceManager,
                                               const juce::String& noItemsText);
            ~MidiInputSelectorComponentListBox() override;

            void updateDevices();
            void paint (juce::Graphics& g) override;

            int getNumRows() override;
            void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
            void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
            void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
            void returnKeyPressed (int row) override;

            juce::AudioDeviceManager& deviceManager;
            const juce::String noItemsMessage;
            juce::Array<juce::MidiDeviceInfo> items;

        private:
            void flipEnablement (int row);

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputSelectorComponentListBox)
        };

        juce::AudioDeviceManager& deviceManager;

        // Layout metrics, set by the owner.
        float rowHeight = 1.0f;
        float textHeight = 1.0f;
        float labelWidth = 1.0f;
        float typeRowGap = 1.0f;
        float controlX = 1.0f;
        float labelX = 1.0f;
        float rowGap = 1.0f;

        std::shared_ptr<HVFonts> fonts = HVFonts::getInstance();
        std::unique_ptr<juce::ComboBox> deviceTypeDropDown;
        std::unique_ptr<juce::Label> deviceTypeDropDownLabel;
        std::unique_ptr<AudioDeviceSettingsPanel> audioDeviceSettingsComp;
        juce::String audioDeviceSettingsCompType;
        int itemHeight = 24;
        const int minOutputChannels, maxOutputChannels, minInputChannels, maxInputChannels;
        const bool showChannelsAsStereoPairs;
        const bool hideAdvancedOptionsWithButton;
        juce::Array<juce::MidiDeviceInfo> currentMidiOutputs;
        std::unique_ptr<MidiInputSelectorComponentListBox> midiInputsList;
        std::unique_ptr<juce::ComboBox> midiOutputSelector;
        std::unique_ptr<juce::Label> midiInputsLabel, midiOutputLabel;
        std::unique_ptr<juce::TextButton> bluetoothButton;

        /** Shows a device that would not open: by default an asynchronous warning box with the title
            and the device manager's message. Tests put their own here. */
        std::function<void (const juce::String& title, const juce::String& message)> showErrorBox;

    private:
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void timerCallback() override;
        void openAnInputOnTheNewType();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVDeviceSelector)
    };
} // namespace hv
