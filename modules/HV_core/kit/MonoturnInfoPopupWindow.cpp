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

        messageLabel.placeCentred (fonts->medium, x + w / 2.0f, y + 0.3f * h, w, 0.12f * h);
        okButton.setFloatBounds (
            { x + w / 2.0f - buttonWidth / 2.0f, y + 0.7f * h - buttonHeight / 2.0f, buttonWidth, buttonHeight });
    }
} // namespace hv
