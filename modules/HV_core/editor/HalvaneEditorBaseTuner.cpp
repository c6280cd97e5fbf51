#include "editor/HalvaneEditorBase.h"

// The chromatic tuner's button, popup and read-out; in every host type.
namespace hv
{
    namespace
    {
        // The tuner button's side per editor height, its centre per editor width.
        constexpr float tunerButtonSide = 0.04328f;
        constexpr float tunerButtonCentreX = 0.854f;
        // The popup's width per editor width, its height per its own width.
        constexpr float tunerPopupWidth = 0.957f;
        constexpr float tunerPopupAspect = 0.317f;
    } // namespace

    void HalvaneEditorBase::addTunerComponents()
    {
        addAndMakeVisible (tunerButton);
        tunerButton.setName (tunerComponentNames->tuner.name);
        tunerButton.setDescription (tunerComponentNames->tuner.description);
        tunerButton.setHelpText (tunerComponentNames->tuner.helpText);
        tunerButton.onClick = [this] { onTunerButtonClicked(); };
    }

    void HalvaneEditorBase::addTunerPopupWindow()
    {
        addChildComponent (tunerPopupWindow, -1);

        // The slider's own callback writes the same value back to the processor when its
        // asynchronous notification arrives.
        auto& tuner = *tunerPopupWindow.tunerComponent;
        tuner.fineTuneSlider.setValue (processor.referencePitch, juce::sendNotificationAsync);
        tuner.referencePitch = (float)tuner.fineTuneSlider.getValue();
        tuner.fineTuneSlider.updateValueLabel ((int)tuner.fineTuneSlider.getValue());

        tunerPopupWindow.onWindowOpen = [this] { onTunerPopupOpened(); };
        tunerPopupWindow.onWindowClose = [this] { onTunerPopupClosed(); };
        tuner.muteButtonClicked = [this] (bool on) { onTunerMuteClicked (on); };
        tuner.onFineTuneValueChange = [this] (float hz) { onTunerReferenceChanged (hz); };
    }

    void HalvaneEditorBase::closeTunerPopup()
    {
        if (!tunerPopupWindow.isVisible())
            return;

        tunerPopupWindow.setVisible (false);
        tunerPopupWindow.onWindowClose();
    }

    void HalvaneEditorBase::onTunerButtonClicked()
    {
        juce::Logger::writeToLog ("tuner button clicked");
        tunerPopupWindow.setVisible (true);
        tunerPopupWindow.onWindowOpen();
    }

    void HalvaneEditorBase::onTunerPopupOpened()
    {
        setPopupFlag (tunerPopupBit, true);
        showBackgroundVeil();
        layoutTunerPopupWindow();
        processor.tunerActive.exchange (true);
        tunerPopupWindow.tunerComponent->muteButton.setToggleState (processor.tunerMute.load(),
                                                                    juce::dontSendNotification);
    }

    void HalvaneEditorBase::onTunerPopupClosed()
    {
        setPopupFlag (tunerPopupBit, false);
        hideBackgroundVeil();
        processor.tunerActive.exchange (false);
    }

    void HalvaneEditorBase::onTunerMuteClicked (bool on)
    {
        processor.tunerMute.exchange (on);
    }

    void HalvaneEditorBase::onTunerReferenceChanged (float hz)
    {
        processor.referencePitch = hz;
    }

    void HalvaneEditorBase::layoutTunerComponents()
    {
        const auto w = (float)getWidth(), h = (float)getHeight();
        const auto side = tunerButtonSide * h;
        tunerButton.setFloatBounds (
            juce::Rectangle<float> (side, side).withCentre ({ tunerButtonCentreX * w, getToolButtonsCentreY() }));
    }

    void HalvaneEditorBase::layoutTunerPopupWindow()
    {
        const auto w = (float)getWidth(), h = (float)getHeight();
        const auto popupWidth = tunerPopupWidth * w;
        tunerPopupWindow.setFloatBounds (
            juce::Rectangle<float> (popupWidth, tunerPopupAspect * popupWidth).withCentre ({ 0.5f * w, 0.5f * h }));
    }

    void HalvaneEditorBase::updateTunerDisplay()
    {
        if (!tunerPopupWindow.isVisible())
            return;

        auto& tuner = *tunerPopupWindow.tunerComponent;

        // Silence counts towards clearing the display even while an older frame waits.
        if (processor.tunerNoSignal.load())
        {
            tuner.updatePitch (-1.0f);
            return;
        }

        // The acquire pairs with the capture's release of the flag: the frame it finished is visible
        // here. The frame goes back to the capture only once the analysis is done with it.
        if (!processor.tunerBufferReady.load (std::memory_order_acquire))
            return;

        const auto frequency = processor.pitchDetector.getPitch (processor.tunerAnalysisBuffer.getReadPointer (0));
        tuner.updatePitch (frequency);
        processor.tunerBufferReady.store (false, std::memory_order_release);
    }
} // namespace hv
