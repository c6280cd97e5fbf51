#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <string>

namespace hv
{
    /** A toggle button drawn from up to four SVG drawings named after one stem: stem + "_svg" (plain),
        "_off_svg", "_hover_svg" and "_on_svg", found through SvgDrawingCatalogue.

        Off it shows the off drawing (the plain one when there is no off drawing), the hover drawing
        under the pointer and the on drawing while pressed; on it shows the on drawing, and the hover
        drawing under the pointer. States without a drawing fall back as the framework's drawable
        button does. The owner sets imageBounds at layout: the drawing is fitted into it, centred.
        Missing drawings leave the button blank; it still toggles.
    */
    class SvgButton : public juce::DrawableButton
    {
    public:
        enum DrawingIndex
        {
            plain,
            off,
            hover,
            on
        };

        SvgButton (const juce::String& buttonName, const std::string& drawingName);
        ~SvgButton() override;

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        juce::Rectangle<float> getImageBounds() const override;

        /** The drawings in the order plain, off, hover, on; an entry is null when it is missing. */
        std::array<std::unique_ptr<juce::Drawable>, 4> drawables;
        juce::Rectangle<float> imageBounds;

    protected:
        /** The off drawing, or the plain one when there is none. */
        juce::Drawable* offOrPlain() const noexcept;

        /** Sets all eight images, the off-state normal image being the one given. */
        void setImagesWithNormal (const juce::Drawable* normal);

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SvgButton)
    };
} // namespace hv
