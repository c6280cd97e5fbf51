#pragma once

#include "LevelMeterFeed.h"
#include "kit/FloatPrecisionComponent.h"
#include "theme/HVColors.h"

#include <memory>

namespace hv
{
    /** The gate window's level bar: a trough, the post-gate level from -60 dB to 0 dB over 0.96 of the
        bar, a clip block at the right end and a green glow over the middle. The editor feeds it through
        feedLevelMeter; while not enabled only the dark trough shows. */
    class HVGateLevelMeter : public FloatPrecisionComponent, public LevelMeterState
    {
    public:
        explicit HVGateLevelMeter (bool shouldDrawBackground);
        ~HVGateLevelMeter() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Share of the bar width that a linear level fills: -60 dB and below nothing, 0 dB 0.96. */
        static float fillFraction (float linearLevel) noexcept;
        /** The bar's width: the meter's width less the clip block and the gap before it. */
        float getBarWidth() const noexcept;

        std::shared_ptr<HVColors> colours = HVColors::getInstance();
        bool drawBackground;
        bool drawOverlay = false;
        juce::ColourGradient overlay;
    };
} // namespace hv
