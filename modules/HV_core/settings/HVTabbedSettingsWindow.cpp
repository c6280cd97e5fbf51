/*
 * Puts the tabbed panel into a popup window and leaves a strip free at the top and on the right,
 * where the close button sits. The window paints nothing itself, and a press on its free area goes
 * through the close button, so both ways of closing take the same path.
 */
#include "HVTabbedSettingsWindow.h"

namespace hv
{
    namespace
    {
        void applyText (juce::Component& c, const ComponentText& text)
        {
            c.setName (text.name);
            c.setDescription (text.description);
            c.setHelpText (text.helpText);
        }
    } // namespace

    // settingsComponent is declared before tabs and so is built first and destroyed last, as tabs
    // needs: it keeps a pointer to it.
    HVTabbedSettingsWindow::HVTabbedSettingsWindow (bool showRecording, bool showDspQuality)
        : settingsComponent (showRecording, showDspQuality)
        , tabs (settingsComponent)
    {
        // Only now that tabs is built: its page is no object before.
        inOutSettingsComponent = &tabs.inOutPage;
        drawShadow = false;
        drawLogo = false;

        applyText (tabs.inOutTab, componentNames->inputOutput);
        applyText (tabs.settingsTab, componentNames->generalSettings);

        addAndMakeVisible (tabs);
        // tabs was added last and would lie above the button; false leaves the keyboard focus
        // where it is.
        if (quitButton != nullptr)
            quitButton->toFront (false);
        // Since paint draws nothing, whatever lies behind has to show through around the panel.
        setOpaque (false);
    }

    HVTabbedSettingsWindow::~HVTabbedSettingsWindow() = default;

    void HVTabbedSettingsWindow::mouseDown (const juce::MouseEvent& e)
    {
        HVPopupWindow::mouseDown (e);

        // A press that began on a child names that child as originalComponent and does not close
        // the window.
        if (e.originalComponent == this && quitButton != nullptr)
            quitButton->triggerClick();
    }

    // The panel is the tabbed component's.
    void HVTabbedSettingsWindow::paint (juce::Graphics&) {}

    void HVTabbedSettingsWindow::resizeContent()
    {
        // A window of 1000 by 800 puts the panel at y = 32, 975 wide and 768 high; the button, 25
        // square, takes the corner to its right.
        const auto r = floatLocalBounds;
        tabs.setFloatBounds (
            { r.getX(), r.getY() + 0.04f * r.getHeight(), 0.975f * r.getWidth(), 0.96f * r.getHeight() });
    }

    void HVTabbedSettingsWindow::positionQuitButton()
    {
        if (quitButton == nullptr)
            return;

        const auto r = floatLocalBounds;
        const auto side = 0.025f * r.getWidth();
        quitButton->setFloatBounds ({ r.getRight() - side, r.getY(), side, side });
    }
} // namespace hv
