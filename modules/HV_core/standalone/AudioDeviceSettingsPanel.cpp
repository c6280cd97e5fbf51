/*
 * Shows one audio device type's settings and applies the user's choices to the shared device
 * manager. Control goes round in a loop: a box's onChange calls updateConfig, the manager opens
 * the setup and broadcasts a change, and updateAllControls then rebuilds what is shown from the
 * manager's state. Controls are filled without notifications, so filling them does not start the
 * loop again. The channel lists apply their clicks to the manager directly and are refreshed by
 * the same broadcast. Layout needs an HVDeviceSelector among the parents, so nothing is placed
 * before the panel has been added to one.
 */
#include "AudioDeviceSettingsPanel.h"

#include "DeviceSelectorRules.h"
#include "HVDeviceSelector.h"
#include "SimpleDeviceManagerInputLevelMeter.h"

namespace hv
{
    namespace
    {
        // Text of the item with id -1 in both device boxes; the code tests for the negative id,
        // not for this text, so a translation changes nothing.
        juce::String noDeviceText()
        {
            return "<< " + TRANS ("none") + " >>";
        }
    } // namespace

    // Creates no device boxes or channel lists; they come with the first updateAllControls. The
    // type is held by reference and must outlive the panel.
    AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& typeToShow,
                                                        const AudioDeviceSetupDetails& setupDetails,
                                                        bool hideAdvancedOptionsWithButton)
        : type (typeToShow)
        , setup (setupDetails)
    {
        if (hideAdvancedOptionsWithButton)
        {
            showAdvancedSettingsButton = std::make_unique<juce::TextButton> (TRANS ("Show advanced settings..."));
            addAndMakeVisible (*showAdvancedSettingsButton);
            showAdvancedSettingsButton->setClickingTogglesState (true);
            showAdvancedSettingsButton->onClick = [this]
            {
                // The toggle state has already flipped when onClick runs, so the text names what
                // the next click would do.
                const auto text = juce::String (showAdvancedSettingsButton->getToggleState() ? "Hide " : "Show ")
                                  + "advanced settings...";
                showAdvancedSettingsButton->setButtonText (text);
                showAdvancedSettingsButton->setName (text);
                resized();
            };
        }

        // JUCE requires a scan before a type is asked for its device names, as fillDeviceBox does.
        type.scanForDevices();
        setup.manager->addChangeListener (this);
    }

    AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
    {
        // Without this the manager would go on calling a deleted panel. The manager must therefore
        // still exist when the panel goes.
        setup.manager->removeChangeListener (this);
    }

    void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        // The manager also broadcasts after setups applied from this panel. That is how channel
        // lists, rates and buffer sizes follow a newly chosen device, since updateConfig itself
        // refreshes only the device boxes and the control panel button.
        updateAllControls();
    }

    // The new label is already a visible child of the panel, but the caller owns it and has to
    // keep the pointer. Position and font are set later, in resized().
    std::unique_ptr<juce::Label> AudioDeviceSettingsPanel::makeLabel (const juce::String& text)
    {
        auto label = std::make_unique<juce::Label> (juce::String(), text);
        label->setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (*label);
        return label;
    }

    void AudioDeviceSettingsPanel::updateAllControls()
    {
        // While no device runs the lists are looked at again: a JACK server lists its clients only
        // while it runs, and one that comes back should be there to choose.
        if (setup.manager->getCurrentAudioDevice() == nullptr)
            type.scanForDevices();

        // These four run without a device too, so that another one can be chosen while none is
        // open.
        updateOutputsComboBox();
        updateInputsComboBox();
        updateControlPanelButton();
        updateResetButton();

        if (auto* device = setup.manager->getCurrentAudioDevice())
        {
            // A list shows whenever the device has such channels, also where the minimum leaves no choice:
            // a one-input device shows its one input ticked rather than no input row at all.
            if (setup.maxNumOutputChannels > 0 && !device->getOutputChannelNames().isEmpty())
            {
                // An existing list is kept and only refreshed; building a new one at each
                // broadcast would lose its scroll position.
                if (outputChanList == nullptr)
                {
                    outputChanList = std::make_unique<ChannelSelectorListBox> (
                        setup, ChannelSelectorListBox::audioOutputType, TRANS ("(no audio output channels found)"));
                    addAndMakeVisible (*outputChanList);
                    outputChanLabel = makeLabel (TRANS ("Output channels:"));
                }
                outputChanList->refresh();
            }
            else
            {
                // Deleting a component also takes it out of the panel. resized() skips the null
                // pointer and leaves the row's space empty.
                outputChanLabel.reset();
                outputChanList.reset();
            }

            // A chosen input device without inputs keeps the row, whose empty list says so.
            const auto numInputs = device->getInputChannelNames().size();
            const auto inputWithoutChannels =
                numInputs == 0 && setup.manager->getAudioDeviceSetup().inputDeviceName.isNotEmpty();
            if (setup.maxNumInputChannels > 0 && (numInputs > 0 || inputWithoutChannels))
            {
                if (inputChanList == nullptr)
                {
                    inputChanList = std::make_unique<ChannelSelectorListBox> (
                        setup, ChannelSelectorListBox::audioInputType, TRANS ("(no audio input channels found)"));
                    addAndMakeVisible (*inputChanList);
                    inputChanLabel = makeLabel (TRANS ("Input channels:"));
                }
                inputChanList->refresh();
            }
            else
            {
                inputChanLabel.reset();
                inputChanList.reset();
            }

            // A count of zero is not stored. With two inputs on and then "<< none >>" chosen, this
            // stays 2, and keepAnInputChannel can ask for two again on the next input device.
            if (const auto inUse = device->getActiveInputChannels().countNumberOfSetBits(); inUse > 0)
                inputChannelsInUse = inUse;

            updateSampleRateComboBox (device);
            updateBufferSizeComboBox (device);
        }
        else
        {
            // Everything that describes an open device goes; the device boxes stay and fall back
            // to their "none" item.
            inputChanLabel.reset();
            outputChanLabel.reset();
            sampleRateLabel.reset();
            bufferSizeLabel.reset();
            inputChanList.reset();
            outputChanList.reset();
            sampleRateDropDown.reset();
            bufferSizeDropDown.reset();

            // With a notification this would run onChange and so updateConfig, applying a setup
            // the user did not choose.
            if (outputDeviceDropDown != nullptr)
                outputDeviceDropDown->setSelectedId (-1, juce::dontSendNotification);
            if (inputDeviceDropDown != nullptr)
                inputDeviceDropDown->setSelectedId (-1, juce::dontSendNotification);
        }

        sendLookAndFeelChange();
        resized();

        // Must follow resized(), which gives the children their bounds. The panel ends 4 pixels
        // below its lowest child: a bottom edge at 300 gives a height of 304.
        auto lowest = 0;
        for (auto* child : getChildren())
            lowest = juce::jmax (lowest, child->getBottom());
        setSize (getWidth(), lowest + 4);
    }

    //==============================================================================
    void AudioDeviceSettingsPanel::fillDeviceBox (juce::ComboBox& box, bool inputs)
    {
        // Item ids are the name's index plus one, because a ComboBox uses 0 for "nothing
        // selected"; "none" takes -1. The box is left on "none", so showCurrentDevice has to
        // follow to select the device in use.
        const auto names = type.getDeviceNames (inputs);
        box.clear (juce::dontSendNotification);
        for (int i = 0; i < names.size(); ++i)
            box.addItem (names[i], i + 1);
        box.addItem (noDeviceText(), -1);
        box.setSelectedId (-1, juce::dontSendNotification);
    }

    void AudioDeviceSettingsPanel::showCurrentDevice (juce::ComboBox* box, bool input)
    {
        if (box == nullptr)
            return;

        // The index is negative when no device is open or the open one is not in this type's list,
        // and then serves unchanged as the id of "none". Otherwise index 2 selects id 3, matching
        // fillDeviceBox.
        const auto index = type.getIndexOfDevice (setup.manager->getCurrentAudioDevice(), input);
        box->setSelectedId (index < 0 ? index : index + 1, juce::dontSendNotification);

        // The test tone needs an output device, so only the output box's call decides whether the
        // button works.
        if (testButton != nullptr && !input)
            testButton->setEnabled (index >= 0);
    }

    void AudioDeviceSettingsPanel::updateOutputsComboBox()
    {
        // A type without separate inputs and outputs has a single box, this one, which names the
        // device for both directions. It is therefore needed even when no output channels are
        // wanted.
        if (setup.maxNumOutputChannels > 0 || !type.hasSeparateInputsAndOutputs())
        {
            if (outputDeviceDropDown == nullptr)
            {
                outputDeviceDropDown = std::make_unique<juce::ComboBox>();
                outputDeviceDropDown->onChange = [this] { updateConfig (true, false, false, false); };
                addAndMakeVisible (*outputDeviceDropDown);
                outputDeviceLabel =
                    makeLabel (type.hasSeparateInputsAndOutputs() ? TRANS ("Output:") : TRANS ("Device:"));

                // The box may exist just for its inputs, as above; then there is nothing to play a
                // tone on.
                if (setup.maxNumOutputChannels > 0)
                {
                    testButton = std::make_unique<juce::TextButton> (TRANS ("Test"), TRANS ("Plays a test tone"));
                    addAndMakeVisible (*testButton);
                    testButton->onClick = [this] { setup.manager->playTestSound(); };
                }
            }
            fillDeviceBox (*outputDeviceDropDown, false);
        }

        showCurrentDevice (outputDeviceDropDown.get(), false);
    }

    void AudioDeviceSettingsPanel::updateInputsComboBox()
    {
        // For a type with one combined device the output box already does this job, so neither
        // this box nor the level meter is created.
        if (setup.maxNumInputChannels > 0 && type.hasSeparateInputsAndOutputs())
        {
            if (inputDeviceDropDown == nullptr)
            {
                inputDeviceDropDown = std::make_unique<juce::ComboBox>();
                inputDeviceDropDown->onChange = [this] { updateConfig (false, true, false, false); };
                addAndMakeVisible (*inputDeviceDropDown);
                inputDeviceLabel = makeLabel (TRANS ("Input:"));

                inputLevelMeter = std::make_unique<SimpleDeviceManagerInputLevelMeter> (*setup.manager);
                addAndMakeVisible (*inputLevelMeter);
            }
            fillDeviceBox (*inputDeviceDropDown, true);
        }

        showCurrentDevice (inputDeviceDropDown.get(), true);
    }

    void AudioDeviceSettingsPanel::updateControlPanelButton()
    {
        // Dropped first, so the button of the previous device does not stay when the current one
        // offers no control panel.
        showUIButton.reset();

        if (offersControlPanel (setup.manager->getCurrentAudioDevice()))
        {
            showUIButton = std::make_unique<juce::TextButton> (TRANS ("Control Panel"),
                                                               TRANS ("Opens the device's own control panel"));
            addAndMakeVisible (*showUIButton);
            showUIButton->onClick = [this] { showDeviceControlPanel(); };
        }

        resized();
    }

    void AudioDeviceSettingsPanel::showDeviceControlPanel()
    {
        // Asked for again rather than captured by the button, as the device may have closed since
        // the button was made.
        auto* device = setup.manager->getCurrentAudioDevice();
        if (device == nullptr)
            return;

        bool shown = false;
        {
            // A modal window of the program's own keeps input from its other windows while the
            // device's panel is open. The inner scope removes it before the device is closed and
            // reopened.
            juce::Component modalWindow;
            modalWindow.setOpaque (true);
            modalWindow.addToDesktop (0);
            modalWindow.enterModalState();
            shown = device->showControlPanel();
        }

        if (shown)
        {
            // Reopening makes the device start with the settings changed in its panel; afterwards
            // the window is brought back to the front.
            setup.manager->closeAudioDevice();
            setup.manager->restartLastAudioDevice();
            getTopLevelComponent()->toFront (true);
        }
    }

    void AudioDeviceSettingsPanel::updateResetButton()
    {
        // Offered under the same condition as the control panel button, but kept between updates
        // instead of being made anew each time.
        if (offersControlPanel (setup.manager->getCurrentAudioDevice()))
        {
            if (resetDeviceButton == nullptr)
            {
                resetDeviceButton = std::make_unique<juce::TextButton> (
                    TRANS ("Reset Device"),
                    TRANS ("Resets the audio interface - sometimes needed after changing a device's properties in "
                           "its custom control panel"));
                addAndMakeVisible (*resetDeviceButton);
                resetDeviceButton->onClick = [this]
                {
                    setup.manager->closeAudioDevice();
                    setup.manager->restartLastAudioDevice();
                };
                resized();
            }
            return;
        }

        resetDeviceButton.reset();
    }

    void AudioDeviceSettingsPanel::updateSampleRateComboBox (juce::AudioIODevice* device)
    {
        if (sampleRateDropDown == nullptr)
        {
            sampleRateDropDown = std::make_unique<juce::ComboBox>();
            addAndMakeVisible (*sampleRateDropDown);
            sampleRateLabel = makeLabel (TRANS ("Sample rate:"));
        }
        else
        {
            // The old handler is detached while the items are replaced and is set again as the
            // last step.
            sampleRateDropDown->clear (juce::dontSendNotification);
            sampleRateDropDown->onChange = nullptr;
        }

        // The rate itself is the item id, 44100.0 becoming 44100, so updateConfig can take it
        // straight from the selected id.
        for (const auto rate : device->getAvailableSampleRates())
            sampleRateDropDown->addItem (sampleRateText (rate), juce::roundToInt (rate));
        // Selected by text, so the current rate is shown even if the device does not list it; the
        // selected id is then 0, which updateConfig ignores.
        sampleRateDropDown->setText (sampleRateText (device->getCurrentSampleRate()), juce::dontSendNotification);

        sampleRateDropDown->onChange = [this] { updateConfig (false, false, true, false); };
    }

    void AudioDeviceSettingsPanel::updateBufferSizeComboBox (juce::AudioIODevice* device)
    {
        if (bufferSizeDropDown == nullptr)
        {
            bufferSizeDropDown = std::make_unique<juce::ComboBox>();
            addAndMakeVisible (*bufferSizeDropDown);
            bufferSizeLabel = makeLabel (TRANS ("Audio buffer size:"));
        }
        else
        {
            bufferSizeDropDown->clear (juce::dontSendNotification);
            bufferSizeDropDown->onChange = nullptr;
        }

        // The rate is only used for the item texts. The id is the size in samples, as updateConfig
        // expects.
        const auto rate = device->getCurrentSampleRate();
        for (const auto size : device->getAvailableBufferSizes())
            bufferSizeDropDown->addItem (bufferSizeText (size, rate), size);
        bufferSizeDropDown->setSelectedId (device->getCurrentBufferSizeSamples(), juce::dontSendNotification);

        bufferSizeDropDown->onChange = [this] { updateConfig (false, false, false, true); };
    }

    void AudioDeviceSettingsPanel::updateConfig (bool updateOutputDevice,
                                                 bool updateInputDevice,
                                                 bool updateSampleRate,
                                                 bool updateBufferSize)
    {
        // Starts from the manager's present setup, so whatever the chosen box does not cover is
        // kept. If several flags were set, a device change would win over the sample rate, and
        // that over the buffer size.
        auto config = setup.manager->getAudioDeviceSetup();
        juce::String error;

        if (updateOutputDevice || updateInputDevice)
        {
            // Both names are read from the boxes, whichever of them changed. A negative id means
            // "none" and becomes an empty name, which tells the manager to open no device for that
            // direction.
            if (outputDeviceDropDown != nullptr)
                config.outputDeviceName =
                    outputDeviceDropDown->getSelectedId() < 0 ? juce::String() : outputDeviceDropDown->getText();
            if (inputDeviceDropDown != nullptr)
                config.inputDeviceName =
                    inputDeviceDropDown->getSelectedId() < 0 ? juce::String() : inputDeviceDropDown->getText();
            // The single box stands for both directions, so its name is used twice.
            if (!type.hasSeparateInputsAndOutputs())
                config.inputDeviceName = config.outputDeviceName;

            // Another input keeps the channels chosen so far; another output starts from its defaults.
            if (updateInputDevice)
                config.useDefaultInputChannels = false;
            else
                config.useDefaultOutputChannels = true;

            // The second argument marks the setup as the user's own choice, which JUCE includes
            // when the manager's state is saved.
            error = setup.manager->setAudioDeviceSetup (config, true);
            // Only after a successful opening, and only when the input device may have changed. It
            // passes the channels that were asked for, not those the manager ended up with.
            if (error.isEmpty() && (updateInputDevice || !type.hasSeparateInputsAndOutputs()))
                error = keepAnInputChannel (config.inputChannels);

            // Done after an error as well, so the boxes return to the device that is really open
            // instead of showing the refused choice.
            showCurrentDevice (inputDeviceDropDown.get(), true);
            showCurrentDevice (outputDeviceDropDown.get(), false);
            updateControlPanelButton();
            resized();
        }
        else if (updateSampleRate)
        {
            // Listed rates have positive ids; 0 means the box shows a text that matches no item.
            if (sampleRateDropDown != nullptr && sampleRateDropDown->getSelectedId() > 0)
            {
                config.sampleRate = sampleRateDropDown->getSelectedId();
                error = setup.manager->setAudioDeviceSetup (config, true);
            }
        }
        else if (updateBufferSize)
        {
            if (bufferSizeDropDown != nullptr && bufferSizeDropDown->getSelectedId() > 0)
            {
                config.bufferSize = bufferSizeDropDown->getSelectedId();
                error = setup.manager->setAudioDeviceSetup (config, true);
            }
        }

        // The one place where errors are reported, whether they come from the setup or from
        // opening the first inputs afterwards.
        if (error.isNotEmpty())
            reportError (error);
    }

    juce::String AudioDeviceSettingsPanel::keepAnInputChannel (const juce::BigInteger& askedFor)
    {
        // After "<< none >>" the manager has dropped the channels; otherwise they may lie beyond this
        // device's inputs. Either way the device would open deaf.
        const auto inUse = askedFor.isZero() ? inputChannelsInUse : askedFor.countNumberOfSetBits();
        // The count tells how many inputs to open. After "none" with two inputs on before, it is
        // the remembered 2; if channels 4 and 5 were asked for on a two-input device, it is 2 as
        // well, from the two set bits.
        return openFirstInputsIfNoneOpened (*setup.manager, askedFor, inUse, setup);
    }

    void AudioDeviceSettingsPanel::reportError (const juce::String& error)
    {
        const auto title = TRANS ("Error when trying to open audio device!");
        // The selector's own error box goes first if one is set. The fallback is asynchronous, so
        // updateConfig returns without waiting for the user.
        auto* selector = findParentComponentOfClass<HVDeviceSelector>();
        if (selector != nullptr && selector->showErrorBox)
            selector->showErrorBox (title, error);
        else
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, error);
    }

    //==============================================================================
    void AudioDeviceSettingsPanel::resized()
    {
        // All metrics belong to the selector. While the panel has no such parent, as during
        // construction, there is nothing to lay out with.
        auto* selector = findParentComponentOfClass<HVDeviceSelector>();
        if (selector == nullptr)
            return;

        const auto R = selector->rowHeight, T = selector->textHeight, G = selector->rowGap;
        const auto CX = selector->controlX, LX = selector->labelX, LW = selector->labelWidth;
        const auto CW = 0.5f * floatBounds.getWidth();

        // Top edges from first to last: input device, output device, input list, output list,
        // sample rate, buffer size, then the test button and meter. Each list takes three rows.
        // With y0 = 0, R = 20 and G = 5 they are 0, 25, 50, 115, 180, 205 and 237.5. They do not
        // depend on which controls exist, which keeps the rows in place.
        const auto y0 = floatBounds.getY();
        const auto y1 = y0 + R + G;
        const auto y2 = y1 + R + G;
        const auto y3 = y2 + 3.0f * R;
        const auto y4 = y3 + G;
        const auto y5 = y4 + 3.0f * R;
        const auto y6 = y5 + G;
        const auto y7 = y6 + R + G;
        const auto yB = y7 + R + 2.5f * G;

        // Takes null for a control that does not exist now, and cuts fractions off: a top of 237.5
        // becomes 237.
        const auto place = [] (juce::Component* c, float x, float y, float w, float h)
        {
            if (c != nullptr)
                c->setBounds ((int)x, (int)y, (int)w, (int)h);
        };
        place (inputDeviceDropDown.get(), CX, y0, CW, R);
        place (outputDeviceDropDown.get(), CX, y1, CW, R);
        place (sampleRateDropDown.get(), CX, y6, CW, R);
        place (bufferSizeDropDown.get(), CX, y7, CW, R);

        // 3.4 times the button's height of 1.7 T; a text height of 10 gives 57.8 by 17.
        const auto buttonWidth = 3.4f * 1.7f * T;
        place (testButton.get(), CX, yB, buttonWidth, 1.7f * T);
        // As wide as the button and centred on it: with T = 10 the meter is 15 high and starts 1
        // below the button's top, leaving 1 at the bottom.
        place (inputLevelMeter.get(), CX + buttonWidth + 2.0f * (R - T), yB + 0.1f * T, buttonWidth, 1.5f * T);

        for (auto [list, y] : { std::pair { inputChanList.get(), y2 }, std::pair { outputChanList.get(), y4 } })
        {
            if (list == nullptr)
                continue;
            // The list is three of these rows high, so further channels are reached by scrolling.
            list->setRowHeight ((int)R);
            list->setFloatBounds ({ CX, y, CW, 3.0f * R });
            // Needs the bounds set just before, as the outline follows the width: 300 gives 2.1,
            // cut to 2.
            list->setOutlineThickness ((int)(0.01f * 0.7f * list->floatBounds.getWidth()));
            // Called directly because unchanged bounds would not trigger it, though the row height
            // or outline may be new.
            list->resized();
        }

        for (auto [label, y] : { std::pair { inputDeviceLabel.get(), y0 },
                                 std::pair { outputDeviceLabel.get(), y1 },
                                 std::pair { inputChanLabel.get(), y2 },
                                 std::pair { outputChanLabel.get(), y4 },
                                 std::pair { sampleRateLabel.get(), y6 },
                                 std::pair { bufferSizeLabel.get(), y7 } })
        {
            if (label == nullptr)
                continue;
            label->setFont (fonts->regular.withHeight (T));
            // Centres the text in its row: with R = 20 and T = 12 the label starts 4 below the
            // row's top.
            place (label, LX, y + (R - T) * 0.5f, LW, T);
        }
    }

    //==============================================================================
    AudioDeviceSettingsPanel::ChannelSelectorListBox::ChannelSelectorListBox (
        const AudioDeviceSetupDetails& setupDetails, BoxType boxType, const juce::String& noItemsText)
        : setup (setupDetails)
        , type (boxType)
        , noItemsMessage (noItemsText)
    {
        // The names are read before the model is connected, so the ListBox finds the right row
        // count at its first question.
        refresh();
        setModel (this);
    }

    AudioDeviceSettingsPanel::ChannelSelectorListBox::~ChannelSelectorListBox() = default;

    void AudioDeviceSettingsPanel::ChannelSelectorListBox::refresh()
    {
        // Stays empty when no device is open, and paintOverChildren then shows the message.
        items.clear();

        if (auto* device = setup.manager->getCurrentAudioDevice())
        {
            items = type == audioInputType ? device->getInputChannelNames() : device->getOutputChannelNames();

            if (setup.useStereoPairs)
            {
                // Row n stands for channels 2n and 2n + 1; painting and clicking rely on this.
                // Five channels give three rows, the last with the fifth channel alone.
                juce::StringArray pairs;
                for (int i = 0; i < items.size(); i += 2)
                    pairs.add (i + 1 < items.size() ? channelPairName (items[i], items[i + 1]) : items[i].trim());
                items = pairs;
            }
        }

        // updateContent takes up a changed number of rows. The repaint is needed when the number
        // stays the same but names or ticks differ.
        updateContent();
        repaint();
    }

    void AudioDeviceSettingsPanel::ChannelSelectorListBox::paintOverChildren (juce::Graphics& g)
    {
        HVListBox::paintOverChildren (g);
        if (!items.isEmpty())
            return;

        // The message takes the place of the first row, inside the outline.
        const auto row = getLocalBounds().reduced (getOutlineThickness()).removeFromTop (getRowHeight());
        g.setColour (juce::Colour (128, 128, 128));
        g.setFont (fonts->medium.withHeight (0.5f * (float)getRowHeight()));
        g.drawText (noItemsMessage, row, juce::Justification::centred, true);
    }

    int AudioDeviceSettingsPanel::ChannelSelectorListBox::getNumRows()
    {
        return items.size();
    }

    void AudioDeviceSettingsPanel::ChannelSelectorListBox::paintListBoxItem (
        int row, juce::Graphics& g, int width, int height, bool /*rowIsSelected*/)
    {
        // A ListBox may ask for rows beyond the end of the list.
        if (!juce::isPositiveAndBelow (row, items.size()))
            return;

        // Ticks are not stored in the list but read from the manager at each painting, so a
        // repaint is enough to show a changed setup.
        const auto config = setup.manager->getAudioDeviceSetup();
        const auto& channels = type == audioInputType ? config.inputChannels : config.outputChannels;
        // A pair is ticked when either of its channels is on: row 2 looks at channels 4 and 5.
        const auto ticked = setup.useStereoPairs ? (channels[2 * row] || channels[2 * row + 1]) : channels[row];

        // The tick box ends at the row height, the same limit listBoxItemClicked tests. In a row
        // 20 high it is 15 wide, from x = 5 to 20, with 2.5 above and below.
        const auto tickRight = (float)getRowHeight();
        const auto h = (float)height;
        const auto tick = 0.75f * h;
        getLookAndFeel().drawTickBox (
            g, *this, tickRight - tick, (h - tick) / 2.0f, tick, tick, ticked, true, true, false);

        g.setColour (findColour (juce::ListBox::textColourId, true));
        g.setFont (fonts->medium.withHeight (0.5f * h));
        // The name starts 0.3 of a tick box after it and stops one tick width before the right
        // edge. A row 200 wide and 20 high gives it x = 24 and a width of 160.
        g.drawText (items[row],
                    (int)(tickRight + 0.3f * tick),
                    (int)(0.25f * h),
                    (int)((float)width - tick - tickRight - 0.3f * tick),
                    (int)(0.5f * h),
                    juce::Justification::centredLeft,
                    true);
    }

    void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
    {
        selectRow (row);
        // Left of this limit the click counts as one on the tick box; further right it only
        // selects the row.
        if (e.x < getRowHeight())
            flipEnablement (row, e.mods.isCtrlDown() || e.mods.isCommandDown());
    }

    void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
    {
        // The modifier keys are not looked at here or for Return, so neither asks for several
        // channels.
        flipEnablement (row, false);
    }

    void AudioDeviceSettingsPanel::ChannelSelectorListBox::returnKeyPressed (int row)
    {
        flipEnablement (row, false);
    }

    void AudioDeviceSettingsPanel::ChannelSelectorListBox::flipEnablement (int row, bool allowSeveral)
    {
        // Return can arrive with row -1 when nothing is selected, and a row may have gone with the
        // last device.
        if (!juce::isPositiveAndBelow (row, items.size()))
            return;

        // The flip is made on a copy; the channels change only when the manager is given the whole
        // setup, whose broadcast then refreshes the list.
        auto config = setup.manager->getAudioDeviceSetup();
        flipChannelRow (config, setup, type == audioInputType, row, allowSeveral);
        setup.manager->setAudioDeviceSetup (config, true);
    }
} // namespace hv
