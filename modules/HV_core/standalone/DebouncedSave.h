#pragma once

#include <juce_core/juce_core.h>

namespace hv
{
    /** Decides when a run of changes has settled enough to be stored: once no change has come for
        quietMs, or, while changes keep coming (a knob turned for a minute), longestWaitMs after the
        first one that is not stored yet. A stream of changes thus gives one store, not one a step.

        Plain logic on a millisecond clock the caller passes in (juce::Time::getMillisecondCounter,
        whose wrap it survives), so the owner drives it from a timer and tests from a table. */
    class DebouncedSave
    {
    public:
        DebouncedSave (int quietMs, int longestWaitMs) noexcept;

        /** Something that is stored changed at this time. */
        void noteChange (juce::uint32 nowMs) noexcept;

        /** True while a change waits to be stored. */
        bool isPending() const noexcept { return pending; }

        /** True when the waiting changes should be stored now. */
        bool isDue (juce::uint32 nowMs) const noexcept;

        /** The waiting changes were stored. */
        void stored() noexcept { pending = false; }

    private:
        const juce::uint32 quietMs, longestWaitMs;
        juce::uint32 firstChange = 0, lastChange = 0;
        bool pending = false;
    };
} // namespace hv
