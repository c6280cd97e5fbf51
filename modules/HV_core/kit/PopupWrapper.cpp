#include "PopupWrapper.h"

#include "QuitButton.h"

namespace hv
{
    PopupWrapper::PopupWrapper (std::unique_ptr<juce::Component> contentToWrap)
        : content (std::move (contentToWrap))
    {
        drawLogo = false;
        if (content != nullptr)
            addAndMakeVisible (*content);
        setQuitButton (new QuitButton());
        setPaintingIsUnclipped (true);
    }

    // The content goes first, before the close button and the rest of the window.
    PopupWrapper::~PopupWrapper()
    {
        content.reset();
    }

    void PopupWrapper::mouseDown (const juce::MouseEvent& e)
    {
        HVPopupWindow::mouseDown (e);

        // Content that lets clicks through still counts as content.
        const auto lies = [&e] (const juce::Component* child)
        { return child != nullptr && child->isVisible() && child->getBounds().toFloat().contains (e.position); };
        if (e.originalComponent != this || lies (content.get()) || lies (quitButton.get()))
            return;

        closeWindow();
    }

    void PopupWrapper::paint (juce::Graphics& g)
    {
        if (!drawPanel)
            return;

        const auto r = floatLocalBounds;
        const auto inset = 0.01f * r.getHeight();
        const auto panel = r.reduced (inset);
        const auto corner = panel.getHeight() * 0.015f;

        g.setColour (popupColors->popupBackground);
        g.fillRoundedRectangle (panel, corner);

        // The outline's centre line lies half its thickness inside the panel, so the stroke stays on it.
        const auto thickness = juce::jmin (0.01f * r.getHeight(), 1.0f);
        g.setColour (metronomeColors->popupOutline);
        g.drawRoundedRectangle (panel.reduced (thickness / 2.0f), corner, thickness);
    }

    void PopupWrapper::resizeContent()
    {
        if (content == nullptr)
            return;

        const auto r = floatLocalBounds;
        const auto height = contentHeightRatio * r.getWidth();
        const juce::Rectangle<float> area { r.getX(), r.getBottom() - height, r.getWidth(), height };

        // Content that is a kit widget keeps its fractional rectangle; any other component gets the
        // enclosing whole pixels.
        if (auto* placed = dynamic_cast<FloatPrecisionPositioner*> (content.get()))
            placed->setFloatBounds (area);
        else
            content->setBounds (area.getSmallestIntegerContainer());
    }

    void PopupWrapper::positionQuitButton()
    {
        if (quitButton == nullptr)
            return;

        const auto r = floatLocalBounds;
        const auto side = quitButtonSizeRatio * r.getWidth();
        quitButton->setFloatBounds (
            { r.getRight() + quitButtonOffsetX * side, r.getY() + quitButtonOffsetY * side, side, side });
    }
} // namespace hv
