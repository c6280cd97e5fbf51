/*
 * Loads the four drawings of a toggle button and hands them to the framework's drawable button,
 * which picks one by toggle state and pointer. The constructor fills the drawings before choosing
 * the normal image, since that choice reads them.
 */
#include "SvgButton.h"

#include "SvgDrawingCatalogue.h"

namespace hv
{
    SvgButton::SvgButton (const juce::String& buttonName, const std::string& drawingName)
        : juce::DrawableButton (buttonName, juce::DrawableButton::ImageFitted)
    {
        setClickingTogglesState (true);

        // The order must match DrawingIndex, because the other methods look drawings up by that
        // enum.
        static constexpr const char* suffixes[] = { "_svg", "_off_svg", "_hover_svg", "_on_svg" };
        for (size_t i = 0; i < drawables.size(); ++i)
            drawables[i] = SvgDrawingCatalogue::load (juce::String (drawingName) + suffixes[i]);

        setImagesWithNormal (offOrPlain());
    }

    SvgButton::~SvgButton() = default;

    void SvgButton::mouseEnter (const juce::MouseEvent& e)
    {
        juce::DrawableButton::mouseEnter (e);
    }

    void SvgButton::mouseExit (const juce::MouseEvent& e)
    {
        juce::DrawableButton::mouseExit (e);
    }

    juce::Rectangle<float> SvgButton::getImageBounds() const
    {
        return imageBounds;
    }

    juce::Drawable* SvgButton::offOrPlain() const noexcept
    {
        return drawables[off] != nullptr ? drawables[off].get() : drawables[plain].get();
    }

    void SvgButton::setImagesWithNormal (const juce::Drawable* normal)
    {
        const auto* hoverDrawing = drawables[hover].get();
        const auto* onDrawing = drawables[on].get();

        // The framework insists on a normal image; with no drawing at all the button stays blank.
        if (normal == nullptr && hoverDrawing == nullptr && onDrawing == nullptr)
            return;

        // The first four images serve the off state and the last four the on state, each as
        // normal, over, down, disabled.
        setImages (normal, hoverDrawing, onDrawing, nullptr, onDrawing, hoverDrawing, onDrawing, onDrawing);
    }
} // namespace hv
