#include "ResamplingThread.h"

#include "imaging/ResampleImage.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace hv
{
    ResamplingThread::ResamplingThread (const juce::String& nameOfThread)
        : juce::Thread (nameOfThread)
    {
    }

    ResamplingThread::ResamplingThread (const juce::String& nameOfThread,
                                        const juce::Array<HVImageAssetComponent*>& componentsToRescale)
        : juce::Thread (nameOfThread)
        , components (componentsToRescale)
    {
    }

    ResamplingThread::~ResamplingThread()
    {
        // Never started by the editor; should anyone start it, it must not outlive the object.
        stopThread (10000);
    }

    void ResamplingThread::setComponents (const juce::Array<HVImageAssetComponent*>& componentsToRescale)
    {
        components = componentsToRescale;
    }

    struct ResamplingThread::Job
    {
        int component = 0; // position in the list
        const juce::Image* source = nullptr;
        int width = 0, height = 0;
        juce::Image copy;
        bool done = false;
    };

    void ResamplingThread::run()
    {
        const double start = juce::Time::getMillisecondCounterHiRes();

        // Every listed widget loses its old copies; each valid source image becomes one job.
        std::vector<Job> jobs;
        for (int c = 0; c < components.size(); ++c)
        {
            if (threadShouldExit())
                return;

            auto* component = components.getUnchecked (c);
            if (component == nullptr)
                continue;

            const double scale = component->scale.load();
            component->getResampledImages().clear();

            for (auto* source : component->getSourceImages())
            {
                if (source == nullptr || !source->isValid())
                    continue;

                // Sizes truncated; a side of 0 gives a null copy, which draws nothing.
                Job job;
                job.component = c;
                job.source = source;
                job.width = (int)(source->getWidth() * scale);
                job.height = (int)(source->getHeight() * scale);
                jobs.push_back (std::move (job));
            }
        }

        rescaleAll (jobs);

        // Hand the copies over in list order; after a stop request only each widget's leading run of
        // finished copies.
        bool stopped = false;
        int current = -1;
        bool currentComplete = true;
        for (auto& job : jobs)
        {
            if (job.component != current)
            {
                current = job.component;
                currentComplete = true;
            }
            if (!job.done)
            {
                stopped = true;
                currentComplete = false;
            }
            if (currentComplete)
                components.getUnchecked (job.component)
                    ->getResampledImages()
                    .add (new juce::Image (std::move (job.copy)));
        }

        if (stopped || threadShouldExit())
            return;

        juce::Logger::writeToLog (getThreadName() + " took "
                                  + juce::String (juce::Time::getMillisecondCounterHiRes() - start) + "ms");

        if (onFinished)
            onFinished();
    }

    void ResamplingThread::rescaleAll (std::vector<Job>& jobs)
    {
        if (jobs.empty())
            return;

        // Largest first, so that the background does not start last.
        std::vector<size_t> order (jobs.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort (order.begin(),
                          order.end(),
                          [&] (size_t a, size_t b)
                          {
                              const auto area = [&] (size_t i)
                              { return (juce::int64)jobs[i].source->getWidth() * jobs[i].source->getHeight(); };
                              return area (a) > area (b);
                          });

        std::atomic<size_t> next { 0 };
        const auto work = [&]
        {
            for (;;)
            {
                if (threadShouldExit())
                    return;
                const auto i = next.fetch_add (1);
                if (i >= order.size())
                    return;
                auto& job = jobs[order[i]];
                job.copy = resampleImage (*job.source, job.width, job.height, "lanczos3", 1.0f);
                job.done = true;
            }
        };

        // Helpers live for one pass and are joined before it returns: a pool kept by the editor would
        // be stopped with a short timeout when the editor closes, and on a busy machine a helper
        // that does not wake in time is killed by force.
        const int helperCount = juce::jlimit (0, 3, juce::SystemStats::getNumCpus() - 1);
        const int started = juce::jmax (0, juce::jmin (helperCount, (int)jobs.size() - 1));
        std::vector<std::thread> helpers;
        helpers.reserve ((size_t)started);
        for (int h = 0; h < started; ++h)
        {
            try
            {
                helpers.emplace_back (work);
            }
            catch (const std::system_error&)
            {
                break; // no thread to be had: the calling thread does the rest
            }
        }

        work();
        for (auto& helper : helpers)
            helper.join();
    }
} // namespace hv
