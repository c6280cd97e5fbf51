/*
 * Tells the user that the manual is missing or would not open, and which paths to try by hand.
 * Both show methods set the headline first and then pass the detail lines to setPlaces, which
 * joins them and lays the popup out again. The layout measures both texts against the space above
 * the OK button before it settles the places label.
 */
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
        // New text leaves the popup's size alone, so JUCE would not call this by itself.
        resized();
    }

    juce::String UserManualMessagePopup::displayPath (const juce::File& file)
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        // The home folder is not a child of itself, so it keeps its full path;
        // /home/user/Docs/a.pdf becomes ~/Docs/a.pdf.
        if (file.isAChildOf (home))
            return "~/" + file.getRelativePathFrom (home);
        return file.getFullPathName();
    }

    void UserManualMessagePopup::resizeContent()
    {
        const auto r = floatLocalBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

        // The reason near the top, the places under it, above "OK"; each wraps and shrinks to fit.
        const auto top = y + 0.07f * h;
        const auto bottom = placeOkButton() - 0.04f * h;
        const auto reasonHeight = messageLabel.fitInto (
            { x + 0.05f * w, top, 0.9f * w, 0.2f * h }, textFonts->medium, 0.09f * h, minimumLineHeight());
        const auto reasonBand = juce::jmin (reasonHeight, 0.2f * h);
        messageLabel.setFloatBounds ({ x + 0.05f * w, top, 0.9f * w, reasonBand });

        const juce::Rectangle<float> places {
            x + 0.05f * w, top + reasonBand + 0.03f * h, 0.9f * w, bottom - (top + reasonBand + 0.03f * h)
        };
        const auto needed = placesLabel.fitInto (places, textFonts->regular, 0.065f * h, minimumLineHeight());
        // The larger shortfall counts: with h = 100, places 50 high needing 62 and a reason
        // needing 25 in its band of 20, this is max (12, 5) = 12. A negative value means both
        // texts fit.
        const auto missing = juce::jmax (needed - places.getHeight(), reasonHeight - reasonBand);
        if (missing > 0.0f && growToShow (missing, places.getHeight() / h))
            return;

        placesLabel.setFloatBounds (places.withHeight (juce::jmin (needed, places.getHeight())));
    }
} // namespace hv
