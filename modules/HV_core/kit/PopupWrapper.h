#pragma once

#include "HVPopupWindow.h"
#include "theme/MetronomeColors.h"

#include <memory>

namespace hv
{
    /** Turns any component into a popup: an outlined panel without logo or shadow, the content along its
        bottom edge and a bitmap close button placed relative to the top-right corner.

        The content spans the full width; its height is contentHeightRatio times the width. The close
        button's side is quitButtonSizeRatio times the width, and its offsets from the right and the top
        edge are given in units of that side (negative x offsets make it straddle the right edge).
        The wrapper paints unclipped, so a button overhanging its edge is drawn whole. A press on the
        wrapper's own area, not on the content or the close button, hides it and calls onWindowClose.
    */
    class PopupWrapper : public HVPopupWindow
    {
    public:
        explicit PopupWrapper (std::unique_ptr<juce::Component> contentToWrap);
        ~PopupWrapper() override;

        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resizeContent() override;
        void positionQuitButton() override;

        float contentHeightRatio = 0.1f;
        float quitButtonSizeRatio = 0.06f;
        float quitButtonOffsetX = 0.5f;
        float quitButtonOffsetY = 0.18f;

    protected:
        bool drawPanel = true;
        std::shared_ptr<MetronomeColors> metronomeColors = MetronomeColors::getInstance();
        std::unique_ptr<juce::Component> content;
    };
} // namespace hv
