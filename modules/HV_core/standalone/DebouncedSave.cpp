/*
 * Remembers when the first and the latest unstored change came and measures both against the
 * caller's clock; negative limits count as zero.
 */
#include "DebouncedSave.h"

namespace hv
{
    DebouncedSave::DebouncedSave (int quiet, int longestWait) noexcept
        : quietMs ((juce::uint32)juce::jmax (0, quiet))
        , longestWaitMs ((juce::uint32)juce::jmax (0, longestWait))
    {
    }

    void DebouncedSave::noteChange (juce::uint32 nowMs) noexcept
    {
        // Later changes leave this alone, so a steady stream cannot push the longest wait back.
        if (!pending)
            firstChange = nowMs;

        lastChange = nowMs;
        pending = true;
    }

    bool DebouncedSave::isDue (juce::uint32 nowMs) const noexcept
    {
        if (!pending)
            return false;

        // Unsigned differences stay right across the counter's wrap.
        return nowMs - lastChange >= quietMs || nowMs - firstChange >= longestWaitMs;
    }
} // namespace hv
