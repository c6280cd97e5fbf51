#pragma once

// The plug-in frame a Linux host gives a view, with the run loop it lends its plug-ins.
#include <juce_graphics/juce_graphics.h>
#include <pluginterfaces/gui/iplugview.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <poll.h>

namespace host::raw
{
    using namespace Steinberg;

    /** The host's plug-in frame: the plug-in's X connection and timers are served on the test's
        thread. It notes the last size the view asked for; what the host then does is onResizeView's
        (by default nothing: the window stays as the window manager made it). */
    class HostFrame : public IPlugFrame, public Linux::IRunLoop
    {
    public:
        tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
        {
            if (newSize == nullptr)
                return kInvalidArgument;
            requested = { newSize->getWidth(), newSize->getHeight() };
            return onResizeView ? onResizeView (view, *newSize) : kResultFalse;
        }

        tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
        {
            handlers.push_back ({ handler, fd });
            return kResultTrue;
        }

        tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
        {
            handlers.erase (
                std::remove_if (handlers.begin(), handlers.end(), [&] (auto& h) { return h.handler == handler; }),
                handlers.end());
            return kResultTrue;
        }

        tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
        {
            timers.push_back ({ handler, (juce::uint32)milliseconds, juce::Time::getMillisecondCounter() });
            return kResultTrue;
        }

        tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
        {
            timers.erase (std::remove_if (timers.begin(), timers.end(), [&] (auto& t) { return t.handler == handler; }),
                          timers.end());
            return kResultTrue;
        }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (iid, FUnknown_iid) || FUnknownPrivate::iidEqual (iid, IPlugFrame_iid))
            {
                *obj = static_cast<IPlugFrame*> (this);
                return kResultOk;
            }
            if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
            {
                *obj = static_cast<Linux::IRunLoop*> (this);
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }

        // Lives on the test's stack, longer than the view.
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        /** Serves the plug-in's file descriptors and timers and the test's own messages for a while. */
        void pump (int milliseconds)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
            while (juce::Time::getMillisecondCounter() < end)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

                std::vector<pollfd> fds;
                for (const auto& h : handlers)
                    fds.push_back ({ h.fd, POLLIN, 0 });
                if (::poll (fds.data(), (nfds_t)fds.size(), 5) > 0)
                    for (const auto& p : fds)
                        if ((p.revents & POLLIN) != 0)
                            for (const auto& h : std::vector<Handler> (handlers))
                                if (h.fd == p.fd)
                                    h.handler->onFDIsSet (h.fd);

                const auto now = juce::Time::getMillisecondCounter();
                for (auto& t : std::vector<Timer> (timers))
                    if (now - t.last >= t.interval)
                    {
                        for (auto& kept : timers)
                            if (kept.handler == t.handler)
                                kept.last = now;
                        t.handler->onTimer();
                    }
            }
        }

        /** Pumps until the condition holds; false when the time ran out first. */
        bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
            while (!condition())
            {
                if (juce::Time::getMillisecondCounter() > end)
                    return false;
                pump (20);
            }
            return true;
        }

        juce::Point<int> requested;
        std::function<tresult (IPlugView*, ViewRect)> onResizeView;

    private:
        struct Handler
        {
            Linux::IEventHandler* handler;
            Linux::FileDescriptor fd;
        };
        struct Timer
        {
            Linux::ITimerHandler* handler;
            juce::uint32 interval, last;
        };
        std::vector<Handler> handlers;
        std::vector<Timer> timers;
    };
} // namespace host::raw
