/*
 * Tells the user once that settings are not being saved, until a test reset. The first failure's
 * message is held until a shower is registered and the message loop can take the call; reporting
 * and registering both try to post it, so either may come first. The shower runs later from that
 * loop, and one lock guards the shared state.
 */
#include "SettingsSaveReporter.h"

#include <juce_events/juce_events.h>

namespace hv
{
    namespace
    {
        struct ReporterState
        {
            juce::CriticalSection lock;
            void* owner = nullptr;
            SettingsSaveReporter::ShowMessage show;
            juce::String pending; // the first failure's message, until it is shown
            bool shown = false;
            bool deliveryPosted = false;
        };

        ReporterState& state()
        {
            static ReporterState s;
            return s;
        }

        void deliver()
        {
            auto& s = state();
            SettingsSaveReporter::ShowMessage show;
            juce::String message;

            {
                const juce::ScopedLock sl (s.lock);
                s.deliveryPosted = false;

                // The shower may have gone since the post; the message then stays pending for the
                // next one registered.
                if (s.shown || s.pending.isEmpty() || !s.show)
                    return;

                show = s.show;
                message = s.pending;
                s.pending.clear();
                s.shown = true;
            }

            // Called after the lock is released, so a thread reporting a failure need not wait
            // until the shower returns.
            show (message);
        }

        // Called with the lock held. Without a message loop the message waits for the next chance.
        void postDelivery (ReporterState& s)
        {
            // A refused post leaves the flag false, so a later registration tries again.
            if (!s.deliveryPosted && !s.shown && s.pending.isNotEmpty() && s.show)
                s.deliveryPosted = juce::MessageManager::callAsync (deliver);
        }
    } // namespace

    juce::String SettingsSaveReporter::messageFor (const juce::File& file, const juce::String& reason)
    {
        return "Settings cannot be saved in\n" + file.getParentDirectory().getFullPathName() + "\n("
               + file.getFileName() + ": " + reason + ").\nChanges will be lost when the application closes.";
    }

    void SettingsSaveReporter::report (const juce::File& file, const juce::String& reason)
    {
        auto& s = state();
        const juce::ScopedLock sl (s.lock);

        if (s.shown || s.pending.isNotEmpty())
            return;

        s.pending = messageFor (file, reason);
        postDelivery (s);
    }

    void SettingsSaveReporter::setMessageShower (void* owner, ShowMessage show)
    {
        auto& s = state();
        const juce::ScopedLock sl (s.lock);
        s.owner = owner;
        s.show = std::move (show);
        postDelivery (s);
    }

    void SettingsSaveReporter::removeMessageShower (void* owner)
    {
        auto& s = state();
        const juce::ScopedLock sl (s.lock);

        // If A registers, then B, a late removal by A leaves B's shower in place.
        if (s.owner != owner)
            return;

        s.owner = nullptr;
        s.show = nullptr;
    }

    void SettingsSaveReporter::resetForTests()
    {
        auto& s = state();
        const juce::ScopedLock sl (s.lock);
        // deliveryPosted is kept: a call still queued clears it when it runs.
        s.owner = nullptr;
        s.show = nullptr;
        s.pending.clear();
        s.shown = false;
    }
} // namespace hv
