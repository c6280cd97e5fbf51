#pragma once

#include "FloatPrecisionTextButton.h"
#include "TonedialAssets.h"
#include "theme/Fonts.h"

#include <memory>

namespace hv
{
    /** One entry of the cabinet menu: an icon (brighter under the pointer or while pressed) followed
        by the entry's text, white when the entry is the chosen one. With useIconRatio the icon and the
        text share only iconRatio of the width; with narrowHighlight the hover and press highlight
        covers 90 % of it. Clicks and toggle states are the owner's. */
    template <typename Colors>
    class CabIrMenuTextButton : public FloatPrecisionTextButton
    {
    public:
        CabIrMenuTextButton (const juce::String& buttonText,
                             const juce::String& iconResource,
                             const juce::String& hoverIconResource,
                             bool narrowHighlightToUse,
                             bool useIconRatioToUse,
                             float iconRatioToUse)
            : FloatPrecisionTextButton (buttonText)
            , useIconRatio (useIconRatioToUse)
            , narrowHighlight (narrowHighlightToUse)
            , iconRatio (iconRatioToUse)
            , text (buttonText)
            , icon (loadEmbeddedDrawable (iconResource))
            , hoverIcon (loadEmbeddedDrawable (hoverIconResource))
        {
        }

        const bool useIconRatio;
        const bool narrowHighlight;
        const float iconRatio;
        /** Corner radius of the background and the highlight; takes effect at the next resized(). */
        float cornerSize = 1.0f;

        void resized() override
        {
            const auto area = floatBounds;
            backgroundShape.clear();
            backgroundShape.addRoundedRectangle (area, cornerSize);

            auto highlightArea = area;
            if (narrowHighlight)
                highlightArea.setWidth (juce::jmax (0.0f, area.getWidth() - 0.1f * area.getWidth()));
            highlightShape.clear();
            highlightShape.addRoundedRectangle (highlightArea, cornerSize);
        }

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override
        {
            g.setColour (menuBackgroundColour);
            g.fillPath (backgroundShape);

            if (down)
            {
                g.setColour (colors->grey46.withAlpha (0.8f));
                g.fillPath (highlightShape);
            }
            else if (highlighted)
            {
                g.setColour (highlightColour.withAlpha (0.8f));
                g.fillPath (highlightShape);
            }

            if (auto* drawing = (highlighted || down) ? hoverIcon.get() : icon.get())
                drawing->drawWithin (g, iconArea(), juce::RectanglePlacement::stretchToFit, 1.0f);

            g.setFont (fonts->regular.withHeight (0.45f * floatBounds.getHeight()));
            g.setColour (getToggleState() ? juce::Colours::white : dimTextColour.withAlpha (0.5f));
            g.drawText (text, textArea(), juce::Justification::left, true);
        }

        /** Where the icon goes: at the start of the span, centred vertically. */
        juce::Rectangle<float> iconArea() const
        {
            const auto row = layout();
            constexpr float iconAspect = 0.9318182f; // 41 / 44: the icons' height over their width
            const auto h = floatBounds.getHeight();
            return { floatBounds.getX() + row.margin,
                     floatBounds.getY() + (h - iconAspect * row.iconSide) / 2.0f,
                     row.iconSide,
                     iconAspect * row.iconSide };
        }

        /** Where the text goes: right of the icon, within the span. */
        juce::Rectangle<int> textArea() const
        {
            const auto row = layout();
            return { (int)(floatBounds.getX() + row.margin + row.iconSide + row.margin),
                     (int)floatBounds.getY(),
                     (int)(row.span - 2.0f * row.margin - row.iconSide),
                     (int)floatBounds.getHeight() };
        }

    private:
        struct Layout
        {
            float span, margin, iconSide;
        };

        /** The width icon and text share, the margins around the icon and the icon's side. */
        Layout layout() const noexcept
        {
            const auto span = useIconRatio ? iconRatio * floatBounds.getWidth() : floatBounds.getWidth();
            return { span, 0.085f * span, 0.75f * floatBounds.getHeight() };
        }

        const juce::String text;
        std::shared_ptr<Colors> colors = Colors::getInstance();
        std::shared_ptr<Fonts> fonts = Fonts::getInstance();
        std::unique_ptr<juce::Drawable> icon, hoverIcon;
        const juce::Colour highlightColour { colors->grey32 };
        const juce::Colour menuBackgroundColour { colors->popupMenuBackground };
        const juce::Colour dimTextColour { colors->greyE6 };
        juce::Path backgroundShape, highlightShape;
    };
} // namespace hv
