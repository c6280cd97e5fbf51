// When a run of changes is stored: after a quiet spell, or at the latest a while after the first of
// a run that does not stop, and never while nothing changed.
#include "standalone/DebouncedSave.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Milliseconds: the quiet spell that must follow the last change, and the longest wait counted
    // from the first.
    constexpr int quiet = 2000, longest = 10000;

    // One event on a made-up clock, so the test never has to sleep. A check that leaves out due
    // expects false.
    struct Step
    {
        enum What
        {
            change,
            check,
            store
        };
        What what;
        juce::uint32 at;
        bool due = false; // for check
    };

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };

    // Both ends are included: 0 to 9500 in steps of 500 gives 20 changes.
    std::vector<Step> changesEvery (juce::uint32 from, juce::uint32 to, juce::uint32 step)
    {
        std::vector<Step> steps;
        for (auto t = from; t <= to; t += step)
            steps.push_back ({ Step::change, t });
        return steps;
    }

    std::vector<Step> operator+ (std::vector<Step> a, const std::vector<Step>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    TEST (DebouncedSave, StoresOnceTheChangesSettleOrAtTheLatestAfterTheLongestWait)
    {
        // Half a second before the 32-bit clock wraps. Adding 2000 lands on 1499, a smaller number
        // than the start, so a plain comparison of times would go wrong where an unsigned
        // difference still gives 2000.
        constexpr auto nearWrap = 0xffffffffu - 500u;

        // In the run that does not stop, the last change at 9500 would put the quiet spell's end
        // at 11500; being due at 10000 therefore comes from the longest wait. In the new run after
        // a store, not being due at 16999 shows that the old first change at 0 was forgotten.
        const std::vector<Case> cases {
            { "nothing changed", { { Step::check, 0 }, { Step::check, 60000 } } },
            { "one change",
              { { Step::change, 100 },
                { Step::check, 2099 },
                { Step::check, 2100, true },
                { Step::check, 9000, true } } },
            { "a later change puts it off",
              { { Step::change, 0 },
                { Step::change, 1500 },
                { Step::check, 2000 },
                { Step::check, 3499 },
                { Step::check, 3500, true } } },
            // A knob turned without pause: stored on the way, not only when the hand stops.
            { "a run that does not stop",
              changesEvery (0, 9500, 500) + std::vector<Step> { { Step::check, 9999 }, { Step::check, 10000, true } } },
            { "stored, then nothing",
              { { Step::change, 0 }, { Step::check, 2000, true }, { Step::store, 2000 }, { Step::check, 30000 } } },
            { "a new run after a store waits afresh",
              { { Step::change, 0 },
                { Step::store, 2000 },
                { Step::change, 15000 },
                { Step::check, 16999 },
                { Step::check, 17000, true } } },
            { "across the clock's wrap",
              { { Step::change, nearWrap },
                { Step::check, nearWrap + 1999u },
                { Step::check, nearWrap + 2000u, true } } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            hv::DebouncedSave save (quiet, longest);

            for (const auto& step : c.steps)
            {
                switch (step.what)
                {
                    case Step::change:
                        save.noteChange (step.at);
                        EXPECT_TRUE (save.isPending());
                        break;
                    case Step::check:
                        // Asking does not use up the answer: one change at 100 is due at 2100 and
                        // still due at 9000.
                        EXPECT_EQ (save.isDue (step.at), step.due) << "at " << step.at;
                        break;
                    case Step::store:
                        // Only this call ends the run, so the caller has to report the store.
                        save.stored();
                        EXPECT_FALSE (save.isPending());
                        break;
                }
            }
        }
    }
} // namespace
