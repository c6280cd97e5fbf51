#pragma once

#include "kit/FloatPrecisionTextButton.h"
#include "theme/HVColors.h"
#include "theme/HVFonts.h"

#include <memory>

namespace hv
{
    /** One item of the burger menu: left-aligned text, a grey hover shape under the pointer, and
        optionally a red notification dot in the left margin and an icon at the right end. The owner
        sets cornerSize and which corners are rounded, then lays the item out; the framework's button
        text stays empty, the item draws its own.
    */
    class HVMenuTextButton : public FloatPrecisionTextButton
    {
    public:
        explicit HVMenuTextButton (const juce::String& text);

        void resized() override;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        std::shared_ptr<HVFonts> hvFonts = HVFonts::getInstance();
        std::shared_ptr<HVColors> hvColors = HVColors::getInstance();

        /** Corner radius of the hover shape; takes effect at the next resized(). */
        float cornerSize = 1.0f;
        /** Horizontal centre of the icon, 90 % across the item. */
        float iconCentreX = 1.0f;
        bool showNotificationDot = false;
        bool showIcon = false;
        juce::Image icon;
        bool roundTopCorners = false;
        bool roundBottomCorners = false;
        /** The hover shape over the item's exact rectangle. */
        juce::Path backgroundPath;
        const juce::String text;

        /** Where the notification dot goes: a circle of 0.23 h in the left margin, centred vertically. */
        juce::Rectangle<float> notificationDotArea() const noexcept;
        /** Where the icon goes: a square of 0.425 h centred on iconCentreX. */
        juce::Rectangle<float> iconArea() const noexcept;
        /** Where the text goes, in whole pixels. */
        juce::Rectangle<int> textArea() const noexcept;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVMenuTextButton)
    };
} // namespace hv
