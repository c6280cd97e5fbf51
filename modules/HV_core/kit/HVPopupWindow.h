#pragma once

#include "FloatPrecisionComponent.h"
#include "FloatPrecisionTextButton.h"
#include "NimbraBackgroundVeil.h"
#include "theme/HVComponentNames.h"
#include "theme/PopupColors.h"
#include "theme/PopupFonts.h"

#include <functional>
#include <memory>

namespace hv
{
    /** The base of the editor's popups: a rounded dark panel inset in the window's area, a stepped
        shadow in the margin, the maker's logo in the panel's top-left corner and a close button near
        the top-right corner.

        Sizes follow the parent's height (the editor's), so a window is laid out and painted only
        while it has a parent. A subclass builds its children in addComponents() (called once from its
        own constructor), lays them out in resizeContent() and may move the close button in
        positionQuitButton(); it may also switch off the logo or the shadow, use the smaller logo, and
        hide or replace the close button.

        Whoever shows the window makes it visible and then calls onWindowOpen. The window hides itself
        when its close button is clicked and then calls onWindowClose; hiding never destroys it.
    */
    class HVPopupWindow : public FloatPrecisionComponent
    {
    public:
        HVPopupWindow();

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Creates and adds the subclass's children; empty here. */
        virtual void addComponents() {}
        /** Lays out the subclass's children; empty here, called by resized(). */
        virtual void resizeContent() {}
        /** Places the close button three quarters of its side from the top and right edges. */
        virtual void positionQuitButton();

        /** Takes ownership of the button, destroys the previous close button and adds the new one; a
            click on it hides this window and then calls onWindowClose. Null leaves no close button. */
        void setQuitButton (FloatPrecisionTextButton* newQuitButton);

        std::function<void()> onWindowClose = [] {};
        std::function<void()> onWindowOpen = [] {};

    protected:
        /** Hides the window, then tells the owner through onWindowClose. */
        void closeWindow();

        /** The parent's height, which the sizes follow; the window's own height without a parent. */
        float getReferenceHeight() const;

        std::shared_ptr<HVComponentNames> componentNames = HVComponentNames::getInstance();
        std::shared_ptr<PopupColors> popupColors = PopupColors::getInstance();
        std::shared_ptr<PopupFonts> popupFonts = PopupFonts::getInstance();

        float panelInset = 1.0f;
        float panelCornerSize = 1.0f;
        /** The standard size of a dialog button, for the subclasses' layouts. */
        float buttonHeight = 1.0f;
        float buttonWidth = 1.0f;
        /** The panel as last painted. */
        juce::Rectangle<float> panelBounds { 0.0f, 0.0f, 1.0f, 1.0f };

        bool drawShadow = true;
        bool drawLogo = true;
        bool useSmallLogo = false;

        std::unique_ptr<FloatPrecisionTextButton> quitButton;
        /** A rounded veil kept over the panel with the panel's corner. Not a child here: subclasses that
            dim their content add it themselves, hidden. */
        NimbraBackgroundVeil contentVeil { true, 0.025f };
        juce::Image logoImage;
    };
} // namespace hv
