#pragma once

namespace hv
{
    /** What a peak meter shows: the level with its fall, and the clip block with its hold. The gate
        window's bar and the product editor's meters keep one each. */
    struct LevelMeterState
    {
        /** Updates of the clip block after a peak at or above 0 dB. */
        static constexpr int clipHoldUpdates = 60;
        /** Share of the shown level kept per update while the peak lies below it. */
        static constexpr float fallFactor = 0.95f;

        /** Fed and drawn only while set. */
        bool enabled = true;
        /** Linear peak level shown. */
        float level = 0.0f;
        bool clip = false;
        /** Remaining updates of the clip block. */
        int clipHoldCounter = 0;
    };

    /** One meter update with the latest linear peak: the level jumps up to a higher peak and falls by
        fallFactor towards a lower one; a new peak at or above 0 dB lights the clip block for
        clipHoldUpdates updates. The hold counts down on every update, also when the peak has not
        changed, so a steady peak cannot keep the block lit. Nothing happens while the meter is not
        enabled; returns whether the update ran (the meter should repaint). */
    bool feedLevelMeter (LevelMeterState& meter, float peak) noexcept;
} // namespace hv
