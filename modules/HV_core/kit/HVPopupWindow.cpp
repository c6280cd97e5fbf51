/*
 * Lays out and paints the rounded panel that popups are built on, and ties the close button to
 * hiding the window. A resize computes the inset, corner and standard button size, then lets the
 * subclass place its content, and finally fits the veil and the close button. Painting reuses the
 * inset and corner of the last resize and records panelBounds, which therefore lags behind a
 * resize until the next paint.
 */
#include "HVPopupWindow.h"

#include "PopupQuitButton.h"
#include "TonedialAssets.h"

namespace hv
{
    HVPopupWindow::HVPopupWindow()
    {
        setQuitButton (new PopupQuitButton());
        logoImage = getHVCoreAsset ("SettingsLogo");
        contentVeil.useFixedCorner = true;
    }

    float HVPopupWindow::getReferenceHeight() const
    {
        if (const auto* parent = getParentComponent())
            return (float)parent->getHeight();
        return floatLocalBounds.getHeight();
    }

    void HVPopupWindow::closeWindow()
    {
        // Hidden first, so the callback already finds the window invisible.
        setVisible (false);
        if (onWindowClose)
            onWindowClose();
    }

    void HVPopupWindow::setQuitButton (FloatPrecisionTextButton* newQuitButton)
    {
        // Passing the current button again must not reach reset(), which would delete the button
        // still in use; it is only wired up again.
        if (newQuitButton != quitButton.get())
            quitButton.reset (newQuitButton);
        if (quitButton == nullptr)
            return;

        // This replaces any click handler the new button already had.
        quitButton->onClick = [this] { closeWindow(); };
        addAndMakeVisible (*quitButton);

        const auto& close = componentNames->close;
        quitButton->setName (close.name);
        quitButton->setDescription (close.description);
        quitButton->setHelpText (close.helpText);
    }

    void HVPopupWindow::resized()
    {
        const auto r = floatLocalBounds;
        const auto h = r.getHeight();

        panelInset = 0.01f * h;
        panelCornerSize = (h - 2.0f * panelInset) * 0.015f;

        // Set before resizeContent() so that subclasses can use them: under a parent 1000 high, a
        // button is 52 high and 260 wide.
        buttonHeight = getReferenceHeight() * 0.052f;
        buttonWidth = 5.0f * buttonHeight;

        resizeContent();

        contentVeil.cornerSize = panelCornerSize;
        contentVeil.setFloatBounds (r.reduced (panelInset));

        positionQuitButton();
    }

    void HVPopupWindow::positionQuitButton()
    {
        if (quitButton == nullptr)
            return;

        const auto r = floatLocalBounds;
        // Under a parent 1000 high the side is 23; the left edge lies 1.75 sides from the window's
        // right, leaving a gap of 17.25.
        const auto side = getParentComponent() != nullptr ? getReferenceHeight() * 0.023f : r.getHeight() * 0.06f;
        quitButton->setFloatBounds ({ r.getRight() - 1.75f * side, r.getY() + 0.75f * side, side, side });
    }

    void HVPopupWindow::paint (juce::Graphics& g)
    {
        const auto r = floatLocalBounds;

        if (drawShadow)
        {
            // Four overlapping layers, each a fifth of the inset further in: the margin darkens in steps
            // towards the panel.
            const auto step = 0.2f * panelInset;
            g.setColour (juce::Colours::black.withAlpha (0.05f));
            for (int i = 0; i < 4; ++i)
            {
                const auto layer = r.reduced ((float)i * step);
                g.fillRoundedRectangle (layer, layer.getHeight() * 0.015f);
            }
        }

        panelBounds = r.reduced (panelInset);
        g.setColour (popupColors->popupBackground);
        g.fillRoundedRectangle (panelBounds, panelCornerSize);

        if (drawLogo)
        {
            // At a reference height of 1000 the logo is about 262 wide and 285 high, or about 233
            // wide with useSmallLogo.
            const auto side = getReferenceHeight() * 0.69f * 0.38f * (useSmallLogo ? 0.89f : 1.0f);
            g.drawImage (logoImage,
                         { panelBounds.getX(), panelBounds.getY(), side, 1.088f * side },
                         juce::RectanglePlacement::stretchToFit);
        }
    }
} // namespace hv
