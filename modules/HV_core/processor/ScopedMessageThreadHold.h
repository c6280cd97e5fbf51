#pragma once

#include <juce_events/juce_events.h>

#include <memory>

/** Keeps the message thread still while a host call that arrived on another thread works on what
    the message thread also touches: the module graph, the modules' trees, GuiState.

    Inside a plug-in the framework may run a message thread of its own while the host makes its
    set-up calls (preparation, state) from a thread of its own, so timers and asynchronous calls
    would run alongside them. The hold posts a message that parks the message thread until the hold
    ends, as juce::MessageManagerLock does, but gives up after a time-out with a diagnostic line
    instead of waiting for ever: a message thread that runs no loop (a test, a host that has not
    started its loop) or that waits for something the caller holds cannot answer, and then nothing
    runs on it to collide with anyway.

    Nothing is posted on the message thread itself, without a message manager, or when the calling
    thread holds the message thread already (an outer hold or a juce::MessageManagerLock).
*/
class ScopedMessageThreadHold
{
public:
    static constexpr int defaultTimeoutMs = 5000;

    explicit ScopedMessageThreadHold (int timeoutMs = defaultTimeoutMs);
    ~ScopedMessageThreadHold();

    /** True when this object parked the message thread. */
    bool isHolding() const noexcept { return parking != nullptr; }

    /** True when the calling thread is the message thread or holds it. */
    static bool callerHasMessageThread();

private:
    struct Parking;
    std::shared_ptr<Parking> parking;

    JUCE_DECLARE_NON_COPYABLE (ScopedMessageThreadHold)
};
