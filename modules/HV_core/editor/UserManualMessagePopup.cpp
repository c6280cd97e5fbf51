#include "UserManualMessagePopup.h"

#include "settings/ProductPaths.h"

namespace hv
{
    UserManualMessagePopup::UserManualMessagePopup()
        : MonoturnInfoPopupWindow ("")
    {
        // No border: the label's height holds exactly its lines.
        placesLabel.setBorderSize ({});
        addAndMakeVisible (placesLabel);
    }

    void UserManualMessagePopup::showNotFound (const juce::Array<juce::File>& searchedFolders)
    {
        messageLabel.setText ("User manual not found", juce::dontSendNotification);

        juce::StringArray lines { juce::String ("Looked for \"") + ProductPaths::userManualFileName + "\" in:" };
        for (const auto& folder : searchedFolders)
            lines.add (displayPath (ProductPaths::getUserManualFolder (folder)));

        setPlaces (lines);
    }

    void UserManualMessagePopup::showNotOpened (const juce::File& manual, const juce::String& reason)
    {
        messageLabel.setText ("The user manual could not be opened", juce::dontSendNotification);
        setPlaces ({ reason, "Open it with a PDF reader:", displayPath (manual) });
    }

    void UserManualMessagePopup::setPlaces (const juce::StringArray& lines)
    {
        placesLabel.setText (lines.joinIntoString ("\n"), juce::dontSendNotification);
        resized();
    }

    juce::String UserManualMessagePopup::displayPath (const juce::File& file)
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        if (file.isAChildOf (home))
            return "~/" + file.getRelativePathFrom (home);
        return file.getFullPathName();
    }

    void UserManualMessagePopup::resizeContent()
    {
        MonoturnInfoPopupWindow::resizeContent();

        const auto r = floatLocalBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

        // The reason near the top, the places under it, one line each, above "OK".
        messageLabel.placeCentred (textFonts->medium, x + w / 2.0f, y + 0.17f * h, 0.9f * w, 0.09f * h);

        const auto lines = juce::jmax (1, juce::StringArray::fromLines (placesLabel.getText()).size());
        const auto lineHeight = juce::jmin (0.065f * h, 0.36f * h / (float)lines);
        placesLabel.setFloatBounds ({ x + 0.05f * w, y + 0.27f * h, 0.9f * w, lineHeight * (float)lines });
        placesLabel.setFont (textFonts->regular.withHeight (lineHeight));
    }
} // namespace hv
