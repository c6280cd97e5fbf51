#pragma once

#include "AudioDeviceSetupDetails.h"
#include "HVListBox.h"
#include "kit/FloatPrecisionComponent.h"
#include "theme/HVFonts.h"

#include <memory>

namespace hv
{
    /** The settings of one device type inside the device selector: input and output device, their
        channels, sample rate and buffer size, with a test tone and an input level meter. Controls come
        and go with what the current device offers; rows keep their places when one is missing. It lays
        itself out from the metrics of the HVDeviceSelector that holds it. */
    class AudioDeviceSettingsPanel : public FloatPrecisionComponent, private juce::ChangeListener
    {
    public:
        AudioDeviceSettingsPanel (juce::AudioIODeviceType& type,
                                  const AudioDeviceSetupDetails& setupDetails,
                                  bool hideAdvancedOptionsWithButton);
        ~AudioDeviceSettingsPanel() override;

        void resized() override;

        /** Brings every control in line with the device manager, creating and deleting them as needed. */
        void updateAllControls();

        /** A channel list: the current device's input or output channels (or pairs of them), each row a
            tick box and a name. A click on the tick box flips the channel (Ctrl or Command held lets
            several inputs be on); a double click or Return flips it too. */
        class ChannelSelectorListBox : public HVListBox, private juce::ListBoxModel
        {
        public:
            enum BoxType
            {
                audioInputType = 0,
                audioOutputType = 1
            };

            ChannelSelectorListBox (const AudioDeviceSetupDetails& setupDetails,
                                    BoxType boxType,
                                    const juce::String& noItemsText);
            ~ChannelSelectorListBox() override;

            /** Reads the channel names again. */
            void refresh();

            /** Without channels, says so in the first row. */
            void paintOverChildren (juce::Graphics& g) override;

            int getNumRows() override;
            void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
            void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
            void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
            void returnKeyPressed (int row) override;

            /** Flips the row's channel in the device manager's setup; a setup it refuses is not reported,
                the next refresh shows what holds. */
            void flipEnablement (int row, bool allowSeveral);

            const AudioDeviceSetupDetails setup;
            const BoxType type;
            const juce::String noItemsMessage;
            juce::StringArray items;
            std::shared_ptr<HVFonts> fonts = HVFonts::getInstance();

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorListBox)
        };

        juce::AudioIODeviceType& type;
        const AudioDeviceSetupDetails setup;

        std::unique_ptr<juce::ComboBox> outputDeviceDropDown, inputDeviceDropDown, sampleRateDropDown,
            bufferSizeDropDown;
        std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel,
            inputChanLabel, outputChanLabel;
        std::unique_ptr<juce::TextButton> testButton;
        std::unique_ptr<juce::Component> inputLevelMeter;
        std::unique_ptr<juce::TextButton> showUIButton, showAdvancedSettingsButton, resetDeviceButton;
        std::shared_ptr<HVFonts> fonts = HVFonts::getInstance();
        std::unique_ptr<ChannelSelectorListBox> inputChanList, outputChanList;
        /** How many input channels the device had on when it last had any. */
        int inputChannelsInUse = 1;

        /** Applies the choice made in one of the boxes to the device manager; an error opening the device
            is reported through the selector. */
        void
        updateConfig (bool updateOutputDevice, bool updateInputDevice, bool updateSampleRate, bool updateBufferSize);

    private:
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

        void updateOutputsComboBox();
        void updateInputsComboBox();
        void updateControlPanelButton();
        void updateResetButton();
        void updateSampleRateComboBox (juce::AudioIODevice* device);
        void updateBufferSizeComboBox (juce::AudioIODevice* device);

        /** After another device was opened: when none of the input channels asked for is there, opens
            the first ones it has instead of none. */
        juce::String keepAnInputChannel (const juce::BigInteger& askedFor);
        void fillDeviceBox (juce::ComboBox& box, bool inputs);
        void showCurrentDevice (juce::ComboBox* box, bool input);
        std::unique_ptr<juce::Label> makeLabel (const juce::String& text);
        void showDeviceControlPanel();
        void reportError (const juce::String& error);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
    };
} // namespace hv
