#include "ConfirmDeleteRecordingPopupWindow.h"

namespace hv
{
    ConfirmDeleteRecordingPopupWindow::ConfirmDeleteRecordingPopupWindow()
    {
        useSmallLogo = true;

        const auto& names = *componentNames;
        for (auto [button, text] :
             { std::pair<juce::Button*, const ComponentText*> { &cancelButton, &names.cancelDelete },
               { &confirmButton, &names.confirmDelete } })
        {
            button->setName (text->name);
            button->setDescription (text->description);
            button->setHelpText (text->helpText);
        }

        addComponents();

        if (quitButton != nullptr)
            quitButton->setVisible (false);
    }

    void ConfirmDeleteRecordingPopupWindow::addComponents()
    {
        cancelButton.onClick = [this] { cancelClicked(); };
        confirmButton.onClick = [this] { confirmClicked(); };
        messageLabel.setColour (juce::Label::textColourId, popupColors->green3FAF6C);

        addAndMakeVisible (messageLabel);
        addAndMakeVisible (cancelButton);
        addAndMakeVisible (confirmButton);
    }

    void ConfirmDeleteRecordingPopupWindow::resizeContent()
    {
        const auto r = floatLocalBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        const auto bw = buttonWidth, bh = buttonHeight;

        messageLabel.placeCentred (popupFonts->medium, x + 0.5f * w, y + 0.4f * h, 0.8f * w, 0.065f * h);
        confirmButton.setFloatBounds ({ x + 0.5f * w - 0.53f * bw - 0.5f * bw, y + 0.65f * h - 0.5f * bh, bw, bh });
        cancelButton.setFloatBounds ({ x + 0.5f * w + 0.53f * bw - 0.5f * bw, y + 0.65f * h - 0.5f * bh, bw, bh });
    }
} // namespace hv
