#pragma once

#include "HVMenuTextButton.h"
#include "kit/FloatPrecisionComponent.h"
#include "theme/HVColors.h"
#include "theme/HVComponentNames.h"
#include "theme/HVFonts.h"

#include <memory>
#include <vector>

namespace hv
{
    /** The drop-down of the editor's burger button: a rounded dark panel with a soft edge, holding the
        menu items in equal rows with thin bars between them. "Gate" is an item only for products with
        a noise gate, "See Our Products" only when there is a products page to open (the build has the
        maker's web address). The owner places and shows the menu and sets what each item does.
    */
    class HVBurgerDropDownMenu : public FloatPrecisionComponent
    {
    public:
        /** "See Our Products" is listed when the build has the maker's web address. */
        HVBurgerDropDownMenu (bool isStandalone, bool hasGate);
        HVBurgerDropDownMenu (bool isStandalone, bool hasGate, bool hasProductsPage);

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** The items shown, top to bottom: Settings, Gate (with a gate only), User Manual, About and
            See Our Products (with a products page only). */
        std::vector<HVMenuTextButton*> getMenuItems();

        HVMenuTextButton settingsButton { "Settings" };
        HVMenuTextButton gateButton { "Gate" };
        HVMenuTextButton seeOurProductsButton { "See Our Products" };
        HVMenuTextButton userManualButton { "User Manual" };
        HVMenuTextButton aboutButton { "About" };

        const bool isStandalone;
        const bool hasGate;
        const bool hasProductsPage;

        std::shared_ptr<HVFonts> hvFonts = HVFonts::getInstance();
        std::shared_ptr<HVColors> hvColors = HVColors::getInstance();
        std::shared_ptr<HVComponentNames> componentNames = HVComponentNames::getInstance();

        /** Inset of the panel inside the menu's bounds. */
        float margin = 1.0f;
        /** Corner radius of the first and last items' hover shapes. */
        float cornerSize = 1.0f;

        /** The bar between item k - 1 and item k (k from 1), centred on their border. */
        juce::Rectangle<float> separatorArea (int k) const noexcept;

    private:
        void nameItems();
        int getNumItems() const noexcept;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVBurgerDropDownMenu)
    };
} // namespace hv
