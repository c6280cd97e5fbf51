#include "ToneDialEditorBase.h"

// The cabinet choice and custom impulse responses. Placeholders: each keeps the editor consistent
// without loading anything until the full selection lands here.

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::updateIrButtonIcon()
{
    cabMenuButton.mode = toneDialProcessor.cabIrValue.load();
    cabMenuButton.repaint();
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::updateCustomIrFolderList()
{
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::populateIrMenu()
{
    irComboBox.clear (juce::dontSendNotification);
    irComboBox.addCustomComponentItem (1, cabIrDropDownMenu, "Dropdown", false, 0.1f);
    addCustomIrMenuItems();
    irComboBox.addSectionHeading ("SEPARATOR");
    irComboBox.addCustomComponentItem (3, cabIrDropDownMenu.noCabButton, "No Cab", false, 0.1f);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::addCustomIrMenuItems()
{
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::loadExternalIr (const juce::String& path, bool keepMenu)
{
    juce::ignoreUnused (path, keepMenu);
}

template <typename Names, typename Colors>
int ToneDialEditorBase<Names, Colors>::getCustomIrItemId()
{
    return -1;
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::selectIrMenuItem (juce::Component* entry)
{
    juce::ignoreUnused (entry);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::openCustomIrFileBrowser()
{
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::onCustomIrFileChosen (const juce::File& chosen)
{
    juce::ignoreUnused (chosen);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::selectCab1()
{
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::selectCab2()
{
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::selectNoCab()
{
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::selectCustomIr()
{
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::loadPreviousIrInFolder()
{
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::loadNextIrInFolder()
{
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::refreshIrMenuAndReopen()
{
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::showExternalIrErrors()
{
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::showIrErrorPopup (const juce::String& text)
{
    juce::ignoreUnused (text);
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::onIrComboBoxChange()
{
    const auto id = irComboBox.getSelectedId();

    if (id == 2 && customIrExists)
    {
        selectIrMenuItem (&cabIrDropDownMenu.loadIrButton);
        loadExternalIr (toneDialProcessor.getCustomIrPath(), false);
        customIrDropdownItem.customIrToggle.setToggleState (true, juce::dontSendNotification);
        irComboBox.setSelectedId (getCustomIrItemId(), juce::dontSendNotification);
        return;
    }

    if (id >= 4 && id - 4 < customIrFolderFiles.size())
    {
        const auto name = customIrFolderFiles[id - 4];
        loadExternalIr (customIrFolderPath + "/" + name, false);
        customIrDropdownItem.customIrToggle.setButtonText (name);
        customIrDropdownItem.customIrToggle.setToggleState (true, juce::dontSendNotification);
        selectIrMenuItem (&cabIrDropDownMenu.loadIrButton);
    }
}

template <typename Names, typename Colors>
void ToneDialEditorBase<Names, Colors>::closeIrList()
{
    irComboBox.hidePopup();
    juce::PopupMenu::dismissAllActiveMenus();
}

template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::updateIrButtonIcon();
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::updateCustomIrFolderList();
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::populateIrMenu();
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::addCustomIrMenuItems();
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::loadExternalIr (const juce::String&,
                                                                                                  bool);
template int ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::getCustomIrItemId();
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::selectIrMenuItem (juce::Component*);
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::openCustomIrFileBrowser();
template void
ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::onCustomIrFileChosen (const juce::File&);
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::selectCab1();
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::selectCab2();
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::selectNoCab();
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::selectCustomIr();
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::loadPreviousIrInFolder();
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::loadNextIrInFolder();
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::refreshIrMenuAndReopen();
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::showExternalIrErrors();
template void
ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::showIrErrorPopup (const juce::String&);
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::onIrComboBoxChange();
template void ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>::closeIrList();
