#include "MonoturnInfoPopupWindow.h"

namespace hv
{
    MonoturnInfoPopupWindow::MonoturnInfoPopupWindow (juce::StringRef message)
    {
        drawLogo = false;
        if (quitButton != nullptr)
            quitButton->setVisible (false);

        messageLabel.setText (message, juce::dontSendNotification);
        addAndMakeVisible (messageLabel);
        addAndMakeVisible (okButton);

        okButton.onClick = [this] { closeWindow(); };
    }

    void MonoturnInfoPopupWindow::resizeContent()
    {
        const auto r = floatLocalBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

        // A message of several lines (a sentence, then a path) gets a line's height for each.
        const auto lineHeight = 0.12f * h;
        const auto lines = juce::jmax (1, juce::StringArray::fromLines (messageLabel.getText()).size());
        messageLabel.placeCentred (fonts->medium, x + w / 2.0f, y + 0.3f * h, w, (float)lines * lineHeight);
        messageLabel.setFont (messageLabel.getFont().withHeight (lineHeight));
        okButton.setFloatBounds (
            { x + w / 2.0f - buttonWidth / 2.0f, y + 0.7f * h - buttonHeight / 2.0f, buttonWidth, buttonHeight });
    }
} // namespace hv
