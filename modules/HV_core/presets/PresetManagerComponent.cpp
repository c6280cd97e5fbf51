/*
 * Draws and runs a preset bar: a drop-down list with arrows, undo and redo, two snapshot buttons,
 * and popups laid over a parent component. Clicks call into StateAndPresetManager, and the bar
 * then reads presetId, presetWasModified and currentSnapshotIsA back to show the result. A user
 * preset picked in the list goes through listChanged() to startLoadPresetAction(), while the two
 * built-in entries run activateBuiltIn() directly. refreshPresetList() rebuilds the menu: ids 1
 * and 2 are built in, user presets start at 3 and commands are negative. The popups delete
 * themselves when they finish.
 */
#include "PresetManagerComponent.h"

#include "StateAndPresetManager.h"
#include "platform/ExternalOpener.h"

namespace HV_Core
{
    /** Puts one of the bar's own buttons into a row of the preset drop-down. The button belongs to
        the bar and outlives every wrapper; a wrapper only borrows it as its child. */
    class PresetButtonComponentWrapper : public juce::PopupMenu::CustomComponent
    {
    public:
        PresetButtonComponentWrapper (juce::Component& contentToWrap, juce::ComboBox* list)
            : juce::PopupMenu::CustomComponent (true)
            , comboBox (list)
        {
            // Adding the button here takes it out of the wrapper that held it before, so after a
            // rebuild of the list it sits in the newest row.
            addAndMakeVisible (contentToWrap);
            setWantsKeyboardFocus (true);
        }

        void resized() override
        {
            // The child can be missing, because a newer wrapper may have taken the button over;
            // getChildComponent() then returns null.
            if (auto* content = getChildComponent (0))
                content->setBounds (getLocalBounds());
        }

        void getIdealSize (int& idealWidth, int& idealHeight) override
        {
            // The row is as high as the closed combo box. 38 is the fallback when there is no list
            // or it has been destroyed, which the SafePointer reports as null.
            const auto itemHeight = comboBox != nullptr ? comboBox->getHeight() : 38;
            // One fixed text is measured for every wrapper, so the button rows ask for the same
            // width whatever they show.
            getLookAndFeel().getIdealPopupMenuItemSize ("SAVE AS...", false, itemHeight, idealWidth, idealHeight);
        }

        juce::Component::SafePointer<juce::ComboBox> comboBox;
    };
} // namespace HV_Core

namespace hv
{
    namespace
    {
        const juce::String myPresetsMenu = "My Presets_category";
        // Both snapshot buttons must carry this same non-zero id: that is what makes turning one
        // on turn the other off.
        constexpr int snapshotRadioGroup = 191;

        /** Text up to the modified marker. */
        juce::String withoutMarker (const juce::String& text)
        {
            // Text without a marker comes back whole: "Lead*" and "Lead" both give "Lead".
            return text.upToFirstOccurrenceOf ("*", false, false);
        }

        /** The button takes the pixels around the area and draws its picture on the exact area. */
        void placeSvg (SvgButton& button, juce::Rectangle<float> area)
        {
            // For an area at (10.3, 5.6) of size 4 x 8 the container is (10, 5) of size 5 x 9, and
            // the picture is then drawn at (0.3, 0.6) inside the button, still 4 x 8.
            const auto pixels = area.getSmallestIntegerContainer();
            button.imageBounds = area - pixels.getPosition().toFloat();
            button.setBounds (pixels);
            // setBounds() calls resized() only when the size changes. A shift of less than a pixel
            // can alter imageBounds alone, so the button is told explicitly.
            button.resized();
        }

        // Searches by id through all nested sub-menus and doesn't look at the tick flags, so it
        // can be asked before or after they are set. A sub-menu row counts only through what is
        // inside it, not through its own id.
        bool menuHasTick (const juce::PopupMenu& menu, int selectedId)
        {
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                const auto& item = it.getItem();
                if (item.subMenu != nullptr ? menuHasTick (*item.subMenu, selectedId) : item.itemID == selectedId)
                    return true;
            }
            return false;
        }

        // Rewrites the tick of every row in one pass, so old ticks go without a separate clearing
        // step. Sub-menu rows that lead to the selected item are ticked too, which marks the path
        // to it from the top level.
        void tickItems (juce::PopupMenu& menu, int selectedId)
        {
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                // This is a reference into the menu itself, so the change is made in place and the
                // menu needn't be rebuilt.
                auto& item = it.getItem();
                if (item.subMenu != nullptr)
                {
                    tickItems (*item.subMenu, selectedId);
                    item.isTicked = menuHasTick (*item.subMenu, selectedId);
                }
                else
                {
                    item.isTicked = item.itemID == selectedId;
                }
            }
        }
    } // namespace

    //==============================================================================
    PresetList::PresetList()
        : FloatPrecisionComboBox ("presets")
    {
        setJustificationType (juce::Justification::centred);
        setTextWhenNoChoicesAvailable ("No Presets");
        setTextWhenNothingSelected ("DEFAULT");
    }

    // Takes the arrow keys away from the combo box's own stepping. They run the same handlers as
    // the previous and next buttons, which treat the built-in entries specially and leave out the
    // command rows at the end of the list.
    bool PresetList::keyPressed (const juce::KeyPress& key)
    {
        if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
        {
            onLeftKeyPress();
            return true;
        }
        if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
        {
            onRightKeyPress();
            return true;
        }
        if (key == juce::KeyPress::returnKey)
            return juce::ComboBox::keyPressed (key); // opens the list as a combo box does
        // Unhandled keys are reported as unused so that they can travel on to the parent
        // components.
        return false;
    }

    // Ids are handed out in order from firstId: with 3 and two names the entries get 3 and 4. The
    // caller has to keep that range free of other entries, since the selection is found by id.
    void PresetList::addUserPresetsMenu (const juce::StringArray& names, int firstId, const juce::String& menuName)
    {
        userPresetsMenu.clear();
        // A disabled row keeps the sub-menu from being empty. It has a non-zero id and so counts
        // in getNumItems(), which selectAdjacentPreset() allows for.
        if (names.isEmpty())
            userPresetsMenu.addItem (-1, "No user presets yet", false);
        for (const auto& name : names)
            userPresetsMenu.addItem (firstId++, name);

        // The root menu stores a copy, so later changes to userPresetsMenu don't reach the list
        // until it is added again.
        getRootMenu()->addSubMenu (menuName.isEmpty() ? myPresetsMenu : menuName, userPresetsMenu);
    }

    // firstId is passed by value, so the caller has to advance its own counter by names.size()
    // before it adds anything else.
    void PresetList::addCategoryMenu (const juce::String& menuName, const juce::StringArray& names, int firstId)
    {
        juce::PopupMenu category;
        for (const auto& name : names)
            category.addItem (firstId++, name);
        getRootMenu()->addSubMenu (menuName, category);
    }

    //==============================================================================
    PresetManagerDropdownButton::PresetManagerDropdownButton (const juce::String& name, const juce::String& textToShow)
        : juce::TextButton (name)
        , displayText (textToShow)
    {
    }

    // Paints the button through the look and feel's menu row, so that inside the drop-down it
    // matches the ordinary entries around it. The text is displayText; the button's component name
    // isn't drawn.
    void PresetManagerDropdownButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
    {
        // The row is drawn 7% of the height wider on each side, cut to whole pixels: at a height
        // of 30 that is 2 pixels left and right.
        const auto margin = (int)(0.07f * (float)getHeight());
        getLookAndFeel().drawPopupMenuItem (g,
                                            getLocalBounds().expanded (margin, 0),
                                            false,
                                            true,
                                            shouldDrawButtonAsHighlighted || isMouseOver(),
                                            false,
                                            false,
                                            displayText,
                                            {},
                                            nullptr,
                                            nullptr);
    }

    //==============================================================================
    PresetManagerQuitButton::PresetManagerQuitButton()
        : FloatPrecisionTextButton ("quit")
    {
    }

    void PresetManagerQuitButton::paintButton (juce::Graphics& g,
                                               bool shouldDrawButtonAsHighlighted,
                                               bool shouldDrawButtonAsDown)
    {
        const auto r = floatLocalBounds;
        const auto lit = shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown;
        if (lit)
        {
            // Pressed wins over hovered when both are true.
            g.setColour (
                (shouldDrawButtonAsDown ? presetColours->buttonDown : presetColours->buttonOver).withAlpha (0.8f));
            g.fillRoundedRectangle (r, 0.2f * r.getHeight());
        }

        g.setColour (lit ? presetColours->activeText : presetColours->idleText);
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        // The cross runs between 31% and 69% of the width and height, so it stays centred and
        // scales with the button.
        g.drawLine (x + 0.31f * w, y + 0.31f * h, x + 0.69f * w, y + 0.69f * h, 1.0f);
        g.drawLine (x + 0.31f * w, y + 0.69f * h, x + 0.69f * w, y + 0.31f * h, 1.0f);
    }

    //==============================================================================
    PresetPopupWindow::PresetPopupWindow()
        : quitButton (std::make_unique<PresetManagerQuitButton>())
    {
        addAndMakeVisible (*quitButton);
        quitButton->onClick = [this] { close(); };
    }

    PresetPopupWindow::~PresetPopupWindow() = default;

    void PresetPopupWindow::paint (juce::Graphics& g)
    {
        const auto r = getLocalBounds().toFloat();
        g.setColour (presetColours->popupBackground);
        // The corner radius follows the shorter side, so a wide popup doesn't get rounder corners
        // than a square one.
        g.fillRoundedRectangle (r, 0.025f * juce::jmin (r.getWidth(), r.getHeight()));
    }

    void PresetPopupWindow::resized()
    {
        const auto r = floatLocalBounds;
        // The size comes from the parent's height, so popups of different sizes get equal quit
        // buttons: 20 pixels in a parent 500 high. Before the popup has a parent, its own height
        // stands in.
        const auto q = getParentComponent() != nullptr ? 0.04f * (float)getParentHeight() : 0.06f * r.getHeight();
        quitButton->setFloatBounds ({ r.getX() + 0.3f * q, r.getY() + 0.3f * q, q, q });
    }

    void PresetPopupWindow::open()
    {
        setVisible (true);
        onWindowOpen();
    }

    // The callback has to stay the last step. The save and delete popups set onWindowClose to
    // cancel(), which deletes the object, so no member may be touched after it.
    void PresetPopupWindow::close()
    {
        setVisible (false);
        onWindowClose();
    }
} // namespace hv

namespace hv
{
    //==============================================================================
    PresetManagerComponent::SaveComponent::SaveComponent (PresetManagerComponent& bar)
        : owner (&bar)
    {
        addAndMakeVisible (titleLabel);
        addAndMakeVisible (nameEditor);
        addAndMakeVisible (saveButton);
        addAndMakeVisible (cancelButton);
        // Added hidden; showMessage() reveals it when there is something to say.
        addChildComponent (messageLabel);
        saveButton.setCustomColour (juce::Colour (0xffffffff));
        titleLabel.setColour (juce::Label::textColourId, presetColours->activeText);
        messageLabel.setColour (juce::Label::textColourId, presetColours->activeText);

        bar.popupParent.addAndMakeVisible (this);
        bar.resized();

        auto text = bar.presetList.getText();
        // A modified preset is displayed with a one-character marker at the end, which must not
        // become part of the new name: "Lead*" is offered as "Lead".
        if (bar.presetManager.presetWasModified)
            text = text.dropLastCharacters (1);
        nameEditor.setText (text, true);
        nameEditor.onReturnKey = [this] { save(); };
        nameEditor.onEscapeKey = [this] { escape(); };
        saveButton.onClick = [this] { save(); };
        cancelButton.onClick = [this] { cancel(); };
        // The quit button reaches cancel() through close(), so it ends the popup just as the
        // cancel button does.
        onWindowClose = [this] { cancel(); };

        nameEditor.setWantsKeyboardFocus (true);
        // JUCE expects a component to be on screen when it grabs the focus, and the parent may not
        // be showing yet.
        if (isShowing())
            nameEditor.grabKeyboardFocus();
        // With the whole name selected, typing replaces it at once.
        nameEditor.selectAll();
    }

    // Catches Escape when the focus is on the popup and not in the text field, which has its own
    // onEscapeKey.
    bool PresetManagerComponent::SaveComponent::keyPressed (const juce::KeyPress& key)
    {
        if (key == juce::KeyPress::escapeKey)
        {
            escape();
            return true;
        }
        return false;
    }

    void PresetManagerComponent::SaveComponent::resized()
    {
        // The base class places the quit button, so this call must stay.
        PresetPopupWindow::resized();
        const auto r = floatLocalBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight(), cx = r.getCentreX();

        const auto titleHeight = 0.13f * h;
        titleLabel.placeCentred (presetFonts->medium, cx, y + 0.28f * h, 7.0f * titleHeight, titleHeight);
        messageLabel.placeCentred (presetFonts->regular, cx, y + 0.42f * h, 0.9f * w, 0.07f * h);

        // Field and buttons share one height s. In a popup of 480 x 240, s is 28.8: the field is
        // about 374 wide, and the buttons are about 182 wide, centred at 144 and 336, which leaves
        // roughly 10 between them.
        const auto s = 0.12f * h;
        nameEditor.applyFontToAllText (presetFonts->regular.withHeight (0.8f * s));
        nameEditor.setFloatBounds (juce::Rectangle<float> (13.0f * s, s).withCentre ({ cx, y + 0.57f * h }));
        saveButton.setFloatBounds (juce::Rectangle<float> (6.32f * s, s).withCentre ({ x + 0.3f * w, y + 0.81f * h }));
        cancelButton.setFloatBounds (
            juce::Rectangle<float> (6.32f * s, s).withCentre ({ x + 0.7f * w, y + 0.81f * h }));
    }

    // Writes the preset, loads it as the current one, rebuilds the list and then destroys the
    // popup. A blank name, an unanswered overwrite question or a failed write returns early and
    // leaves the popup open.
    void PresetManagerComponent::SaveComponent::save()
    {
        const auto name = nameEditor.getText();
        if (name.trim().isEmpty() || owner == nullptr)
            return;

        auto& manager = owner->presetManager;
        // Replacing takes two presses with the same text. The first on an existing "Lead" stores
        // it in confirmedName and asks; the second finds the names equal and goes on. If the text
        // is changed to another existing name in between, the question comes again.
        if (manager.hasUserPreset (name) && name != confirmedName)
        {
            confirmedName = name;
            showMessage ("\"" + name.trim() + "\" exists: SAVE again to replace it");
            return;
        }

        // std::exchange sets the flag and keeps the old value, so the exits below can put back
        // what was there and not simply assume false.
        const auto wasIgnoring = std::exchange (manager.ignoreUndoChanges, true);
        const auto wasModified = std::exchange (manager.presetWasModified, false);
        const auto saved = manager.savePreset (name, false);
        if (!saved)
        {
            // A failed save must leave the manager as it was: the preset still counts as modified
            // and undo changes are treated as before. Clearing confirmedName makes the next try
            // ask about replacing again.
            manager.presetWasModified = wasModified;
            manager.ignoreUndoChanges = wasIgnoring;
            confirmedName.clear();
            showMessage ("The preset could not be saved");
            return;
        }

        // The load uses the name as makeSafePresetName() returns it, which can differ from the
        // typed text. It comes before the refresh because refreshPresetList() takes the selection
        // and the shown name from the manager.
        manager.loadUserPreset (StateAndPresetManager::makeSafePresetName (name));
        owner->refreshPresetList (false);
        owner->popupParent.removeChildComponent (this);
        // Once this is false, the bar's resized() no longer tries to place the popup, even if the
        // callback below triggers a layout.
        owner->savePopupOpen = false;
        if (owner->onSavePopupClosed)
            owner->onSavePopupClosed();
        owner->undoButton.setEnabled (false);
        owner->redoButton.setEnabled (false);
        // Restored only after the load, the refresh and the callback, so that all of them run with
        // the flag set.
        manager.ignoreUndoChanges = wasIgnoring;
        // Nothing may follow this line: the popup and its members are gone.
        delete this;
    }

    // Ends the popup without saving. Without an owner there is no bar to update, but the object
    // must still free itself.
    void PresetManagerComponent::SaveComponent::cancel()
    {
        if (owner != nullptr)
        {
            owner->popupParent.removeChildComponent (this);
            owner->savePopupOpen = false;
            if (owner->onSavePopupClosed)
                owner->onSavePopupClosed();
        }
        delete this;
    }

    // Posts the click instead of cancelling directly, because cancel() deletes the popup, and with
    // it the text field whose key callback may still be running. The SafePointer covers a popup
    // that has gone before the message arrives.
    void PresetManagerComponent::SaveComponent::escape()
    {
        juce::Component::SafePointer<juce::Button> cancel (&cancelButton);
        juce::MessageManager::callAsync (
            [cancel]
            {
                if (cancel != nullptr)
                    cancel->triggerClick();
            });
    }

    void PresetManagerComponent::SaveComponent::showMessage (const juce::String& text)
    {
        messageLabel.setText (text, juce::dontSendNotification);
        messageLabel.setVisible (true);
    }

    //==============================================================================
    PresetManagerComponent::DeleteComponent::DeleteComponent (PresetManagerComponent& bar)
        : owner (&bar)
    {
        addAndMakeVisible (titleLabel);
        addAndMakeVisible (deleteButton);
        addAndMakeVisible (cancelButton);
        deleteButton.setCustomColour (juce::Colour (0xffdc143c));
        titleLabel.setColour (juce::Label::textColourId, presetColours->activeText);
        deleteButton.onClick = [this] { confirm(); };
        cancelButton.onClick = [this] { cancel(); };
        onWindowClose = [this] { cancel(); };

        bar.popupParent.addAndMakeVisible (this);
        bar.resized();
    }

    void PresetManagerComponent::DeleteComponent::resized()
    {
        PresetPopupWindow::resized();
        const auto r = floatLocalBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        // The title's box is 22% of the popup's height and seven times as wide as it is high,
        // centred on the upper quarter.
        titleLabel.placeCentred (presetFonts->medium, r.getCentreX(), y + 0.25f * h, 7.0f * 0.22f * h, 0.22f * h);
        // In a popup of 444 x 240 the buttons are 40.8 high and 142.8 wide, centred at about 147
        // and 297, so roughly 8 remains between them.
        const auto bh = 0.17f * h;
        deleteButton.setFloatBounds (
            juce::Rectangle<float> (3.5f * bh, bh).withCentre ({ x + 0.33f * w, y + 0.7f * h }));
        cancelButton.setFloatBounds (
            juce::Rectangle<float> (3.5f * bh, bh).withCentre ({ x + 0.67f * w, y + 0.7f * h }));
    }

    void PresetManagerComponent::DeleteComponent::confirm()
    {
        if (owner != nullptr)
        {
            owner->refreshPresetList (false);
            owner->popupParent.removeChildComponent (this);
            owner->deletePopupOpen = false;
            if (owner->onDeletePopupClosed)
                owner->onDeletePopupClosed();
            owner->undoButton.setEnabled (false);
            owner->redoButton.setEnabled (false);
        }
        delete this;
    }

    // Takes the popup off its parent and clears deletePopupOpen before the callback, so the
    // callback sees the bar with the popup already closed. As in the save popup, the delete must
    // come last.
    void PresetManagerComponent::DeleteComponent::cancel()
    {
        if (owner != nullptr)
        {
            owner->popupParent.removeChildComponent (this);
            owner->deletePopupOpen = false;
            if (owner->onDeletePopupClosed)
                owner->onDeletePopupClosed();
        }
        delete this;
    }

    //==============================================================================
    std::unique_ptr<PresetManagerComponent>
    StateAndPresetManager::createPresetManagerComponent (juce::Component& popupParent, bool showUndoRedo)
    {
        // The caller owns the bar and the manager keeps only a plain pointer to it. The bar in
        // turn holds a reference to the manager and uses it in its destructor, so the manager has
        // to outlive the bar.
        auto bar = std::make_unique<PresetManagerComponent> (popupParent, *this, showUndoRedo);
        // The pointer is written under the same lock that the bar's destructor takes to clear it.
        const juce::ScopedLock lock (presetListLock);
        presetManagerComponent = bar.get();
        return bar;
    }

    //==============================================================================
    PresetManagerComponent::PresetManagerComponent (juce::Component& parentForPopups,
                                                    StateAndPresetManager& manager,
                                                    bool shouldShowUndoRedo)
        : showUndoRedo (shouldShowUndoRedo)
        , popupParent (parentForPopups)
        , presetManager (manager)
        , defaultPresetButton ("Default Preset Button", manager.defaultPresetName)
        , resetAllButton ("Reset All Button", manager.resetEverythingName)
    {
        launchSaveChooser = [this] (const juce::File& initial, std::function<void (const juce::File&)> chosen)
        {
            // launchAsync() returns at once, so the chooser is kept in a member; as a local it
            // would be destroyed while its dialog is still open.
            saveFileChooser = std::make_unique<juce::FileChooser> ("Save Preset", initial, "*.xml");
            saveFileChooser->launchAsync (
                juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting,
                [chosen] (const juce::FileChooser& chooser) { chosen (chooser.getResult()); });
        };

        // Later children lie in front of earlier ones: the list is at the back, the buttons are
        // over it and the two overlays are over their arrows. Keep this order.
        for (auto* c : std::initializer_list<juce::Component*> { &presetList,
                                                                 &saveButton,
                                                                 &deleteButton,
                                                                 &previousButton,
                                                                 &nextButton,
                                                                 &previousOverlay,
                                                                 &nextOverlay })
            addAndMakeVisible (c);
        // The buttons exist either way and are merely not added, so code that enables or disables
        // them needn't check showUndoRedo.
        if (showUndoRedo)
        {
            addAndMakeVisible (undoButton);
            addAndMakeVisible (redoButton);
        }
        addAndMakeVisible (snapshotAButton);
        // Both copy buttons start hidden, as they occupy nearly the same place;
        // updateCopyButtons() shows one of them.
        addChildComponent (copyABButton);
        addChildComponent (copyBAButton);
        addAndMakeVisible (snapshotBButton);

        // These act as plain buttons; only the snapshots toggle.
        for (auto* b : { &previousButton, &nextButton, &undoButton, &redoButton, &copyABButton, &copyBAButton })
            b->setClickingTogglesState (false);

        snapshotAButton.setRadioGroupId (snapshotRadioGroup);
        snapshotBButton.setRadioGroupId (snapshotRadioGroup);

        deleteButton.setEnabled (false);
        undoButton.setEnabled (false);
        redoButton.setEnabled (false);
        const bool aIsCurrent = presetManager.currentSnapshotIsA;
        // Set without notification, so that showing the manager's state doesn't count as a click
        // and start a snapshot switch.
        snapshotAButton.setToggleState (aIsCurrent, juce::dontSendNotification);
        snapshotBButton.setToggleState (!aIsCurrent, juce::dontSendNotification);
        // The current snapshot's button is disabled, so a click can only go to the other one.
        snapshotAButton.setEnabled (!aIsCurrent);
        snapshotBButton.setEnabled (aIsCurrent);
        updateCopyButtons();

        setButtonLamdas();
    }

    PresetManagerComponent::~PresetManagerComponent()
    {
        {
            const juce::ScopedLock lock (presetManager.presetListLock);
            // Another bar may have registered since, and its pointer must be left alone.
            if (presetManager.presetManagerComponent == this)
                presetManager.presetManagerComponent = nullptr;
            // This is a lambda that does nothing, not an empty std::function, which would throw
            // when called.
            presetManager.refreshSnapshotButtons = [] {};
        }

        // Popups still open go with the bar.
        delete savePopup.getComponent();
        // A popup that has already deleted itself gives null here, and deleting null does nothing.
        delete deletePopup.getComponent();
    }

    void PresetManagerComponent::setButtonLamdas()
    {
        saveButton.onClick = [this]
        {
            // Plain new without an owning pointer: the popup is freed by its own save() or
            // cancel(), by closeSavePopup() or by the bar's destructor.
            savePopup = new SaveComponent (*this);
            savePopupOpen = true;
            call (onSavePopupOpened);
            // This is where the popup gets its bounds. resized() places it only when savePopup and
            // savePopupOpen are both set, and neither is while the constructor runs.
            resized();
        };
        deleteButton.onClick = [this]
        {
            deletePopup = new DeleteComponent (*this);
            deletePopupOpen = true;
            call (onDeletePopupOpened);
            resized();
        };

        const auto undoOrRedo = [this] (bool undo)
        {
            auto* undoManager = presetManager.undoManager;
            // Raised around the step so that listChanged() returns early: a selection that changes
            // because of undo or redo must not start another preset load.
            presetManager.isLoadingFullState = true;
            if (undoManager != nullptr)
            {
                if (undo)
                    undoManager->undo();
                else
                    undoManager->redo();
            }
            updateUndoRedoButtons();
            presetManager.isLoadingFullState = false;
            showCurrentPresetName();
        };
        // The helper is captured by copy because the local variable ends with this method.
        undoButton.onClick = [undoOrRedo] { undoOrRedo (true); };
        redoButton.onClick = [undoOrRedo] { undoOrRedo (false); };

        // A alone has a handler, and it serves both. When B is clicked, JUCE turns A off through
        // the radio group and sends A a click as well.
        snapshotAButton.onClick = [this] { abButtonClicked(); };
        copyABButton.onClick = [this] { presetManager.copyCurrentSnapshot (snapshotAButton, snapshotBButton); };
        // One action serves both directions: no direction is passed, only the two buttons.
        copyBAButton.onClick = copyABButton.onClick;

        previousButton.onClick = [this] { selectAdjacentPreset (false); };
        nextButton.onClick = [this] { selectAdjacentPreset (true); };
        // These copy the handlers, so the buttons' onClick must be assigned first.
        presetList.onLeftKeyPress = previousButton.onClick;
        presetList.onRightKeyPress = nextButton.onClick;

        defaultPresetButton.onClick = [this] { activateBuiltIn (1); };
        resetAllButton.onClick = [this] { activateBuiltIn (2); };
        saveAsButton.onClick = [this] { openSavePresetBrowser(); };
        openFolderButton.onClick = [this] { openPresetFolder(); };
        presetList.onChange = [this] { listChanged(); };

        // The manager stores this function and outlives the bar, so it holds a SafePointer instead
        // of a bare this.
        presetManager.refreshSnapshotButtons = [safeThis = juce::Component::SafePointer<PresetManagerComponent> (this)]
        {
            if (safeThis == nullptr)
                return;
            const bool aIsCurrent = safeThis->presetManager.currentSnapshotIsA;
            safeThis->snapshotAButton.setToggleState (aIsCurrent, juce::dontSendNotification);
            safeThis->snapshotBButton.setToggleState (!aIsCurrent, juce::dontSendNotification);
            safeThis->updateCopyButtons();
        };

        snapshotAButton.setToggleState (true, juce::dontSendNotification);
        snapshotAButton.setClickingTogglesState (true);
        snapshotBButton.setClickingTogglesState (true);
    }

    // Handles 1 as the default preset and any other id as the full reset. These rows are buttons
    // with click handlers of their own, so the drop-down has to be closed here.
    void PresetManagerComponent::activateBuiltIn (int id)
    {
        presetManager.presetId = id;
        if (id == 1)
            presetManager.loadDefaultPreset();
        else
            presetManager.resetEverything();
        presetList.hidePopup();
        showCurrentPresetName();
    }

    void PresetManagerComponent::listChanged()
    {
        // The flag is used up by the first change that arrives, even if that change would have
        // been skipped for another reason.
        const auto ignore = std::exchange (ignoreNextListChange, false);
        const auto id = presetList.getSelectedId();

        // Id 0 means that the box shows free text, such as a name with the marker, and no entry is
        // selected. The manager's flags mark selections that follow from a running load or
        // snapshot switch; acting on those would load again.
        if (id == 0 || ignore || presetManager.isLoadingFullState || presetManager.isLoadingPreset
            || presetManager.isSwitchingSnapshot)
            return;

        presetManager.startLoadPresetAction (id, presetList.getText());
        updateUndoRedoButtons();
        updateMenuTicks();
    }

    //==============================================================================
    void PresetManagerComponent::resized()
    {
        const auto r = floatLocalBounds;
        const auto x = r.getX(), w = r.getWidth(), h = r.getHeight();
        const auto cx = r.getCentreX(), cy = r.getCentreY();
        // Nearly everything below scales with H. For a bar 50 high, H is 40, the list about 389
        // wide and the arrows 7.2 x 16, centred about 175 either side of the middle.
        const auto H = 0.8f * h;

        const auto listWidth = 9.736842f * H;
        presetList.setFloatBounds (juce::Rectangle<float> (listWidth, H).withCentre ({ cx, cy }));

        const auto arrow = juce::Rectangle<float> (0.45f * 0.4f * H, 0.4f * H);
        placeSvg (previousButton, arrow.withCentre ({ cx - 0.45f * listWidth, cy }));
        placeSvg (nextButton, arrow.withCentre ({ cx + 0.45f * listWidth, cy }));
        // Taken from the arrows' final pixel bounds, so the arrows must be placed first.
        previousOverlay.setBounds (previousButton.getBounds().expanded (10));
        nextOverlay.setBounds (nextButton.getBounds().expanded (10));

        const auto s = 0.41f * H;
        const auto u = 0.5f * H * 1.1052631f;
        // b is the centre of the A button, which is 1.5 s wide; k is the centre of the copy
        // buttons. For a bar 50 high at x = 0, s is 16.4, b about 16 and k about 39: A ends at
        // 28.4, the copy button covers 30.8 to 47.2 and B starts at 49.7, so both gaps are 0.15 s.
        const auto b = x + 0.1f * h + 0.5f * u;
        const auto k = b + 0.75f * s + 0.5f * s + 0.15f * s;
        const auto top = cy - 0.5f * s;
        placeSvg (snapshotAButton, { b - 0.75f * s, top, 1.5f * s, s });
        placeSvg (copyABButton, { k - 0.5f * s, top, s, s });
        placeSvg (copyBAButton, { k - 0.55f * s, top, s, s });
        placeSvg (snapshotBButton, { k + 0.65f * s, top, 1.5f * s, s });

        // This is the centre of the redo button, whose right edge ends 0.1 h inside the bar. Undo
        // lies to its left with 0.85 u between them.
        const auto right = x + w - 0.1f * h - 0.5f * u;
        placeSvg (undoButton, { right - 2.35f * u, cy - 0.25f * H, u, 0.5f * H });
        placeSvg (redoButton, { right - 0.5f * u, cy - 0.25f * H, u, 0.5f * H });

        const auto P = (float)popupParent.getHeight(), Q = (float)popupParent.getWidth();
        if (savePopupOpen && savePopup != nullptr)
        {
            if (getParentComponent() != &popupParent)
            {
                popupParent.addChildComponent (this);
                setVisible (true);
            }
            // Both sides derive from the parent's height, so the popup keeps its 2:1 shape in any
            // window. A parent of 1600 x 1000 gives (560, 340) with size 480 x 240.
            savePopup->setFloatBounds ({ (Q - 0.48f * P) / 2.0f, 0.34f * P, 0.48f * P, 0.24f * P });
        }
        if (deletePopupOpen && deletePopup != nullptr)
            deletePopup->setFloatBounds (
                juce::Rectangle<float> (1.85f * 0.24f * P, 0.24f * P).withCentre ({ Q / 2.0f, P / 2.0f }));
    }

    //==============================================================================
    void PresetManagerComponent::refreshPresetList (bool quietSelection)
    {
        // Clearing also drops the selection, so it has to be set again below. No notification is
        // sent, as this isn't a choice by the user.
        presetList.clear (juce::dontSendNotification);
        auto* menu = presetList.getRootMenu();
        // The title passed last isn't painted by the wrapper, but it is the text the combo box
        // knows the entry by; setText() with the same name selects it.
        menu->addCustomItem (1,
                             std::make_unique<HV_Core::PresetButtonComponentWrapper> (defaultPresetButton, &presetList),
                             nullptr,
                             presetManager.defaultPresetName);
        menu->addCustomItem (2,
                             std::make_unique<HV_Core::PresetButtonComponentWrapper> (resetAllButton, &presetList),
                             nullptr,
                             presetManager.resetEverythingName);
        menu->addSectionHeader (menuSectionHeading);

        // This must run before other entries take ids, because it resets nextMenuItemId to 3 and
        // empties itemFiles.
        addUserPresets();
        addExtraMenuItems();

        menu->addSectionHeader (menuSectionHeading);
        // Negative ids keep the commands clear of the presets, however many there are.
        menu->addCustomItem (-2,
                             std::make_unique<HV_Core::PresetButtonComponentWrapper> (saveAsButton, &presetList),
                             nullptr,
                             "Save As");
        menu->addCustomItem (-3,
                             std::make_unique<HV_Core::PresetButtonComponentWrapper> (openFolderButton, &presetList),
                             nullptr,
                             "Open Folder");

        if (quietSelection)
            ignoreNextListChange = true;

        // The current preset's own entry is selected by its id, without loading it again; an edited
        // preset shows its name with the marker instead.
        const auto id = presetManager.presetId;
        // The built-in ids 1 and 2 are shown through their names instead. The last test covers a
        // preset that has no entry in the rebuilt list; its name is still displayed.
        if (id >= 3 && !presetManager.presetWasModified && presetList.indexOfItemId (id) >= 0)
            presetList.setSelectedId (id, juce::dontSendNotification);
        else
            presetList.setText (presetManager.getCurrentPresetDisplayName(), juce::dontSendNotification);
        updateMenuTicks();

        if (quietSelection)
        {
            updateMenuTicks();
            // Lowered again so that it can't swallow the user's next real choice.
            ignoreNextListChange = false;
        }
    }

    // Sorts the presets into one sub-menu per run of equal categories, so items of a category must
    // arrive next to each other. Example: Init (no category, id 3), Sub and Growl (Bass, 4 and 5),
    // Saw (Lead, 6). Init goes straight into the main sub-menu, Bass is added when Lead begins,
    // Lead by the final flush, and nextMenuItemId ends at 7.
    void PresetManagerComponent::addUserPresets()
    {
        nextMenuItemId = 3;
        itemFiles.clear();

        const auto items = presetManager.getUserPresetItems();
        if (items.empty())
        {
            // The empty list yields the placeholder row, and the empty menu name selects the
            // default title. nextMenuItemId stays at 3.
            presetList.addUserPresetsMenu ({}, nextMenuItemId, {});
            return;
        }

        juce::PopupMenu myPresets;
        juce::PopupMenu category;
        juce::String categoryName;
        const auto flushCategory = [&]
        {
            if (categoryName.isNotEmpty())
                myPresets.addSubMenu (categoryName + "_category", category);
            // addSubMenu() has taken a copy, so the menu can be emptied and used again for the
            // next category.
            category = {};
        };

        for (const auto& item : items)
        {
            if (item.category != categoryName)
            {
                flushCategory();
                categoryName = item.category;
            }
            auto& target = categoryName.isEmpty() ? myPresets : category;
            target.addItem (item.itemId, item.name);
            itemFiles[item.itemId] = item.file;
            // Takes the maximum, so the next free id is right even if the ids don't come in rising
            // order.
            nextMenuItemId = juce::jmax (nextMenuItemId, item.itemId + 1);
        }
        // The last category has no successor to trigger its flush, so without this call it would
        // be missing.
        flushCategory();

        presetList.userPresetsMenu = myPresets;
        // The root menu gets a copy of its own, and the ticks are set only in that copy.
        presetList.getRootMenu()->addSubMenu (myPresetsMenu, myPresets);
    }

    void PresetManagerComponent::updateMenuTicks()
    {
        // An edited preset shows its name with the marker and selects nothing: its entry stays ticked.
        auto selected = presetList.getSelectedId();
        if (selected == 0)
            selected = presetManager.presetId;
        // A negative id is a command and not a preset, so the ticks stay where they are.
        if (selected < 0)
            return;
        tickItems (*presetList.getRootMenu(), selected);
    }

    // Steps to the neighbouring entry, wrapping at both ends. Ids 1 and 2 run their action
    // directly; higher ids are selected in the list, and listChanged() does the loading.
    void PresetManagerComponent::selectAdjacentPreset (bool next)
    {
        const auto n = (int)presetManager.getUserPresetNames().size();
        // Finds the highest preset id by counting rows with an id. With five user presets and no
        // extra rows there are 9: two built in, five presets and two commands, so last is 7,
        // matching ids 3 to 7. With no presets the placeholder is counted too, and 5 - 2 - 1 gives
        // 2.
        const auto last = presetList.getNumItems() - 2 - (n == 0 ? 1 : 0);
        const auto sel = presetList.getSelectedId();

        // With last at 7, next goes from 7 to 1 and previous from 1 to 7.
        auto candidate = next ? (sel >= last ? 1 : sel + 1) : (sel < 2 ? last : sel - 1);
        candidate = juce::jlimit (1, juce::jmax (1, last), candidate);

        if (sel == 0)
        {
            // Nothing is selected while an edited preset is shown, so the position has to be
            // worked out from the text without its marker.
            const auto shown = withoutMarker (presetList.getText());
            if (shown == presetManager.defaultPresetName)
            {
                if (next)
                    return activateBuiltIn (2);
                candidate = last;
            }
            else if (shown == presetManager.resetEverythingName)
            {
                if (!next)
                    return activateBuiltIn (1);
                candidate = 3;
            }
            else
            {
                // An edited user preset steps from its stored id: with presetId 5, next gives 6
                // and previous 4.
                candidate = next ? presetManager.presetId + 1 : presetManager.presetId - 1;
            }
        }

        if (candidate == 1 || candidate == 2)
            return activateBuiltIn (candidate);

        // The notification is what leads to the load, through onChange and listChanged(); a silent
        // selection would only change the text.
        presetList.setSelectedId (candidate, juce::sendNotificationAsync);
    }

    // Posts the update to the message thread, so the name and the undo state are read after the
    // caller has returned. The bar may be gone by then, hence the SafePointer.
    void PresetManagerComponent::modifiedCurrentPreset()
    {
        juce::MessageManager::callAsync (
            [safeThis = juce::Component::SafePointer<PresetManagerComponent> (this)]
            {
                if (safeThis == nullptr)
                    return;
                safeThis->showCurrentPresetName();
                safeThis->updateUndoRedoButtons();
            });
    }

    void PresetManagerComponent::updateUndoRedoButtons()
    {
        auto* undoManager = presetManager.undoManager;
        // Without an undo manager both buttons are disabled.
        undoButton.setEnabled (undoManager != nullptr && undoManager->canUndo());
        redoButton.setEnabled (undoManager != nullptr && undoManager->canRedo());
    }

    void PresetManagerComponent::showCurrentPresetName()
    {
        // Silent, because showing a name must not start a load. If the text equals an entry's
        // name, the combo box selects that entry; a name with the marker normally matches none and
        // leaves the id at 0.
        presetList.setText (presetManager.getCurrentPresetDisplayName(), juce::dontSendNotification);
        updateMenuTicks();
    }

    void PresetManagerComponent::presetStateWasLoaded()
    {
        call (onPresetStateLoaded);
        previousButton.setEnabled (true);
        nextButton.setEnabled (true);
    }

    // Changes only the selection: listChanged() isn't run, so nothing is loaded.
    void PresetManagerComponent::selectPresetItem (int itemId)
    {
        presetList.setSelectedId (itemId, juce::dontSendNotification);
    }

    void PresetManagerComponent::setSnapshotButtonsEnabled (bool aEnabled, bool bEnabled)
    {
        snapshotAButton.setEnabled (aEnabled);
        snapshotBButton.setEnabled (bEnabled);
    }

    // The manager does the switch and gets the bar's follow-up work as callbacks: the client's own
    // notification, the copy buttons, and the name with its ticks.
    void PresetManagerComponent::abButtonClicked()
    {
        presetManager.switchSnapshot (
            snapshotAButton,
            snapshotBButton,
            onSnapshotButtonClicked,
            [this] { updateCopyButtons(); },
            [this]
            {
                showCurrentPresetName();
                updateMenuTicks();
            });
    }

    void PresetManagerComponent::updateCopyButtons()
    {
        // Reading A is enough, since the radio group keeps B at the opposite state.
        const auto aIsOn = snapshotAButton.getToggleState();
        copyABButton.setVisible (aIsOn);
        copyBAButton.setVisible (!aIsOn);
    }

    void PresetManagerComponent::resetButtons()
    {
        deleteButton.setEnabled (false);
        undoButton.setEnabled (false);
        redoButton.setEnabled (false);
        // The manager sets the snapshot buttons first, because updateCopyButtons() reads A's
        // toggle state.
        presetManager.updateSnapshotButtons (snapshotAButton, snapshotBButton);
        updateCopyButtons();
    }

    void PresetManagerComponent::openPresetFolder()
    {
        const auto folder = presetManager.getUserPresetFolder();
        // A missing folder is skipped quietly; the drop-down closes in either case.
        if (folder.isDirectory())
            ExternalOpener::openFolder (folder);
        presetList.hidePopup();
    }

    void PresetManagerComponent::openSavePresetBrowser()
    {
        presetList.hidePopup();

        auto name = presetManager.getCurrentSnapshotPresetName();
        // The built-in names aren't offered as file names; a neutral one takes their place.
        if (name == presetManager.defaultPresetName || name == presetManager.resetEverythingName)
            name = "My Preset";

        const auto folder = presetManager.getUserPresetFolder();
        launchSaveChooser (
            folder.getChildFile (juce::File::createLegalFileName (name)),
            [safeThis = juce::Component::SafePointer<PresetManagerComponent> (this), folder] (const juce::File& file)
            {
                // An empty File is how the chooser reports that the user cancelled.
                if (safeThis == nullptr || file == juce::File())
                    return;

                auto& manager = safeThis->presetManager;
                // Only a file directly in the preset folder counts. One in a sub-folder has a
                // different parent and is treated like any place outside.
                const auto inPresetFolder = file.getParentDirectory() == folder;
                const auto wasIgnoring = std::exchange (manager.ignoreUndoChanges, true);
                const auto wasModified = std::exchange (manager.presetWasModified, false);
                const auto saved = manager.savePresetToFile (file, inPresetFolder);
                // The old value returns whatever the result, so a copy saved elsewhere or a failed
                // write leaves the current preset marked as modified. Only a successful save into
                // the preset folder clears the mark, just below.
                manager.presetWasModified = wasModified;

                if (saved && inPresetFolder)
                {
                    manager.presetWasModified = false;
                    (manager.currentSnapshotIsA ? manager.aSnapshotWasModified : manager.bSnapshotWasModified) = false;
                    // Runs after the modified flag is cleared, so that the list selects the entry
                    // or shows the name without the marker.
                    safeThis->refreshPresetList (true);
                    call (safeThis->onSavePopupClosed);
                    safeThis->undoButton.setEnabled (false);
                    safeThis->redoButton.setEnabled (false);
                }
                manager.ignoreUndoChanges = wasIgnoring;
            });
    }

    // Closes the popup from outside. Unlike cancel(), it doesn't call onSavePopupClosed, and
    // without an open popup it does nothing.
    void PresetManagerComponent::closeSavePopup()
    {
        if (auto* popup = savePopup.getComponent())
        {
            popupParent.removeChildComponent (popup);
            savePopupOpen = false;
            delete popup;
        }
    }

    // Works as closeSavePopup() does, and likewise skips its closing callback,
    // onDeletePopupClosed.
    void PresetManagerComponent::closeDeletePopup()
    {
        if (auto* popup = deletePopup.getComponent())
        {
            popupParent.removeChildComponent (popup);
            deletePopupOpen = false;
            delete popup;
        }
    }
} // namespace hv
