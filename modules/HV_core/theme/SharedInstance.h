#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace hv
{
    /** One process-wide instance of T while anybody holds it.

        getInstance() hands out the live instance if there is one and otherwise builds a new,
        value-initialised T. The holder keeps only a weak reference, so the instance goes with its
        last shared pointer and the next request builds a fresh one. Safe to call from any thread.

        The theme and text tables reach their shared copy through this:

        @code
        static std::shared_ptr<MyTable> getInstance() { return SharedInstance<MyTable>::getInstance(); }
        @endcode
    */
    template <typename T>
    class SharedInstance
    {
    public:
        SharedInstance() = delete;

        static std::shared_ptr<T> getInstance()
        {
            auto& record = getRecord();
            const juce::SpinLock::ScopedLockType lock (record.lock);

            if (auto existing = record.instance.lock())
                return existing;

            // A separate allocation rather than make_shared: the expired weak pointer left behind
            // must not keep the table's memory alive.
            std::shared_ptr<T> created (new T());
            record.instance = created;
            return created;
        }

    private:
        struct Record
        {
            juce::SpinLock lock;
            std::weak_ptr<T> instance;
        };

        static Record& getRecord()
        {
            static Record record;
            return record;
        }
    };
} // namespace hv
