/*
 * Shows one of eight vector pictures, picked from the cabinet mode and the hover flag. The
 * constructor loads them once and paint only looks up a slot, so a change to either value appears
 * at the next repaint. The name table and imageIndexFor rely on the same order and must change
 * together.
 */
#include "CabMenuButton.h"

#include "TonedialAssets.h"

namespace hv
{
    namespace
    {
        // The hover picture comes second for cabinets 1 and 2 but first for the last two pairs:
        // mode 1 hovered gives slot 4, CAB_off_hover_svg.
        const char* const imageResources[] = {
            "CAB_1_svg",         "CAB_1_hover_svg", "CAB_2_svg",        "CAB_2_hover_svg",
            "CAB_off_hover_svg", "CAB_off_svg",     "CAB_IR_hover_svg", "CAB_IR_svg",
        };

        constexpr int customResponseMode = 2;
    } // namespace

    CabMenuButton::CabMenuButton()
    {
        // A null drawing still takes a slot, which keeps the later indices right.
        for (const auto* name : imageResources)
            images.add (loadEmbeddedDrawable (name).release());
    }

    int CabMenuButton::imageIndexFor (int mode, bool hovered) noexcept
    {
        switch (mode)
        {
            case 0:
                return hovered ? 1 : 0;
            case 1:
                return hovered ? 4 : 5;
            case 2:
                return hovered ? 6 : 7;
            case 3:
                return hovered ? 3 : 2;
            default:
                return 0;
        }
    }

    void CabMenuButton::mouseEnter (const juce::MouseEvent&)
    {
        if (mode == customResponseMode)
            additionalOnMouseEnter();
        isHovered = true;
        repaint();
    }

    void CabMenuButton::mouseExit (const juce::MouseEvent&)
    {
        if (mode == customResponseMode)
            additionalOnMouseExit();
        isHovered = false;
        repaint();
    }

    void CabMenuButton::paint (juce::Graphics& g)
    {
        const auto index = imageIndexFor (mode, isHovered);
        if (index >= images.size())
        {
            juce::Logger::writeToLog ("CabMenuButton::paint: imgIndex out of bounds");
            return;
        }
        if (auto* image = images[index])
            image->drawWithin (g, floatBounds, juce::RectanglePlacement::stretchToFit, 1.0f);
    }
} // namespace hv
