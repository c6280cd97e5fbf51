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
        a noise gate. The owner places and shows the menu and sets what each item does.
    */
    class HVBurgerDropDownMenu : public FloatPrecisionComponent
    {
    public:
        HVBurgerDropDownMenu (bool isStandalone, bool hasGate);

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** The items shown, top to bottom: Settings, Gate (with a gate only), User Manual, About and
            See Our Products. */
        std::vector<HVMenuTextButton*> getMenuItems();

        HVMenuTextButton settingsButton { "Settings" };
        HVMenuTextButton gateButton { "Gate" };
        HVMenuTextButton seeOurProductsButton { "See Our Products" };
        HVMenuTextButton userManualButton { "User Manual" };
        HVMenuTextButton aboutButton { "About" };

        const bool isStandalone;
        const bool hasGate;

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

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVBurgerDropDownMenu)
    };
} // namespace hv
