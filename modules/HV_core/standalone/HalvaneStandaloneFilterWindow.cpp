/*
 * Runs the main window round a plugin holder, which is made first and destroyed last, because the
 * content takes the processor, its editor and the mute value from it. The content wraps the editor
 * and, while the input is muted, a bar above it. Sizes travel both ways: an editor that changes
 * its own size pulls the content after it, and a window that is resized lays the editor out again,
 * with preventResizingEditor telling the two apart. Reset and destruction share one order: stop
 * playing, drop the content, then let the processor go.
 */
#include "HalvaneStandaloneFilterWindow.h"

#include "platform/DesktopKeyboard.h"

namespace juce
{
    namespace
    {
        // The bar is this share of the editor's height while the input is muted.
        constexpr float notificationShare = 0.04f;

        // Gives the fallback settings dialog its upper channel limit for one direction, or 0 when
        // neither source below knows one.
        int maxChannels (HalvaneStandalonePluginHolder& holder, bool isInput)
        {
            auto count = 0;

            if (!holder.channelConfiguration.isEmpty())
            {
                const auto& config = holder.channelConfiguration.getReference (0);
                count = jmax (0, (int)(isInput ? config.numIns : config.numOuts));
            }

            // Comes second so that the main bus wins over the configuration: a configured single
            // input and a default layout of two channels give 2. Without a processor, or a bus in
            // that direction, the earlier count stands.
            if (holder.processor != nullptr)
                if (auto* bus = holder.processor->getBus (isInput, 0))
                    count = jmax (0, bus->getDefaultLayout().size());

            return count;
        }

        /** A stored place on a display that is gone (a second monitor unplugged, a smaller screen) would
            open the window all but off the screen: it moves onto the display it overlaps most or is
            nearest to, whole when it fits, its title bar at least when it does not. Where the displays
            show it whole, across two of them too, it stays. */
        Rectangle<int> wholeOnADisplay (Rectangle<int> stored)
        {
            const auto& displays = Desktop::getInstance().getDisplays();
            // The user areas are joined into one region, because a window lying across two
            // adjoining displays is contained by neither alone.
            RectangleList<int> shown;
            for (const auto& d : displays.displays)
                shown.add (d.userArea);

            const auto* display = displays.getDisplayForRect (stored);
            if (display == nullptr || shown.containsRectangle (stored))
                return stored;

            const auto area = display->userArea;
            // The upper limit is raised to the left edge when the window is wider than the area,
            // since jlimit needs its limits in order. On an area from 0 to 1920, a window 800 wide
            // stored at 2500 moves to 1120; one 2000 wide gets 0 for both limits and starts at 0.
            // The vertical place follows the same rule, which keeps the title bar in reach.
            const auto x = jlimit (area.getX(), jmax (area.getX(), area.getRight() - stored.getWidth()), stored.getX());
            const auto y =
                jlimit (area.getY(), jmax (area.getY(), area.getBottom() - stored.getHeight()), stored.getY());
            return stored.withPosition (x, y);
        }
    } // namespace

    //==============================================================================
    HalvaneStandaloneFilterWindow::HalvaneStandaloneFilterWindow (
        const String& title,
        Colour backgroundColour,
        PropertySet* settingsToUse,
        bool takeOwnershipOfSettings,
        const String& preferredDefaultDeviceName,
        const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
        const Array<PluginInOuts>& constrainToConfiguration,
        bool autoOpenMidiDevices)
        : DocumentWindow (title, backgroundColour, DocumentWindow::minimiseButton | DocumentWindow::closeButton)
    {
        // False puts the buttons at the right end, leaving the left end to the Options button that
        // resized() places there.
        setTitleBarButtonsRequired (DocumentWindow::minimiseButton | DocumentWindow::closeButton, false);

        // A child of the window itself, so that it can sit in the title bar; the qualified call
        // goes past the framework's own version, which warns against adding children beside the
        // content.
        Component::addAndMakeVisible (optionsButton);
        optionsButton.addListener (this);
        optionsButton.setTriggeredOnMouseDown (true);

        pluginHolder = std::make_unique<HalvaneStandalonePluginHolder> (settingsToUse,
                                                                        takeOwnershipOfSettings,
                                                                        preferredDefaultDeviceName,
                                                                        preferredSetupOptions,
                                                                        constrainToConfiguration,
                                                                        autoOpenMidiDevices);

        // True sizes the window to the content, which took its size from the editor while being
        // constructed. The centring and placing below rely on that size, as only the position is
        // stored.
        setContentOwned (new MainContentComponent (*this), true);

        // Resizable first: the border it brings changes the size that gets centred.
        if (auto* processor = getAudioProcessor())
            if (auto* editor = processor->getActiveEditor())
                setResizable (editor->isResizable(), false);

        const auto centre = [this] { centreWithSize (getWidth(), getHeight()); };

        if (auto* props = pluginHolder->settings.get())
        {
            // -100 stands for no stored place. If either coordinate has that value, the window is
            // centred.
            const auto x = props->getIntValue ("windowX", -100);
            const auto y = props->getIntValue ("windowY", -100);

            if (x != -100 && y != -100)
                setBoundsConstrained (wholeOnADisplay ({ x, y, getWidth(), getHeight() }));
            else
                centre();
        }
        else
        {
            centre();
        }
    }

    HalvaneStandaloneFilterWindow::~HalvaneStandaloneFilterWindow()
    {
        if (auto* props = pluginHolder->settings.get())
        {
            // Read while the window is still whole, before the teardown below.
            props->setValue ("windowX", getX());
            props->setValue ("windowY", getY());
        }

        // The dialog's selector refers to the holder's device manager, so an open dialog has to go
        // before the holder does. The pointer is null when the dialog was closed earlier.
        if (auto* dialog = fallbackAudioSettings.getComponent())
            delete dialog;

        pluginHolder->stopPlaying();
        // The content's destructor still reaches the mute value and the processor through the
        // holder, so it must run before the holder is released.
        clearContentComponent();
        pluginHolder = nullptr;
    }

    void HalvaneStandaloneFilterWindow::resized()
    {
        // The base class lays out the title bar and the content; the button is then set within the
        // bar, 8 less than its height: 18 for a bar of 26.
        DocumentWindow::resized();
        optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
    }

    void HalvaneStandaloneFilterWindow::closeButtonPressed()
    {
        // This way out calls quit directly and does not pass through systemRequestedQuit, so the
        // state has to be stored here first.
        pluginHolder->savePluginState();
        JUCEApplicationBase::quit();
    }

    void HalvaneStandaloneFilterWindow::focusGained (FocusChangeType)
    {
        // An activated window takes the keyboard focus itself, and the editor's request on its first
        // tick comes before the window is active: pass it on, or the record key goes nowhere.
        if (auto* content = getMainContent())
            if (auto* editor = content->getEditor())
                editor->grabKeyboardFocus();
    }

    void HalvaneStandaloneFilterWindow::visibilityChanged()
    {
        // The framework brings a top-level window that shows to the front with the keyboard. A window
        // manager decides that for itself once it has mapped the window; without one, the keys would
        // be pulled out of the program the user types in. The user's click gives them here.
        if (isShowing())
            if (auto* peer = getPeer();
                peer != nullptr && hv::DesktopKeyboard::isHeldElsewhere (peer->getNativeHandle()))
            {
                // False raises the window without taking the keyboard. The return below then skips
                // the base version, which would take it.
                toFront (false);
                // The framework's own step keeps the place it restores from full screen.
                ResizableWindow::moved();
                return;
            }

        DocumentWindow::visibilityChanged();
    }

    void HalvaneStandaloneFilterWindow::buttonClicked (Button*)
    {
        showOptionsMenu();
    }

    void HalvaneStandaloneFilterWindow::showOptionsMenu()
    {
        PopupMenu m;
        m.setLookAndFeel (&optionsMenuLookAndFeel);
        m.addItem (audioSettingsItem, TRANS ("Audio Settings..."));
        m.addSeparator();
        m.addItem (saveStateItem, TRANS ("Save current state..."));
        m.addItem (loadStateItem, TRANS ("Load a saved state..."));
        m.addSeparator();
        m.addItem (resetStateItem, TRANS ("Reset to default state"));

        // The call returns at once and the choice arrives later. The callback gets a null window
        // if this one was deleted in the meantime, and 0 when the menu was dismissed, so no item
        // may use 0 as its id.
        m.showMenuAsync (PopupMenu::Options(),
                         ModalCallbackFunction::forComponent (
                             +[] (int result, HalvaneStandaloneFilterWindow* window)
                             {
                                 if (window != nullptr && result != 0)
                                     window->handleMenuResult (result);
                             },
                             this));
    }

    void HalvaneStandaloneFilterWindow::handleMenuResult (int result)
    {
        switch (result)
        {
            case audioSettingsItem:
                openAudioSettings();
                break;
            case saveStateItem:
                pluginHolder->askUserToSaveState();
                break;
            case loadStateItem:
                pluginHolder->askUserToLoadState();
                break;
            case resetStateItem:
                resetToDefaultState();
                break;
            default:
                break;
        }
    }

    // Reached from the Options menu and from the muted bar's button. An installed callback takes
    // precedence; otherwise a dialog already open is raised, so there is never a second one, and
    // only then is a new one built.
    void HalvaneStandaloneFilterWindow::openAudioSettings()
    {
        if (pluginHolder->audioSettingsCallback)
        {
            pluginHolder->audioSettingsCallback();
            return;
        }

        if (auto* open = fallbackAudioSettings.getComponent())
        {
            open->toFront (true);
            return;
        }

        auto& holder = *pluginHolder;
        auto content = std::make_unique<AudioDeviceSelectorComponent> (holder.deviceManager,
                                                                       0,
                                                                       maxChannels (holder, true),
                                                                       0,
                                                                       maxChannels (holder, false),
                                                                       false,
                                                                       false,
                                                                       false,
                                                                       false);
        // The dialog takes its size from its content, so this has to be set before the launch.
        content->setSize (500, 450);

        DialogWindow::LaunchOptions o;
        o.content.setOwned (content.release());
        o.dialogTitle = TRANS ("Audio Settings");
        o.dialogBackgroundColour = getBackgroundColour();
        o.escapeKeyTriggersCloseButton = true;
        o.useNativeTitleBar = false;
        o.resizable = false;
        o.componentToCentreAround = this;

        // The dialog deletes itself when closed, which clears this pointer, and the next request
        // builds a new one.
        fallbackAudioSettings = o.launchAsync();
    }

    // Rebuilds the processor and its editor from nothing. Audio stops first so that nothing plays
    // through a processor being deleted, and the content goes before the processor because its
    // destructor has to tell the processor that the editor is leaving.
    void HalvaneStandaloneFilterWindow::resetToDefaultState()
    {
        pluginHolder->stopPlaying();
        clearContentComponent();
        // The new editor installs its own; the old one's went with it.
        pluginHolder->audioSettingsCallback = nullptr;
        pluginHolder->messageCallback = nullptr;
        pluginHolder->deletePlugin();

        if (auto* props = pluginHolder->settings.get())
            props->removeValue ("filterState");

        pluginHolder->createPlugin();
        // Only after createPlugin, since the new content asks the new processor for its editor.
        // Playing resumes last, with both in place.
        setContentOwned (new MainContentComponent (*this), true);
        pluginHolder->startPlaying();
    }

    //==============================================================================
    HalvaneStandaloneFilterWindow::MainContentComponent::MainContentComponent (
        HalvaneStandaloneFilterWindow& filterWindow)
        : owner (filterWindow)
        , notification (*this)
    {
        auto* processor = owner.getAudioProcessor();

        if (processor != nullptr)
        {
            // The processor hands over a plain pointer and this component owns the editor from
            // here on. A processor without an editor gets the framework's generic one.
            if (processor->hasEditor())
                editor.reset (processor->createEditorIfNeeded());
            else
                editor = std::make_unique<GenericAudioProcessorEditor> (*processor);
        }

        if (editor != nullptr)
        {
            editor->addComponentListener (this);
            // Called by hand because the editor already has its size and will not report a change;
            // this gives the content its first size.
            componentMovedOrResized (*editor, false, true);
            addAndMakeVisible (editor.get());
        }

        // Added hidden; inputMutedChanged, called on both paths below, shows it.
        addChildComponent (notification);

        if (owner.pluginHolder->getProcessorHasPotentialFeedbackLoop())
        {
            // The value as it is now: a reset or a second content finds it already set, and no
            // change is coming to correct a bar drawn from a guess.
            auto& muteValue = owner.pluginHolder->getMuteInputValue();
            muteValue.addListener (this);
            inputMutedChanged ((bool)muteValue.getValue());
        }
        else
        {
            inputMutedChanged (false);
        }
    }

    HalvaneStandaloneFilterWindow::MainContentComponent::~MainContentComponent()
    {
        // Also runs when the listener was never added, in which case it does nothing.
        owner.pluginHolder->getMuteInputValue().removeListener (this);

        if (editor != nullptr)
        {
            editor->removeComponentListener (this);
            // Makes the processor forget its active editor before the editor is deleted; otherwise
            // it would keep a pointer to a deleted one and could hand it out again.
            if (auto* processor = owner.getAudioProcessor())
                processor->editorBeingDeleted (editor.get());
            editor = nullptr;
        }
    }

    // Zero unless muted, so callers can add it without asking. The height is the editor's own,
    // before any transform, and the result is cut to whole pixels: 610 gives 24.4, so 24.
    int HalvaneStandaloneFilterWindow::MainContentComponent::barHeight() const
    {
        if (editor == nullptr || !notification.inputMuted)
            return 0;

        return (int)(notificationShare * (float)editor->getHeight());
    }

    // Needs an editor; both callers check for one first. The limits depend on the bar, so they are
    // worked out again whenever the mute state or the layout changes.
    void HalvaneStandaloneFilterWindow::MainContentComponent::updateResizeLimits()
    {
        auto* constrainer = editor->getConstrainer();
        if (constrainer == nullptr)
            return;

        const auto border = owner.getContentComponentBorder();
        const auto lr = border.getLeftAndRight();
        // Added to the minimum and the maximum alike, so that a showing bar does not use up height
        // the editor's constrainer allows.
        const auto extra = barHeight() + getLookAndFeel().getDefaultMenuBarHeight() + 4;

        owner.setResizeLimits (jmax (10, constrainer->getMinimumWidth() + lr),
                               jmax (10, constrainer->getMinimumHeight() + extra),
                               constrainer->getMaximumWidth() + lr,
                               constrainer->getMaximumHeight() + extra);
    }

    void HalvaneStandaloneFilterWindow::MainContentComponent::inputMutedChanged (bool muted)
    {
        // From now on resized() places the notification area. The muted flag below must be set
        // before barHeight() is asked, as that reads it.
        notificationReady = true;
        notification.setVisible (true);
        notification.inputMuted = muted;
        notification.notificationLabel.setText (muted ? "Input muted to avoid feedback" : "", dontSendNotification);

        if (editor == nullptr)
            return;

        const auto bar = barHeight();

        updateResizeLimits();

        // The editor's size as seen from here, its transform included: 800 by 600 scaled by 1.5
        // counts as 1200 by 900.
        const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
        {
            // With the flag up, the resized() that setSize sets off only moves the editor. Without
            // it, the editor would be fitted to the new size instead of the content growing or
            // shrinking by the bar.
            const ScopedValueSetter<bool> keep (preventResizingEditor, true);
            setSize (area.getWidth(), area.getHeight() + bar);
        }

        // Called outright because setSize does nothing when the size stays the same, while the
        // flag and the label may have changed. The notification is laid out again for the same
        // reason.
        resized();
        notification.resized();
        notification.repaint();
    }

    void HalvaneStandaloneFilterWindow::MainContentComponent::resized()
    {
        if (editor == nullptr)
            return;

        updateResizeLimits();

        auto r = getLocalBounds();

        if (notificationReady)
        {
            // Taking the bar off the top leaves the rest of the rectangle to the editor. jmin
            // keeps the bar within a content shorter than it.
            if (notification.inputMuted)
                notification.setBounds (r.removeFromTop (jmin (barHeight(), r.getHeight())));
            else
                notification.setBounds (0, 0, 1, 1);
        }

        // An editor's position is set before its transform applies, so the place wanted here is
        // taken back through the inverse. Below a bar of 24 with a scale of 1.5 the editor is put
        // at 16, and the transform shows it at 24.
        const auto newPos = r.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());

        // Flag up: the editor's size leads and only its place is set. Flag down: the window's size
        // leads, and the editor gets the remaining area in its own scale, within its constrainer's
        // limits.
        if (preventResizingEditor)
            editor->setTopLeftPosition (newPos.roundToInt());
        else
            editor->setBoundsConstrained (
                editor->getLocalArea (this, r.toFloat()).withPosition (newPos).toNearestInt());
    }

    void HalvaneStandaloneFilterWindow::MainContentComponent::valueChanged (Value& value)
    {
        inputMutedChanged ((bool)value.getValue());
    }

    void HalvaneStandaloneFilterWindow::MainContentComponent::buttonClicked (Button*)
    {
        owner.openAudioSettings();
    }

    void HalvaneStandaloneFilterWindow::MainContentComponent::componentMovedOrResized (Component&, bool, bool)
    {
        if (editor == nullptr)
            return;

        // The editor chose its size: the content follows it and leaves the editor be.
        const ScopedValueSetter<bool> keep (preventResizingEditor, true);
        // Also runs when resized() has just placed the editor. If the constrainer settled on
        // another size than offered, the content takes that size; a muted editor 610 high makes it
        // 634 at a scale of 1.
        const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
        setSize (area.getWidth(), area.getHeight() + barHeight());
    }

    //==============================================================================
    HalvaneStandaloneFilterWindow::MainContentComponent::NotificationArea::NotificationArea (
        Button::Listener& settingsButtonListener)
        : notificationLabel ("notification", "Input muted to avoid feedback loop")
        , settingsButton ("Settings")
    {
        // paint() fills the area only while muted, so whatever lies behind must be drawn too.
        setOpaque (false);

        notificationLabel.setColour (Label::textColourId, Colours::black);
        settingsButton.addListener (&settingsButtonListener);

        addAndMakeVisible (notificationLabel);
        addAndMakeVisible (settingsButton);
    }

    HalvaneStandaloneFilterWindow::MainContentComponent::NotificationArea::~NotificationArea() = default;

    void HalvaneStandaloneFilterWindow::MainContentComponent::NotificationArea::paint (Graphics& g)
    {
        if (inputMuted)
            g.fillAll (Colour (250, 250, 210));
    }

    void HalvaneStandaloneFilterWindow::MainContentComponent::NotificationArea::resized()
    {
        // Everything scales with the bar's height: at 24 the margin is 2, the inner height 20, the
        // button 66 wide and the font 14 high.
        const auto margin = (int)(0.1f * (float)getHeight());
        auto inner = getLocalBounds().reduced (margin);
        inner.setSize (jmax (0, inner.getWidth()), jmax (0, inner.getHeight()));

        // While not muted the button keeps its old bounds; the content shrinks this area to one
        // pixel, which clips it.
        if (inputMuted)
        {
            const auto buttonWidth = jmin (inner.getWidth(), (int)(3.3f * (float)inner.getHeight()));
            settingsButton.setBounds (inner.removeFromRight (buttonWidth));
        }

        notificationLabel.setBounds (inner);
        notificationLabel.setFont (Font ((float)inner.getHeight() * 0.7f));
    }
} // namespace juce
