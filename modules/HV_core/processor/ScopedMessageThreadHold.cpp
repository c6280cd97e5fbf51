#include "ScopedMessageThreadHold.h"

#include <atomic>

namespace
{
    // Holds made by the calling thread that are still alive.
    thread_local int holdsOnThisThread = 0;
} // namespace

struct ScopedMessageThreadHold::Parking
{
    juce::WaitableEvent parked;
    juce::WaitableEvent released { true };
    std::atomic<bool> abandoned { false };
};

bool ScopedMessageThreadHold::callerHasMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || holdsOnThisThread > 0 || manager->isThisTheMessageThread()
           || manager->currentThreadHasLockedMessageManager();
}

ScopedMessageThreadHold::ScopedMessageThreadHold (int timeoutMs)
{
    if (callerHasMessageThread())
        return;

    auto candidate = std::make_shared<Parking>();
    const bool posted = juce::MessageManager::callAsync (
        [candidate]
        {
            if (candidate->abandoned.load())
                return;

            candidate->parked.signal();
            candidate->released.wait (-1);
        });

    bool parked = posted && candidate->parked.wait (timeoutMs);

    if (!parked)
    {
        candidate->abandoned.store (true);
        // The message may have got past its check just before it was abandoned.
        parked = candidate->parked.wait (0);
    }

    if (!parked)
    {
        candidate->released.signal();
        juce::Logger::writeToLog ("The message thread did not answer within " + juce::String (timeoutMs)
                                  + " ms; going on without holding it");
        return;
    }

    parking = std::move (candidate);
    ++holdsOnThisThread;
}

ScopedMessageThreadHold::~ScopedMessageThreadHold()
{
    if (parking == nullptr)
        return;

    --holdsOnThisThread;
    parking->released.signal();
}
