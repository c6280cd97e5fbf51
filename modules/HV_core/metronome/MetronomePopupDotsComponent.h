#pragma once

#include "MetronomeClickIndicator.h"
#include "kit/FloatPrecisionComponent.h"
#include "theme/HVComponentNames.h"

#include <array>
#include <functional>
#include <memory>

namespace hv
{
    /** The metronome window's row of thirteen beat dots. The first numVisibleDots show, as a centred
        group spaced as if all thirteen spread over the full width. Dot 0 starts accented. A click on a
        dot reports its index through accentDotClicked; whoever handles that changes the dot's look.
    */
    class MetronomePopupDotsComponent : public FloatPrecisionComponent
    {
    public:
        static constexpr int numDots = 13;

        MetronomePopupDotsComponent();

        void resized() override;

        /** Shows dots 0 to numVisibleDots - 1, hides the rest and lays the shown ones out. */
        void updateVisibleDots();
        /** Lights litDot alone, after moving it to 0 when it lies beyond the visible dots. */
        void highlightDot();
        /** Unlights every dot. */
        void clearLitDots();

        std::function<void (int)> accentDotClicked = [] (int) {};
        std::shared_ptr<HVComponentNames> componentNames = HVComponentNames::getInstance();

        MetronomeClickIndicator dot0 { true }, dot1 { false }, dot2 { false }, dot3 { false }, dot4 { false },
            dot5 { false }, dot6 { false }, dot7 { false }, dot8 { false }, dot9 { false }, dot10 { false },
            dot11 { false }, dot12 { false };
        std::array<MetronomeClickIndicator*, numDots> dotList { &dot0, &dot1, &dot2, &dot3,  &dot4,  &dot5, &dot6,
                                                                &dot7, &dot8, &dot9, &dot10, &dot11, &dot12 };

        int numVisibleDots = 7;
        int litDot = 0;

        float dotHeight = 1.0f;
        float dotWidth = 1.0f;
        float dotTop = 1.0f;
        float dotGap = 1.0f;

    private:
        void layoutDots();
    };
} // namespace hv
