#include "HVGateDotButton.h"

namespace hv
{
    HVGateDotButton::HVGateDotButton() = default;

    HVGateDotButton::~HVGateDotButton() = default;

    void HVGateDotButton::mouseEnter (const juce::MouseEvent& e)
    {
        if (tooltip != nullptr)
            tooltip->setVisible (true);
        FloatPrecisionTextButton::mouseEnter (e);
    }

    void HVGateDotButton::mouseExit (const juce::MouseEvent& e)
    {
        if (tooltip != nullptr)
            tooltip->setVisible (false);
        FloatPrecisionTextButton::mouseExit (e);
    }

    void
    HVGateDotButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
    {
        const auto r = floatLocalBounds;
        const auto colour = shouldDrawButtonAsDown          ? colours->grey78
                            : shouldDrawButtonAsHighlighted ? colours->grey64
                                                            : colours->grey49;
        g.setColour (colour);
        g.fillEllipse (r.reduced (0.15f * r.getHeight()));
    }
} // namespace hv
