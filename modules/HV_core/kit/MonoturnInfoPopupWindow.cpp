#include "MonoturnInfoPopupWindow.h"

namespace hv
{
    MonoturnInfoPopupWindow::MonoturnInfoPopupWindow (juce::StringRef message)
    {
        drawLogo = false;
        setAlwaysOnTop (true);
        if (quitButton != nullptr)
            quitButton->setVisible (false);

        messageLabel.setText (message, juce::dontSendNotification);
        addAndMakeVisible (messageLabel);
        addAndMakeVisible (okButton);

        okButton.onClick = [this] { closeWindow(); };
    }

    void MonoturnInfoPopupWindow::setMessage (const juce::String& text)
    {
        messageLabel.setText (text, juce::dontSendNotification);
        resizeContent();
    }

    void MonoturnInfoPopupWindow::resizeContent()
    {
        const auto r = floatLocalBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

        // One line 12 % of the height high. Several get a line's height each around the same centre,
        // within 48 % of the height, their font smaller where a line would not fit the width.
        const auto lines = juce::StringArray::fromLines (messageLabel.getText());
        if (lines.size() <= 1)
        {
            messageLabel.placeCentred (fonts->medium, x + w / 2.0f, y + 0.3f * h, w, 0.12f * h);
        }
        else
        {
            const auto width = 0.9f * w;
            const auto textWidth = width - (float)messageLabel.getBorderSize().getLeftAndRight() - 1.0f;
            auto lineHeight = juce::jmin (0.12f * h, 0.48f * h / (float)lines.size());

            constexpr float referenceHeight = 100.0f;
            const auto reference = fonts->medium.withHeight (referenceHeight);
            for (const auto& line : lines)
                if (const auto widthAtReference = reference.getStringWidthFloat (line); widthAtReference > 0.0f)
                    lineHeight = juce::jmin (lineHeight, textWidth * referenceHeight / widthAtReference);

            lineHeight = juce::jmax (1.0f, lineHeight);
            const auto band = lineHeight * (float)lines.size();
            messageLabel.setFloatBounds ({ x + 0.05f * w, y + 0.3f * h - band / 2.0f, width, band });
            messageLabel.setFont (fonts->medium.withHeight (lineHeight));
        }
        okButton.setFloatBounds (
            { x + w / 2.0f - buttonWidth / 2.0f, y + 0.7f * h - buttonHeight / 2.0f, buttonWidth, buttonHeight });
    }
} // namespace hv
