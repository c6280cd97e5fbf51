#include "HalvaneEditorBase.h"

#include "editor/PopupFocusTraverser.h"
#include "identifiers/CoreIdentifiers.h"
#include "kit/KeyboardFocusRequest.h"
#include "platform/ExternalOpener.h"
#include "platform/HostEnvironment.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsSaveReporter.h"

namespace hv
{
    namespace
    {
        constexpr auto productIdentifier = "TonedialVesperVovi";
        constexpr auto productsPageQuery = "?utm_source=App&utm_medium=menu&utm_campaign=seeOurProducts&utm_id=";

        /** The preferences window keeps a title band of this fraction of its height above the sections. */
        constexpr float preferencesTitleFraction = 0.038f;
        constexpr float quitButtonSizeRatio = 0.0428571f; // 3/70 of the window's width
        /** How often a click's keyboard hand-back looks whether what the click opened has closed. */
        constexpr int keyboardHandBackCheckMs = 50;
        /** How often a size for the host's window waits for the drag that caused it to end. */
        constexpr int hostSizeRequestCheckMs = 50;

        void hideAndNotify (HVPopupWindow& window)
        {
            if (!window.isVisible())
                return;

            window.setVisible (false);
            window.onWindowClose();
        }

        void placeCentred (FloatPrecisionPositioner& window, float editorWidth, float editorHeight, float w, float h)
        {
            window.setFloatBounds ({ editorWidth / 2.0f - w / 2.0f, editorHeight / 2.0f - h / 2.0f, w, h });
        }

        void leaveFocusOnClick (juce::Component& component)
        {
            if (dynamic_cast<juce::TextEditor*> (&component) == nullptr)
                component.setMouseClickGrabsKeyboardFocus (false);

            for (auto* child : component.getChildren())
                leaveFocusOnClick (*child);
        }
    } // namespace

    //==============================================================================
    HalvaneEditorBase::HalvaneEditorBase (HalvaneProcessorBase& p,
                                          juce::AudioProcessorValueTreeState& parameterTree,
                                          bool withGate,
                                          bool withDspQualityOption)
        : juce::AudioProcessorEditor (p)
        , processor (p)
        , parameters (parameterTree)
        , isStandalone (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        , guiStateUpdateFunctions { { ids::numInputChannels,
                                      [this] (const juce::var&)
                                      {
                                          refreshAudioSettings (getAudioSettingsComponent());
                                          layoutPopupWindows();
                                      } } }
        , guiStateListener (p.guiState, &guiStateUpdateFunctions, GuiStateListener::Delivery::onMessageThread)
        , hasGate (withGate)
        , hasDspQualityOption (withDspQualityOption)
        , burgerMenu (isStandalone, hasGate)
        , settingsWindow (isStandalone, hasDspQualityOption)
        , preferencesWindow (isStandalone, hasDspQualityOption)
        , gateSettingsWindow (parameterTree)
        , websiteNewsManager (std::make_shared<WebsiteNewsManager> (&p.newsFeedResult))
        , fonts (HVFonts::getInstance())
    {
        const auto& environment = HostEnvironment::current();
        isAbletonLiveHost = environment.hostLimitsToParentHeight && environment.hostLimitsToParentHeight();

        // paint() fills the band around a face that is smaller than the area the host gives.
        setPaintingIsUnclipped (true);

        juce::Desktop::getInstance().addGlobalMouseListener (this);
        parameters.addParameterListener (ids::dspQuality.getParamID(), this);
        dspQualityPoll.startTimerHz (20);

        juce::Logger::writeToLog ("HalvaneEditorBase::HalvaneEditorBase");
    }

    HalvaneEditorBase::~HalvaneEditorBase()
    {
        juce::Logger::writeToLog ("HalvaneEditorBase::~HalvaneEditorBase");
        closing = true;

        // Every listener goes before any member, so no callback reaches a half-destroyed editor.
        parameters.removeParameterListener (ids::dspQuality.getParamID(), this);
        dspQualityPoll.stopTimer();
        recordingPoll.stopTimer();
        keyboardHandBackPoll.stopTimer();
        hostSizeRequestPoll.stopTimer();
        SettingsSaveReporter::removeMessageShower (this);
        if (isStandalone)
            keepPendingTake();
        guiStateListener.detach();
        processor.tunerActive.store (false);
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
    }

    //==============================================================================
    void HalvaneEditorBase::initEditor()
    {
        recordDesignWidth();
        createParameterAttachments();

        if (isStandalone)
            settingsWindow.settingsComponent.addShowValuePopupsSettingsOption();
        preferencesWindow.preferences->settings.addShowValuePopupsSettingsOption();

        setBaseLambdas();
        setLambdas();
        addAlwaysVisibleComponents();
        addAlwaysVisibleExtras();
        addAlwaysVisibleExtrasLate();

        if (isStandalone)
        {
            addRecorderComponents();
            addMetronomeComponents();
        }

        addTunerComponents();

        backgroundVeil.callbackOnMouseDown = [this] { closeAllPopups(); };

        // Each child goes on top of the earlier ones, so popups lie above the veil.
        addChildComponent (backgroundVeil, -1);
        addChildComponent (burgerMenu, -1);
        addChildComponent (aboutWindow, -1);
        aboutWindow.setIsStandalone (isStandalone);
        addChildComponent (userManualMessagePopup, -1);

        if (isStandalone)
            addChildComponent (settingsWindow, -1);
        else
            addChildComponent (preferencesWindow, -1);

        if (hasGate)
            addChildComponent (gateSettingsWindow, -1);

        addPopupWindows();
        addPopupExtras();

        if (isStandalone)
        {
            addRecorderPopupWindow();
            addMetronomePopupWindow();
        }

        addTunerPopupWindow();
        keepClicksFromTakingFocus();
    }

    //==============================================================================
    void HalvaneEditorBase::resized()
    {
        if (getWidth() <= 0)
            return;

        // A size off the aspect (a window manager resizing the host's window, say) moves the editor
        // onto the largest face inside it; that move's own resized() lays the face out.
        if (fitFaceIntoGivenArea())
            return;
        laidOutFace = { getWidth(), getHeight() };
        // The host gave the face's own size: whatever it gives next, even a size asked about before,
        // is a new size to ask about.
        if (!settingFaceBounds)
            sizeAskedAbout = {};

        layoutEditorContents();
        layoutEditorExtras();
        layoutPopupWindows();
        layoutBurgerMenu();

        if (backgroundVeil.isVisible())
            backgroundVeil.setFloatBounds (getLocalBounds().toFloat());

        if (isStandalone)
        {
            layoutRecorderComponents();
            layoutRecorderPopupWindows();
            layoutMetronomeComponents();
            layoutMetronomePopupWindows();
        }

        layoutTunerComponents();
        layoutTunerPopupWindow();
    }

    int HalvaneEditorBase::faceHeightFor (int width) const
    {
        return (int)(aspectRatio * (float)width);
    }

    int HalvaneEditorBase::largestFaceWidthWithin (int width, int height) const
    {
        if (faceHeightFor (width) <= height)
            return width;

        auto w = (int)((float)(height + 1) / aspectRatio);
        while (w > 0 && faceHeightFor (w) > height)
            --w;
        return w;
    }

    bool HalvaneEditorBase::fitFaceIntoGivenArea()
    {
        const auto area = getBounds();
        if (!settingFaceBounds)
            givenArea = area;

        if (!isStandalone && !settingFaceBounds && getParentComponent() != nullptr)
        {
            // The first room such a host gives falls short of the size the view reported: the face
            // keeps the size it opened with and asks the host's window for it.
            if (openingFace.has_value())
                if (const auto opening = *std::exchange (openingFace, std::nullopt);
                    area.getWidth() < opening.x || area.getHeight() < opening.y)
                    return keepFaceAndAskForIt (opening);

            // Less room than the smallest face is no size a user gave: a host's toolkit passing through
            // an empty allocation (Ardour's window gives the view 1 x 1 while it resizes itself). The
            // face stays as it was, and the window is asked for it.
            if (auto* limits = getConstrainer(); limits != nullptr && laidOutFace.x > 0
                                                 && (area.getWidth() < limits->getMinimumWidth()
                                                     || area.getHeight() < faceHeightFor (limits->getMinimumWidth())))
                return keepFaceAndAskForIt (laidOutFace);
        }

        auto w = largestFaceWidthWithin (area.getWidth(), area.getHeight());

        if (isAbletonLiveHost)
            if (auto* parent = getParentComponent(); parent != nullptr && faceHeightFor (w) > parent->getHeight())
                w = (int)((float)parent->getHeight() / aspectRatio);

        // Without any display there is nothing to measure against: the size stays unlimited.
        const auto& environment = HostEnvironment::current();
        if (environment.displayFor)
        {
            if (const auto display = environment.displayFor (getScreenBounds()))
            {
                const auto limit = 0.9f * (float)display->userArea.getHeight();
                if ((float)faceHeightFor (w) > limit)
                    w = (int)(limit / aspectRatio);
            }
        }

        // Never below the smallest face: a window of a few pixels (or none) would otherwise have the
        // host asked for a size of nothing, which an X server refuses and a host may die of.
        if (auto* limits = getConstrainer())
            w = juce::jmax (w, limits->getMinimumWidth());

        const auto h = faceHeightFor (w);
        if (w == area.getWidth() && h == area.getHeight())
            return false;

        // Inside a host's window the face is centred in what the window gives and paint() fills the
        // rest; a top-level editor simply takes the face's size.
        auto face = area.withSize (w, h);
        if (getParentComponent() != nullptr)
            face.setPosition (area.getX() + (area.getWidth() - w) / 2, area.getY() + (area.getHeight() - h) / 2);

        {
            const juce::ScopedValueSetter<bool> setting (settingFaceBounds, true);
            setBounds (face);
        }

        if (getParentComponent() != nullptr)
            askHostForFaceSize();
        return true;
    }

    bool HalvaneEditorBase::keepFaceAndAskForIt (juce::Point<int> face)
    {
        {
            const juce::ScopedValueSetter<bool> setting (settingFaceBounds, true);
            setBounds (givenArea.withSize (face.x, face.y));
        }
        holdingFace = true;
        askHostForFaceSize();
        return true;
    }

    void HalvaneEditorBase::askHostForFaceSize()
    {
        // Once for each size the host gives: a host that keeps its size gets the band, not a loop.
        if (givenArea.getWidth() == sizeAskedAbout.x && givenArea.getHeight() == sizeAskedAbout.y)
            return;
        sizeAskedAbout = { givenArea.getWidth(), givenArea.getHeight() };

        // A host's wrapper ignores bounds its child sets while the wrapper itself resizes it; once that
        // is over, the face's own size is what the wrapper passes on as the view's size.
        hostSizeRequestPoll.startTimer (hostSizeRequestCheckMs);
    }

    void HalvaneEditorBase::askHostForFaceSizeWhenReleased()
    {
        // While a button is held the window is being dragged, by the window manager or by the face's
        // corner: a size asked for now would fight the drag and make the window jump. The size that
        // counts is the one the drag ends at.
        if (const auto& environment = HostEnvironment::current();
            environment.mouseButtonHeld && environment.mouseButtonHeld())
            return;

        hostSizeRequestPoll.stopTimer();
        if (auto* parent = getParentComponent(); parent != nullptr && givenArea != getBounds())
            parent->childBoundsChanged (this);
        holdingFace = false;
    }

    void HalvaneEditorBase::parentSizeChanged()
    {
        // A wrapper that shrinks itself to the view's size without moving the view: fit again. Not
        // while the face keeps a size larger than the room given until the window has been asked.
        if (holdingFace)
            return;
        if (auto* parent = getParentComponent(); parent != nullptr && getWidth() > 0)
            if (!parent->getLocalBounds().contains (getBounds()))
                setBounds (parent->getLocalBounds());
    }

    void HalvaneEditorBase::paint (juce::Graphics& g)
    {
        // Painting is unclipped: the band between the face and the edges of the area the host gave.
        if (getParentComponent() == nullptr || givenArea == getBounds())
            return;
        g.setColour (faceSurroundColour);
        g.fillRect (givenArea - getPosition());
    }

    bool HalvaneEditorBase::keyPressed (const juce::KeyPress& key)
    {
        if (key.getTextDescription().toLowerCase() != "r")
            return false;

        // In a host the recorder does not exist, so the key stays the host's.
        if (!isStandalone)
            return false;

        // Behind an open popup the tool row is out of reach: the key is spent on nothing.
        if (!backgroundVeil.isVisible())
            onRecordShortcut();
        return true;
    }

    std::unique_ptr<juce::ComponentTraverser> HalvaneEditorBase::createKeyboardFocusTraverser()
    {
        if (backgroundVeil.isVisible())
            return std::make_unique<PopupFocusTraverser> (getTopPopup());

        return juce::AudioProcessorEditor::createKeyboardFocusTraverser();
    }

    void HalvaneEditorBase::childrenChanged()
    {
        juce::AudioProcessorEditor::childrenChanged();
        keepKeysInsideTopPopup();
    }

    void HalvaneEditorBase::parentHierarchyChanged()
    {
        juce::AudioProcessorEditor::parentHierarchyChanged();
        keepClicksFromTakingFocus();

        // Once, when the host attaches the view to its window.
        if (!openingFaceNoted && !isStandalone && getParentComponent() != nullptr && getPeer() != nullptr)
        {
            openingFaceNoted = true;
            const auto& environment = HostEnvironment::current();
            if (environment.hostOpensViewSmaller && environment.hostOpensViewSmaller())
                openingFace = juce::Point<int> (getWidth(), getHeight());
        }
    }

    void HalvaneEditorBase::keepClicksFromTakingFocus()
    {
        if (!isStandalone)
            leaveFocusOnClick (*this);
    }

    void HalvaneEditorBase::mouseEnter (const juce::MouseEvent&)
    {
        // Every component the pointer crosses, so the note is fresh when a click comes; not on every
        // move, which would ask the server each time.
        if (!isStandalone)
            if (auto* peer = getPeer())
                hostKeyboard.noteFocus (peer->getNativeHandle());
    }

    void HalvaneEditorBase::mouseDown (const juce::MouseEvent& event)
    {
        // Every editor of the process hears every click: only the one clicked hands the keyboard back.
        clickedHere = event.eventComponent == this || isParentOf (event.eventComponent);
    }

    void HalvaneEditorBase::mouseUp (const juce::MouseEvent&)
    {
        if (isStandalone || !std::exchange (clickedHere, false))
            return;

        // A text field keeps the keyboard it was clicked for, to be typed in.
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
            focused != nullptr && isParentOf (focused) && dynamic_cast<juce::TextEditor*> (focused) != nullptr)
            return;

        // Not yet: a combo box opens its list on a message the click queued.
        keyboardHandBackPoll.startTimer (keyboardHandBackCheckMs);
    }

    void HalvaneEditorBase::handBackKeyboardWhenFree()
    {
        auto* peer = getPeer();
        if (peer == nullptr)
        {
            keyboardHandBackPoll.stopTimer();
            return;
        }

        // Popup menus, the framework's own browser and message boxes are all modal while open.
        if (juce::Component::getNumCurrentlyModalComponents() > 0 || hasExternalDialogOpen())
            return;

        keyboardHandBackPoll.stopTimer();
        hostKeyboard.giveBack (peer->getNativeHandle());
    }

    //==============================================================================
    float HalvaneEditorBase::getToolButtonsCentreY()
    {
        return 0.946f * (float)getHeight();
    }

    void HalvaneEditorBase::parameterChanged (const juce::String& parameterID, float)
    {
        if (parameterID != ids::dspQuality.getParamID())
            return;

        // Any thread: touch no component, allocate nothing; the message thread picks the flag up.
        dspQualityChanged.store (true);
    }

    void HalvaneEditorBase::refreshIfDspQualityChanged()
    {
        if (dspQualityChanged.exchange (false))
            refreshAudioSettings (getAudioSettingsComponent());
    }

    void HalvaneEditorBase::refreshAudioSettings (HVSettingsComponent& settings)
    {
        settings.showStereoOption (processor.getTotalNumInputChannels() > 1);
        settings.selectInputMode ((bool)processor.guiState.getProperty (ids::monoInputMode, true));

        auto highQuality = false;
        if (processor.dspQualityParam == nullptr)
            juce::Logger::writeToLog ("Warning: dspQualityParam is nullptr");
        else
            highQuality = processor.dspQualityParam->getIndex() == 1;

        settings.selectDspQuality (highQuality);
    }

    HVSettingsComponent& HalvaneEditorBase::getAudioSettingsComponent()
    {
        if (isStandalone)
            return settingsWindow.settingsComponent;

        return preferencesWindow.preferences->settings;
    }

    //==============================================================================
    void HalvaneEditorBase::showBackgroundVeil()
    {
        // Each popup that opens, over the veil or not, takes the keys from what lies below it.
        const juce::ScopeGuard keysToThePopup { [this] { keepKeysInsideTopPopup(); } };

        if (backgroundVeil.isVisible())
            return;

        backgroundVeil.setVisible (true);
        if (backgroundVeil.isVisible())
            backgroundVeil.setFloatBounds (getLocalBounds().toFloat());

        // Popups may have built rows since the editor was set up.
        keepClicksFromTakingFocus();
        backgroundVeilVisibilityChanged (true);
    }

    void HalvaneEditorBase::hideBackgroundVeil()
    {
        if (openPopupMask != 0 || !backgroundVeil.isVisible())
            return;

        backgroundVeil.setVisible (false);

        // The record key and Tab work again at once; a host's keyboard is never taken.
        if (isStandalone && isShowing() && !hasKeyboardFocus (true))
            KeyboardFocusRequest::request (*this);

        backgroundVeilVisibilityChanged (false);
    }

    HVPopupWindow* HalvaneEditorBase::getTopPopup() const
    {
        if (!backgroundVeil.isVisible())
            return nullptr;

        const auto veil = getIndexOfChildComponent (&backgroundVeil);

        for (auto i = getNumChildComponents(); --i > veil;)
            if (auto* popup = dynamic_cast<HVPopupWindow*> (getChildComponent (i));
                popup != nullptr && popup->isVisible())
                return popup;

        return nullptr;
    }

    void HalvaneEditorBase::keepKeysInsideTopPopup()
    {
        // The members leaving one by one as the editor goes are no popups opening.
        if (closing || !backgroundVeil.isVisible())
            return;

        // Only a focus of our own moves: where nothing of the editor has the keys, they stay put.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr || !isParentOf (focused))
            return;

        auto* popup = getTopPopup();
        if (popup != nullptr && (popup == focused || popup->isParentOf (focused)))
            return;

        if (popup != nullptr)
            if (auto* first = PopupFocusTraverser (popup).getDefaultComponent (popup))
                KeyboardFocusRequest::request (*first);

        if (auto* now = juce::Component::getCurrentlyFocusedComponent();
            now != nullptr && isParentOf (now) && (popup == nullptr || (now != popup && !popup->isParentOf (now))))
            now->giveAwayKeyboardFocus();
    }

    void HalvaneEditorBase::setPopupFlag (int bit, bool set)
    {
        if (set)
            openPopupMask |= bit;
        else
            openPopupMask &= ~bit;
    }

    bool HalvaneEditorBase::isPopupFlagSet (int bits) const
    {
        return (openPopupMask & bits) != 0;
    }

    void HalvaneEditorBase::closeAllPopups()
    {
        closeEditorPopups();

        if (isStandalone)
        {
            closeMetronomeTrainerPopup();
            closeMetronomePopup();
        }

        closeTunerPopup();
        hideAndNotify (aboutWindow);
        hideAndNotify (userManualMessagePopup);
        hideAndNotify (settingsWindow);
        hideAndNotify (preferencesWindow);

        if (hasGate)
            hideGateSettingsWindow();
    }

    void HalvaneEditorBase::showBurgerMenu()
    {
        if (burgerMenu.isVisible())
            return;

        burgerMenu.setVisible (true);
        layoutBurgerMenu();
    }

    void HalvaneEditorBase::hideBurgerMenu()
    {
        if (burgerMenu.isVisible())
            burgerMenu.setVisible (false);
    }

    void HalvaneEditorBase::showGateSettingsWindow()
    {
        setPopupFlag (gateWindowBit, true);
        showBackgroundVeil();
        gateSettingsWindow.gateSettings->updateGateEnabledState();
        gateSettingsWindow.setVisible (true);
        gateSettingsWindow.onWindowOpen();
        layoutPopupWindows();
    }

    void HalvaneEditorBase::hideGateSettingsWindow()
    {
        hideAndNotify (gateSettingsWindow);
    }

    void HalvaneEditorBase::openSettingsWindow()
    {
        setPopupFlag (settingsWindowBit, true);
        showBackgroundVeil();
        refreshAudioSettings (settingsWindow.settingsComponent);
        settingsWindow.setVisible (true);
        settingsWindow.onWindowOpen();
        settingsWindow.toFront (true);
        layoutPopupWindows();
    }

    void HalvaneEditorBase::openPreferencesWindow()
    {
        setPopupFlag (preferencesWindowBit, true);
        showBackgroundVeil();
        refreshAudioSettings (preferencesWindow.preferences->settings);
        preparePreferencesWindow();
        preferencesWindow.setVisible (true);
        preferencesWindow.onWindowOpen();
        layoutPopupWindows();
        layoutPreferencesWindow();
    }

    //==============================================================================
    float HalvaneEditorBase::clampPopupSize (float marginFraction, float available, float preferred, float minimum)
    {
        const auto factor = marginFraction < 0.0f ? 1.0f : 1.0f - juce::jmin (1.0f, marginFraction);
        const auto room = factor * available;
        return room < minimum ? room : juce::jmax (preferred, minimum);
    }

    float HalvaneEditorBase::rightEdgeOffset (float start, float extent, float size)
    {
        return start + extent - size;
    }

    void HalvaneEditorBase::layoutPopupWindows()
    {
        const auto W = (float)getWidth();
        const auto H = (float)getHeight();
        const auto widthFor = [this, W] (float fraction)
        { return clampPopupSize (popupSizeRule.marginFraction, W, fraction * W, popupSizeRule.minimumWidth); };

        if (aboutWindow.isVisible())
            placeCentred (aboutWindow, W, H, widthFor (0.69f), 0.67f * H);

        if (userManualMessagePopup.isVisible())
        {
            const auto w = widthFor (0.6f);
            placeCentred (userManualMessagePopup, W, H, w, 0.4f * w);
        }

        if (isStandalone && settingsWindow.isVisible())
        {
            const auto w = widthFor (0.75f);
            placeCentred (settingsWindow, W, H, w, 0.72f * w);
        }

        if (!isStandalone && preferencesWindow.isVisible())
            layoutPreferencesWindow();

        if (hasGate && gateSettingsWindow.isVisible())
        {
            // The ratios the window is built with, set again before placing so its layout uses them.
            gateSettingsWindow.contentHeightRatio = 0.28f;
            gateSettingsWindow.quitButtonSizeRatio = quitButtonSizeRatio;
            gateSettingsWindow.quitButtonOffsetX = -0.25f;
            gateSettingsWindow.quitButtonOffsetY = -0.7f;

            const auto w = widthFor (0.84f);
            placeCentred (gateSettingsWindow, W, H, w, 0.28f * w);
        }
    }

    void HalvaneEditorBase::layoutPreferencesWindow()
    {
        const auto W = (float)getWidth();
        const auto H = (float)getHeight();
        const auto w = clampPopupSize (popupSizeRule.marginFraction, W, 0.6f * W, popupSizeRule.minimumWidth);
        const auto inset = 0.025f * w;

        // Each section's share, as the settings component's own layout at width w gives it: a row of
        // 1.5 text heights (0.03 w) plus 5 px of gap, and the section's header and panel margins.
        const auto& sections = preferencesWindow.preferences->settings.sections;
        auto sum = 0.0f;

        for (auto* section : sections)
            sum += (float)section->rows.size() * (0.045f * w + 5.0f) + 0.088f * w;

        // The title band above the sections takes its share of the window's own height.
        const auto h = (2.0f * inset + sum) / (1.0f - preferencesTitleFraction);

        preferencesWindow.contentHeightRatio = h / w;
        preferencesWindow.quitButtonSizeRatio = quitButtonSizeRatio;
        preferencesWindow.quitButtonOffsetX = -0.2f;
        preferencesWindow.quitButtonOffsetY = sections.size() == 1 ? -1.1f : -0.85f;

        placeCentred (preferencesWindow, W, H, w, h);
    }

    void HalvaneEditorBase::layoutBurgerMenu()
    {
        if (!burgerMenu.isVisible())
            return;

        const auto W = (float)getWidth();
        const auto H = (float)getHeight();
        constexpr auto minimumWidth = 180.0f;
        constexpr auto rowFraction = 0.17f;

        const auto nominal = burgerMenuWidthFactor * H;
        const auto rows = (float)burgerMenu.getMenuItems().size() + 1.0f;
        const auto menuWidth = 0.9f * W < minimumWidth ? 0.9f * W : juce::jmax (nominal, minimumWidth);
        const auto menuHeight = rows * rowFraction * menuWidth * burgerMenuScale;
        const auto x = W - 0.01f * H - menuWidth;

        // A menu widened to the minimum grows upwards: its bottom stays where the nominal one ends.
        const auto top = burgerMenuTopFactor * H;
        const auto y = burgerMenuTopAnchored
                           ? top
                           : rightEdgeOffset (top, rows * rowFraction * burgerMenuScale * nominal, menuHeight);

        burgerMenu.setFloatBounds ({ x, y, menuWidth, menuHeight });
    }

    //==============================================================================
    void HalvaneEditorBase::openProductsWebPage()
    {
        const auto site = getMakerWebsite();
        if (site.isEmpty())
            return;

        const juce::URL url (site + productsPageQuery + productIdentifier);
        if (url.isWellFormed())
            ExternalOpener::openUrl (url);
    }

    void HalvaneEditorBase::openUserManual()
    {
        const auto folders = ProductPaths::getDataFolders();
        const auto manual = ProductPaths::userManual (folders);

        if (!manual.existsAsFile())
        {
            juce::Logger::writeToLog ("User manual not found under any data folder");
            userManualMessagePopup.showNotFound (folders);
            showUserManualMessage();
            return;
        }

        // The opener says why it failed: at once, or when xdg-open gives up, which may be after the
        // editor has gone.
        ExternalOpener::openManual (
            manual,
            [editor = juce::Component::SafePointer<HalvaneEditorBase> (this), manual] (const juce::String& reason)
            {
                if (editor == nullptr)
                    return;

                editor->userManualMessagePopup.showNotOpened (manual, reason);
                editor->showUserManualMessage();
            });
    }

    void HalvaneEditorBase::showUserManualMessage()
    {
        userManualMessagePopup.setVisible (true);
        userManualMessagePopup.onWindowOpen();
        userManualMessagePopup.toFront (false);
        layoutPopupWindows();
    }

    //==============================================================================
    void HalvaneEditorBase::pollDisplayScale()
    {
        if (displayCheckCounter++ < 14)
            return;

        displayCheckCounter = 0;
        checkDisplayScale();
    }

    void HalvaneEditorBase::checkDisplayScale()
    {
        const auto& environment = HostEnvironment::current();
        if (!environment.displayFor)
            return;

        const auto display = environment.displayFor (getScreenBounds());
        if (!display)
            return;

        // Displays report scale 1 inside a plug-in; host scaling reaches the editor as a transform.
        const auto density = display->scale * (double)juce::Component::getApproximateScaleFactorForComponent (this);
        const auto width = (int)(display->userArea.getWidth() * density);
        const auto height = (int)(display->userArea.getHeight() * density);

        if (width == lastDisplayWidth && height == lastDisplayHeight)
            return;

        lastDisplayWidth = width;
        lastDisplayHeight = height;
        isHighDensityDisplay = density > 1.0;

        updateImageDrawingMode();
        if (!isHighDensityDisplay)
            rescaleImages();

        resized();
    }

    void HalvaneEditorBase::checkHostFocus()
    {
        if (hostFocusCheckCounter++ < 4)
            return;

        hostFocusCheckCounter = 0;

        const auto& environment = HostEnvironment::current();
        const auto pointerOutside =
            !getScreenBounds().contains (juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().toInt());

        const auto dismissMenus = [this]
        {
            juce::PopupMenu::dismissAllActiveMenus();
            hideBurgerMenu();
            dismissOnHostFocusLoss();
        };

        if (environment.hostNeedsFocusCheck && environment.hostNeedsFocusCheck() && pointerOutside)
            dismissMenus();

        const auto hasFocus = hasKeyboardFocus (true);
        if (hasFocus == hadKeyboardFocus)
            return;

        hadKeyboardFocus = hasFocus;
        if (!hasFocus && pointerOutside)
        {
            dismissMenus();
            closeMetronomePopup();
        }
    }

    //==============================================================================
    void HalvaneEditorBase::setBaseLambdas()
    {
        aboutWindow.onWindowClose = [this]
        {
            setPopupFlag (aboutWindowBit, false);
            hideBackgroundVeil();
        };
        aboutWindow.onWindowOpen = [this]
        {
            setPopupFlag (aboutWindowBit, true);
            showBackgroundVeil();
        };

        // Like the other message boxes: over the veil, closed by its "OK" or a click on the veil.
        userManualMessagePopup.onWindowOpen = [this] { showBackgroundVeil(); };
        userManualMessagePopup.onWindowClose = [this] { hideBackgroundVeil(); };

        burgerMenu.settingsButton.onClick = [this]
        {
            hideBurgerMenu();
            if (isStandalone)
                openSettingsWindow();
            else
                openPreferencesWindow();
        };

        if (hasGate)
            burgerMenu.gateButton.onClick = [this]
            {
                hideBurgerMenu();
                showGateSettingsWindow();
            };

        burgerMenu.seeOurProductsButton.onClick = [this]
        {
            hideBurgerMenu();
            openProductsWebPage();
            websiteNewsManager->acknowledgeNews();
        };

        burgerMenu.userManualButton.onClick = [this]
        {
            hideBurgerMenu();
            openUserManual();
        };

        burgerMenu.aboutButton.onClick = [this]
        {
            hideBurgerMenu();
            aboutWindow.setVisible (true);
            aboutWindow.onWindowOpen();
            layoutPopupWindows();
        };

        setupSettingsWindowLambdas();

        if (isStandalone)
        {
            settingsWindow.settingsComponent.setMonoStatus = [this] (bool mono) { onInputModeChosen (mono); };
            settingsWindow.settingsComponent.setUltraQualityStatus = [this] (bool high) { onDspQualityChosen (high); };
        }

        preferencesWindow.onWindowClose = [this]
        {
            setPopupFlag (preferencesWindowBit, false);
            hideBackgroundVeil();
        };
        preferencesWindow.onWindowOpen = [this]
        {
            setPopupFlag (preferencesWindowBit, true);
            showBackgroundVeil();
        };

        auto& preferences = preferencesWindow.preferences->settings;
        preferences.setMonoStatus = [this] (bool mono) { onInputModeChosen (mono); };
        preferences.setUltraQualityStatus = [this] (bool high) { onDspQualityChosen (high); };

        if (hasGate)
        {
            gateSettingsWindow.onWindowClose = [this]
            {
                setPopupFlag (gateWindowBit, false);
                hideBackgroundVeil();
            };
            gateSettingsWindow.onWindowOpen = [this]
            {
                setPopupFlag (gateWindowBit, true);
                showBackgroundVeil();
            };
        }

        websiteNewsManager->setNotificationDotsVisible = [this] (bool visible)
        { setNotificationDotsVisible (visible); };
    }

    void HalvaneEditorBase::onInputModeChosen (bool mono)
    {
        processor.guiState.setProperty (ids::monoInputMode, mono, nullptr);
        processor.updateChannelConfig();
    }

    void HalvaneEditorBase::onDspQualityChosen (bool high)
    {
        if (processor.dspQualityParam == nullptr)
        {
            juce::Logger::writeToLog ("Warning: dspQualityParam is nullptr");
            return;
        }

        processor.dspQualityParam->setValueNotifyingHost (high ? 1.0f : 0.0f);
    }
} // namespace hv
