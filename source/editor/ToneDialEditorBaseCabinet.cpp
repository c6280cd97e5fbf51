// The product editor's cabinet choice: the cabinet menu's reactions, the custom impulse-response file
// (chosen in a dialog, or stepped to in its folder), the list's rows and the load-error messages.
#include "ToneDialEditorBase.h"
#include "processor/OutsideAudio.h"

namespace
{
    /** The first of the processor's impulse-response error flags by rank. */
    CustomIrLoadError::Reason raisedIrError (const ToneDialProcessorBase& p)
    {
        return CustomIrLoadError::fromFlags (p.irFileError.load(),
                                             p.irReadError.load(),
                                             p.irSilentError.load(),
                                             p.irTooLongError.load(),
                                             p.irPermissionError.load());
    }

    constexpr int firstCabinet = 0, noCabinet = 1, customResponse = 2, secondCabinet = 3;
} // namespace

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::updateIrButtonIcon()
{
    juce::Logger::writeToLog ("Updating IR button icon");
    const auto value = toneDialProcessor.cabIrValue.load();
    juce::Logger::writeToLog ("Cab IR value: " + juce::String (value));

    juce::Component* entry = nullptr;
    switch (value)
    {
        case firstCabinet:
            entry = cabIrDropDownMenu.cab1Button.get();
            break;
        case noCabinet:
            entry = &cabIrDropDownMenu.noCabButton;
            break;
        case secondCabinet:
            // With one cabinet the button still shows the second one's drawing, and nothing is ticked.
            entry = config.cabCount >= 2 ? cabIrDropDownMenu.cab2Button.get() : nullptr;
            break;
        default:
            entry = &cabIrDropDownMenu.loadIrButton;
            break;
    }

    cabMenuButton.mode = value;
    cabMenuButton.repaint();
    selectIrMenuItem (entry);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::selectIrMenuItem (juce::Component* entry)
{
    auto& menu = cabIrDropDownMenu;
    for (auto* button : { menu.cab1Button.get(),
                          config.cabCount == 2 ? menu.cab2Button.get() : nullptr,
                          &menu.noCabButton,
                          &menu.loadIrButton })
        if (button != nullptr)
            button->setToggleState (button == entry, juce::dontSendNotification);

    // The custom row's colours follow whether "Load IR..." is ticked.
    customIrDropdownItem.repaint();
    customIrDropdownItem.previousButton.repaint();
    customIrDropdownItem.nextButton.repaint();
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::updateCustomIrFolderList()
{
    const auto path = toneDialProcessor.getCustomIrPath();
    if (path.isEmpty())
        return;

    customIrDropdownItem.customIrToggle.setButtonText (CustomIrFolder::fileNameOf (path));
    customIrFolder.update (path);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::populateIrMenu()
{
    irComboBox.clear (juce::dontSendNotification);
    irComboBox.addCustomComponentItem (CustomIrFolder::panelItemId, cabIrDropDownMenu, "Dropdown", false, 0.1f);
    addCustomIrMenuItems();
    irComboBox.addSectionHeading ("SEPARATOR");
    irComboBox.addCustomComponentItem (
        CustomIrFolder::noCabItemId, cabIrDropDownMenu.noCabButton, "No Cab", false, 0.1f);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::addCustomIrMenuItems()
{
    if (toneDialProcessor.getCustomIrPath().isEmpty())
        return;

    // The row of a file that has gone stays clickable: a click says where the file was.
    const auto exists = customIrFolder.currentFileExists();
    irComboBox.addCustomComponentItem (CustomIrFolder::customRowItemId, customIrDropdownItem, "Custom IR", false, 0.1f);

    if (!exists)
        return;

    customIrFolder.fillSubMenu (customIrSubMenu, customIrDropdownItem.customIrToggle.getButtonText());
    irComboBox.getRootMenu()->addSubMenu (customIrFolder.getSubMenuTitle(), customIrSubMenu, true);
}

template <typename Names, typename Colors>
int ToneDialEditorBase<Names, Colors>::getCustomIrItemId() const
{
    return customIrFolder.itemIdFor (CustomIrFolder::fileNameOf (toneDialProcessor.getCustomIrPath()));
}

template <typename Names, typename Colors>
bool ToneDialEditorBase<Names, Colors>::loadExternalIr (const juce::String& path, bool keepMenu)
{
    juce::Logger::writeToLog ("Loading external IR (base editor): " + path);

    // Nothing stored and nothing asked for: there is no custom response to mark as chosen.
    if (path.isEmpty())
        return false;

    const auto currentPath = toneDialProcessor.getCustomIrPath();
    const bool differs = currentPath != path;

    // Paths saved on another system name no folder here: treat them as a move to another folder.
    bool folderChanged = true;
    if (CustomIrFolder::isUsableFile (currentPath) && juce::File::isAbsolutePath (path))
        folderChanged = juce::File (currentPath).getParentDirectory() != juce::File (path).getParentDirectory();

    bool loaded = false;
    if (differs)
    {
        loaded = toneDialProcessor.setCustomIRPath (path);
        if (!loaded)
            takeIrLoadError (path);
    }

    const bool chosen = loaded || !differs;

    if (folderChanged)
        updateCustomIrFolderList();

    // Before the list is rebuilt, so its current-file mark is on the file just chosen.
    if (chosen)
        customIrDropdownItem.customIrToggle.setButtonText (CustomIrFolder::fileNameOf (path));

    if (!keepMenu)
        populateIrMenu();

    if (chosen)
    {
        cabMenuButton.mode = customResponse;
        cabMenuButton.repaint();
        cabIrDropDownMenu.selectedCabIrValue = customResponse;
        cabIrDropDownMenu.repaint();
        cabIrDropDownMenu.resized();
        toneDialProcessor.setCabIrValue (customResponse);
        irComboBox.setSelectedId (getCustomIrItemId(), juce::dontSendNotification);
        customIrDropdownItem.customIrToggle.setToggleState (true, juce::dontSendNotification);
    }

    return chosen;
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::takeIrLoadError (const juce::String& path)
{
    // Read at once, while the raised flag is this file's own: the message names the file even when
    // others are tried before the next tick.
    auto& p = toneDialProcessor;
    lastIrLoadError = raisedIrError (p);
    p.resetIrErrorFlags();
    pendingIrMessage =
        CustomIrLoadError::message (lastIrLoadError, path, ToneDialProcessorBase::longestCustomIrSeconds);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::showCabinetInUse()
{
    const auto value = toneDialProcessor.cabIrValue.load();
    updateIrButtonIcon();
    cabIrDropDownMenu.selectedCabIrValue = value;
    cabIrDropDownMenu.repaint();
    cabIrDropDownMenu.resized();
    irComboBox.setSelectedId (itemIdForCabIrValue (value), juce::dontSendNotification);
    customIrDropdownItem.customIrToggle.setToggleState (
        value == customResponse && toneDialProcessor.getCustomIrPath().isNotEmpty(), juce::dontSendNotification);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::selectBuiltInCabinet (int value, int itemId, juce::Component* entry)
{
    if (irComboBox.isPopupActive())
        irComboBox.hidePopup();

    toneDialProcessor.setCabIrValue (value);
    cabMenuButton.mode = value;
    cabMenuButton.repaint();
    cabIrDropDownMenu.selectedCabIrValue = value;
    cabIrDropDownMenu.repaint();
    cabIrDropDownMenu.resized();
    irComboBox.setSelectedId (itemId, juce::dontSendNotification);
    customIrDropdownItem.customIrToggle.setToggleState (false, juce::dontSendNotification);
    selectIrMenuItem (entry);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::selectCab1()
{
    selectBuiltInCabinet (firstCabinet, CustomIrFolder::panelItemId, cabIrDropDownMenu.cab1Button.get());
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::selectCab2()
{
    selectBuiltInCabinet (secondCabinet, CustomIrFolder::panelItemId, cabIrDropDownMenu.cab2Button.get());
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::selectNoCab()
{
    selectBuiltInCabinet (noCabinet, CustomIrFolder::noCabItemId, &cabIrDropDownMenu.noCabButton);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::selectCustomIr()
{
    if (irComboBox.isPopupActive())
        irComboBox.hidePopup();

    // Nothing is marked yet: the menu, the button and the sound change together once a file loads.
    openCustomIrFileBrowser();
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::openCustomIrFileBrowser()
{
    launchCustomIrChooser (CustomIrFolder::chooserStart (toneDialProcessor.getCustomIrPath()));
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::launchNativeCustomIrChooser (const juce::File& start)
{
    // Names on this system are case-sensitive: the patterns cover the usual spellings.
    customIrFileChooser = std::make_unique<juce::FileChooser> (
        "Choose a file to open...", start, "*.wav;*.WAV;*.Wav", useNativeCustomIrChooser, false, this);
    customIrChooserOpen = true;
    customIrFileChooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [safeThis = juce::Component::SafePointer<ToneDialEditorBase> (this)] (const juce::FileChooser& chooser)
        {
            if (safeThis == nullptr)
                return;
            safeThis->customIrChooserOpen = false;
            const auto url = chooser.getURLResult();
            safeThis->onCustomIrFileChosen (url.isEmpty() ? juce::File() : url.getLocalFile());
        });

    // Without a native dialog (no zenity or kdialog) the framework's own browser is now a child of
    // the editor, at its default size around the middle of the screen: in a small editor, or one away
    // from the screen's centre, its title and buttons would be cut off.
    if (auto* browser = findCustomIrBrowser())
    {
        customIrBrowserSize = browser->getBounds().withZeroOrigin();
        fitCustomIrBrowser();
    }
}

template <typename Names, typename Colors>
juce::FileChooserDialogBox* ToneDialEditorBase<Names, Colors>::findCustomIrBrowser() const
{
    for (auto* child : getChildren())
        if (auto* browser = dynamic_cast<juce::FileChooserDialogBox*> (child))
            return browser;
    return nullptr;
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::fitCustomIrBrowser()
{
    auto* browser = findCustomIrBrowser();
    if (browser == nullptr || customIrBrowserSize.isEmpty())
        return;

    // Its own size where the editor has room, else the room, centred in the editor; its corner
    // cannot drag it larger than the editor either.
    const auto room = getLocalBounds().reduced (customIrBrowserMargin);
    const auto width = juce::jmin (customIrBrowserSize.getWidth(), room.getWidth());
    const auto height = juce::jmin (customIrBrowserSize.getHeight(), room.getHeight());
    browser->setResizeLimits (juce::jmin (width, customIrBrowserMinimum),
                              juce::jmin (height, customIrBrowserMinimum),
                              juce::jmax (1, room.getWidth()),
                              juce::jmax (1, room.getHeight()));
    browser->setBounds (room.withSizeKeepingCentre (width, height));
}

template <typename Names, typename Colors>
bool ToneDialEditorBase<Names, Colors>::hasExternalDialogOpen() const
{
    return customIrChooserOpen;
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::onCustomIrFileChosen (const juce::File& file)
{
    // Cancelled: what plays stays chosen.
    if (file == juce::File())
    {
        showCabinetInUse();
        return;
    }

    // Only a regular file this user may read is opened here (a FIFO would hang the reader); anything
    // else goes to the processor, which refuses it and raises its flag, so the message names the file
    // and says why.
    // A file too large to be a response is left to the processor too, which says it is too long.
    if (CustomIrFolder::isUsableFile (file.getFullPathName()) && file.hasReadAccess()
        && file.getSize() <= ToneDialProcessorBase::largestCustomIrFileBytes)
    {
        // Only a reader the checks let through may look at it: a damaged header can hang or upset the
        // framework's own readers.
        if (hv::OutsideAudio::open (
                file, formatManager, "The chosen impulse response", ToneDialProcessorBase::keptCustomIrSeconds)
                .reader
            == nullptr)
        {
            showCabinetInUse();
            unsupportedFileTypePopup.setVisible (true);
            unsupportedFileTypePopup.onWindowOpen();
            layoutEditorContents();
            return;
        }
    }

    if (loadExternalIr (file.getFullPathName(), false))
        selectIrMenuItem (&cabIrDropDownMenu.loadIrButton);
    else
        showCabinetInUse();
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::stepIrInFolder (int step)
{
    if (customIrFolder.getFiles().isEmpty())
        return;

    // A file that does not load is stepped over, so one broken file cannot hold the arrows; the next
    // tick names every file passed over. The list stays as it is while it is open; leaving the arrow
    // rebuilds it.
    std::vector<CustomIrLoadError::Skipped> skipped;
    auto name = customIrDropdownItem.customIrToggle.getButtonText();
    auto loaded = false;
    for (int tries = 0; tries < customIrFolder.getFiles().size() && !loaded; ++tries)
    {
        const auto path = customIrFolder.steppedPath (name, step);
        loaded = loadExternalIr (path, true);
        if (!loaded)
            skipped.push_back ({ path, lastIrLoadError });
        name = CustomIrFolder::fileNameOf (path);
    }

    if (loaded)
        selectIrMenuItem (&cabIrDropDownMenu.loadIrButton);
    else
        showCabinetInUse();

    if (!skipped.empty())
        pendingIrMessage = CustomIrLoadError::skippedMessage (skipped, ToneDialProcessorBase::longestCustomIrSeconds);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::loadNextIrInFolder()
{
    stepIrInFolder (1);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::loadPreviousIrInFolder()
{
    stepIrInFolder (-1);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::refreshIrMenuAndReopen()
{
    irComboBox.hidePopup();
    populateIrMenu();
    irComboBox.setSelectedId (getCustomIrItemId(), juce::dontSendNotification);

    juce::MessageManager::callAsync (
        [safeThis = juce::Component::SafePointer<ToneDialEditorBase> (this)]
        {
            if (safeThis != nullptr)
                safeThis->irComboBox.showPopup();
        });
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::onIrComboBoxChange()
{
    const auto id = irComboBox.getSelectedId();

    if (id == CustomIrFolder::customRowItemId)
    {
        const auto current = toneDialProcessor.getCustomIrPath();
        if (current.isEmpty() || reportIfGone (current))
            return;
        selectIrMenuItem (&cabIrDropDownMenu.loadIrButton);
        loadExternalIr (toneDialProcessor.getCustomIrPath(), false);
        customIrDropdownItem.customIrToggle.setToggleState (true, juce::dontSendNotification);
        irComboBox.setSelectedId (getCustomIrItemId(), juce::dontSendNotification);
        return;
    }

    const auto path = customIrFolder.pathForItemId (id);
    if (path.isEmpty() || reportIfGone (path))
        return;

    if (loadExternalIr (path, false))
    {
        customIrDropdownItem.customIrToggle.setToggleState (true, juce::dontSendNotification);
        selectIrMenuItem (&cabIrDropDownMenu.loadIrButton);
    }
    else
    {
        // The file was refused: everything goes back to what plays.
        showCabinetInUse();
    }
}

template <typename Names, typename Colors>
bool ToneDialEditorBase<Names, Colors>::reportIfGone (const juce::String& path)
{
    // Deleted or moved since the list was made: what plays stays, and the next tick says why.
    if (juce::File::isAbsolutePath (path) && juce::File (path).exists())
        return false;

    showCabinetInUse();
    pendingIrMessage = CustomIrLoadError::notFoundMessage (path);
    return true;
}

template <typename Names, typename Colors>
int ToneDialEditorBase<Names, Colors>::itemIdForCabIrValue (int value) const
{
    switch (value)
    {
        case noCabinet:
            return CustomIrFolder::noCabItemId;
        case customResponse:
            return getCustomIrItemId();
        default:
            return CustomIrFolder::panelItemId;
    }
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::showExternalIrErrors()
{
    // A load this editor asked for has its message ready; a flag raised elsewhere (a restore, a
    // load while no editor was open) can name only the stored file.
    auto& p = toneDialProcessor;
    auto message = pendingIrMessage;
    if (message.isEmpty())
        message = CustomIrLoadError::message (
            raisedIrError (p), p.getCustomIrPath(), ToneDialProcessorBase::longestCustomIrSeconds);
    if (message.isEmpty())
        return;

    showIrErrorPopup (message);
    // One message a tick: a lower-ranked flag raised with a higher one is dropped.
    p.resetIrErrorFlags();
    pendingIrMessage.clear();
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::showIrErrorPopup (const juce::String& text)
{
    irErrorPopup.setMessage (text);
    irErrorPopup.setVisible (true);
    irErrorPopup.onWindowOpen();
    layoutEditorContents();
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::closeIrList()
{
    // The open list borrows the cabinet panel and the custom row: it goes before they do.
    irComboBox.hidePopup();
    juce::PopupMenu::dismissAllActiveMenus();
}

using ProductEditorBase = ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>;

template void ProductEditorBase::updateIrButtonIcon();
template void ProductEditorBase::selectIrMenuItem (juce::Component*);
template void ProductEditorBase::updateCustomIrFolderList();
template void ProductEditorBase::populateIrMenu();
template void ProductEditorBase::addCustomIrMenuItems();
template int ProductEditorBase::getCustomIrItemId() const;
template bool ProductEditorBase::loadExternalIr (const juce::String&, bool);
template void ProductEditorBase::takeIrLoadError (const juce::String&);
template void ProductEditorBase::showCabinetInUse();
template void ProductEditorBase::selectBuiltInCabinet (int, int, juce::Component*);
template void ProductEditorBase::selectCab1();
template void ProductEditorBase::selectCab2();
template void ProductEditorBase::selectNoCab();
template void ProductEditorBase::selectCustomIr();
template void ProductEditorBase::openCustomIrFileBrowser();
template void ProductEditorBase::launchNativeCustomIrChooser (const juce::File&);
template juce::FileChooserDialogBox* ProductEditorBase::findCustomIrBrowser() const;
template void ProductEditorBase::fitCustomIrBrowser();
template bool ProductEditorBase::hasExternalDialogOpen() const;
template void ProductEditorBase::onCustomIrFileChosen (const juce::File&);
template void ProductEditorBase::stepIrInFolder (int);
template void ProductEditorBase::loadNextIrInFolder();
template void ProductEditorBase::loadPreviousIrInFolder();
template void ProductEditorBase::refreshIrMenuAndReopen();
template void ProductEditorBase::onIrComboBoxChange();
template bool ProductEditorBase::reportIfGone (const juce::String&);
template int ProductEditorBase::itemIdForCabIrValue (int) const;
template void ProductEditorBase::showExternalIrErrors();
template void ProductEditorBase::showIrErrorPopup (const juce::String&);
template void ProductEditorBase::closeIrList();
