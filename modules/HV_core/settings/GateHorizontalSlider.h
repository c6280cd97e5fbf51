#pragma once

#include "kit/PopupLabelSlider.h"

namespace hv
{
    /** The gate threshold control: only a triangular marker pointing down at the level bar below it,
        bright red while enabled and dark red while not. Its value bubble sits above the marker. */
    class GateHorizontalSlider : public PopupLabelSlider
    {
    public:
        GateHorizontalSlider();
        ~GateHorizontalSlider() override;

        void paint (juce::Graphics& g) override;
        void positionValueLabel() override;

        /** The marker as last painted. */
        juce::Path thumbPath;

    private:
        float getProportion();
    };
} // namespace hv
