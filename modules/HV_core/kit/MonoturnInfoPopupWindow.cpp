/*
 * Lays out a message above an "OK" button and makes the box taller when the text cannot fit.
 * resizeContent is the hub: it places the button, fits the text into the room above it and hands a
 * shortfall to growToShow, whose new bounds bring the layout round again. The growing flag ends
 * that recursion after one step.
 */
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

    float MonoturnInfoPopupWindow::minimumLineHeight() const
    {
        return juce::jmax (9.0f, 0.024f * getReferenceHeight());
    }

    bool MonoturnInfoPopupWindow::growToShow (float missing, float textShare)
    {
        auto* parent = getParentComponent();
        if (parent == nullptr || growing || missing <= 0.5f || textShare <= 0.0f)
            return false;

        // One step, a little generous: the layout it runs does not grow again.
        const auto bounds = floatBounds + getPosition().toFloat();
        const auto parentHeight = (float)parent->getHeight();
        // Only textShare of the added height reaches the text, so the shortfall is divided by it:
        // 20 missing at a share of 0.5 asks for 1.1 * 20 / 0.5 + 2 = 46 more pixels.
        const auto height = juce::jmin (parentHeight, bounds.getHeight() + 1.1f * missing / textShare + 2.0f);
        if (height <= bounds.getHeight() + 0.5f)
            return false;

        // Set before the bounds change, because that runs resizeContent again; the nested call is
        // then refused here and places the label in the height it has.
        const juce::ScopedValueSetter<bool> growingNow (growing, true);
        const auto top = juce::jlimit (0.0f, parentHeight - height, bounds.getCentreY() - height / 2.0f);
        setFloatBounds (bounds.withY (top).withHeight (height));
        return true;
    }

    float MonoturnInfoPopupWindow::placeOkButton()
    {
        const auto r = floatLocalBounds;
        const auto top = r.getY() + 0.7f * r.getHeight() - buttonHeight / 2.0f;
        okButton.setFloatBounds ({ r.getCentreX() - buttonWidth / 2.0f, top, buttonWidth, buttonHeight });
        return top;
    }

    void MonoturnInfoPopupWindow::resizeContent()
    {
        const auto r = floatLocalBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

        const auto buttonTop = placeOkButton();

        // One line is 12 % of the height high, centred 30 % down; a longer message wraps in the room
        // above "OK", smaller where it must, and the box grows when even the least height is too big.
        const juce::Rectangle<float> room {
            x + 0.05f * w, y + 0.06f * h, 0.9f * w, buttonTop - 0.04f * h - (y + 0.06f * h)
        };
        const auto needed = messageLabel.fitInto (room, fonts->medium, 0.12f * h, minimumLineHeight());
        // After growth the nested run has already placed the label, and r and room still describe
        // the old height, so going on would undo it.
        if (needed > room.getHeight() && growToShow (needed - room.getHeight(), room.getHeight() / h))
            return;

        const auto band = juce::jmin (needed, room.getHeight());
        // Tall text moves off the 30 % line to stay in the room: at h = 200 and y = 0, a band of
        // 100 is centred at 62, not 60. Capping band at the room's height keeps the two limits in
        // order.
        const auto centre = juce::jlimit (room.getY() + band / 2.0f, room.getBottom() - band / 2.0f, y + 0.3f * h);
        messageLabel.setFloatBounds (room.withY (centre - band / 2.0f).withHeight (band));
    }
} // namespace hv
