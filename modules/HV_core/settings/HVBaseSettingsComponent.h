#pragma once

#include "kit/FloatPrecisionComponent.h"
#include "kit/NimbraLabel.h"
#include "theme/HVFonts.h"

#include <memory>

namespace hv
{
    /** The base of every option row of the settings pages: a right-aligned label in the label column,
        with the option controls of the subclass to its right.

        The row's title is its label text; sections find their rows by it. The section hands down the
        column widths before laying the row out.
    */
    class HVBaseSettingsComponent : public FloatPrecisionComponent
    {
    public:
        explicit HVBaseSettingsComponent (const juce::String& labelText);

        void resized() override;

        /** The text of the row's first option, whose column the settings body sizes; empty when the row
            has no such option. */
        virtual juce::String getFirstOptionText() = 0;

        /** Places a label on (x, centreY - height / 2, width, height) and sets its font to a copy of font
            at that height. */
        static void placeLabel (
            NimbraLabel& labelToPlace, const juce::Font& font, float x, float centreY, float width, float height);

        NimbraLabel label;
        std::shared_ptr<HVFonts> fonts = HVFonts::getInstance();
        float labelColumnWidth = 0.0f;
        float optionColumnWidth = 0.0f;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVBaseSettingsComponent)
    };
} // namespace hv
