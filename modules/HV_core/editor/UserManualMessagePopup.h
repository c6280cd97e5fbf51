#pragma once

#include "kit/MonoturnInfoPopupWindow.h"

namespace hv
{
    /** The message box of the "User Manual" item when the manual cannot be shown: a one-line reason,
        then the places it concerns, one per line (the folders searched, or the file that would not
        open), with the home folder written as "~". Like every message box it shows its whole text at
        any size: a long path wraps after its separators, and the box grows when it must. "OK" closes
        it, as in every message box. */
    class UserManualMessagePopup : public MonoturnInfoPopupWindow
    {
    public:
        UserManualMessagePopup();

        /** No manual in any of the folders: names each, in the order they were searched. */
        void showNotFound (const juce::Array<juce::File>& searchedFolders);

        /** A manual was found but the desktop did not open it: why, then the file to open by hand. */
        void showNotOpened (const juce::File& manual, const juce::String& reason);

        void resizeContent() override;

        MessageLabel placesLabel { "", juce::Justification::centred };

        /** A path as the message shows it: the home folder as "~". */
        static juce::String displayPath (const juce::File& file);

    private:
        void setPlaces (const juce::StringArray& lines);

        std::shared_ptr<Fonts> textFonts = Fonts::getInstance();
    };
} // namespace hv
