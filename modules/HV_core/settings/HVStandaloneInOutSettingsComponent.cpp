/*
 * Builds the standalone input/output page and keeps the mute switch and the device selector in
 * common columns. The constructor prepares the switch alone; addDeviceSelector can run later, and
 * more than once, to swap the selector and bind the switch to the caller's value. Each layout
 * derives its measures from the page size and passes them to the selector before placing it.
 */
#include "HVStandaloneInOutSettingsComponent.h"

#include "standalone/HVAudioDeviceSelectorComponent.h"

namespace hv
{
    HVStandaloneInOutSettingsComponent::HVStandaloneInOutSettingsComponent()
    {
        setLookAndFeel (&lookAndFeel);

        const auto& mute = componentNames->muteOutput;
        muteButton.setName (mute.name);
        muteButton.setDescription (mute.description);
        muteButton.setHelpText (mute.helpText);
        muteButton.setClickingTogglesState (true);

        addAndMakeVisible (muteButton);
        addAndMakeVisible (feedbackLabel);
    }

    // The look-and-feel is a member: every child lets go of it before it goes.
    HVStandaloneInOutSettingsComponent::~HVStandaloneInOutSettingsComponent()
    {
        setLookAndFeel (nullptr);
    }

    void HVStandaloneInOutSettingsComponent::addDeviceSelector (juce::AudioDeviceManager& deviceManager,
                                                                int maxInputChannels,
                                                                int maxOutputChannels,
                                                                juce::Value& mute)
    {
        // The old selector leaves the page while it is still alive. The new one is built before
        // the assignment destroys the old one, so both exist for a moment.
        if (deviceSelector != nullptr)
            removeChildComponent (deviceSelector.get());
        deviceSelector = createDeviceSelector (deviceManager, maxInputChannels, maxOutputChannels);
        // An override of createDeviceSelector may return null, and the page then shows the switch
        // alone.
        if (deviceSelector != nullptr)
            addAndMakeVisible (*deviceSelector);

        // The switch takes on the current state of mute, and a value bound by an earlier call no
        // longer follows it.
        muteButton.getToggleStateValue().referTo (mute);
        // The page's own bounds have not changed, so the new selector would get no position
        // without this call.
        resized();
    }

    std::unique_ptr<juce::Component> HVStandaloneInOutSettingsComponent::createDeviceSelector (
        juce::AudioDeviceManager& deviceManager, int maxInputChannels, int maxOutputChannels)
    {
        // At least one channel each way wherever there can be any: a click never leaves the amp deaf or mute.
        return std::make_unique<HVAudioDeviceSelectorComponent> (deviceManager,
                                                                 juce::jmin (1, maxInputChannels),
                                                                 maxInputChannels,
                                                                 juce::jmin (1, maxOutputChannels),
                                                                 maxOutputChannels,
                                                                 false,
                                                                 false,
                                                                 false,
                                                                 false);
    }

    void HVStandaloneInOutSettingsComponent::paint (juce::Graphics& g)
    {
        g.setColour (colours->panelBackground);
        g.fillRect (floatLocalBounds);
    }

    void HVStandaloneInOutSettingsComponent::resized()
    {
        const auto r = floatLocalBounds;
        const auto w = r.getWidth(), h = r.getHeight();
        // At a width of 1000 the text is 30 high, the switch 51 high and 173.4 wide.
        const auto c = 0.03f * w;
        const auto e = 1.7f * c;

        muteButton.setFloatBounds ({ r.getX() + 0.32f * w, r.getY() + 0.03f * h, 3.4f * e, e });
        // 0.015 w + 0.145 w is the middle of a column that starts at 0.015 w and is 0.29 w wide,
        // the same column the selector gets as labelX and labelWidth.
        feedbackLabel.placeCentred (
            fonts->regular, r.getX() + 0.015f * w + 0.145f * w, r.getY() + 0.03f * h + e / 2.0f, 0.29f * w, c);

        // Filled by position, so the order must match the fields of SelectorLayout. A page of 1000
        // by 600 gives 320, 45, 30, 18, 290 and 15.
        selectorLayout = { 0.32f * w, 1.5f * c, c, 0.03f * h, 0.29f * w, 0.015f * w };

        if (deviceSelector == nullptr)
            return;

        // Passed on before the bounds are set, so that a layout triggered by them sees the new
        // measures. A selector of another type is still placed, without them.
        if (auto* selector = dynamic_cast<HVDeviceSelector*> (deviceSelector.get()))
        {
            selector->controlX = selectorLayout.controlX;
            selector->rowHeight = selectorLayout.rowHeight;
            selector->textHeight = selectorLayout.textHeight;
            selector->rowGap = selectorLayout.rowGap;
            selector->labelWidth = selectorLayout.labelWidth;
            selector->labelX = selectorLayout.labelX;
        }

        // Leaves 3 % of the height above the switch, between switch and selector, and at the
        // bottom: with h = 600 and e = 51 the selector runs from 87 to 582.
        const juce::Rectangle<float> area { r.getX(), r.getY() + e + 0.06f * h, w, h - e - 0.09f * h };
        // A plain component takes whole-pixel bounds only, so the area is rounded outwards.
        if (auto* placed = dynamic_cast<FloatPrecisionPositioner*> (deviceSelector.get()))
            placed->setFloatBounds (area);
        else
            deviceSelector->setBounds (area.getSmallestIntegerContainer());
    }
} // namespace hv
