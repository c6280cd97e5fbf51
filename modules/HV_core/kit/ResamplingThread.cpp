#include "ResamplingThread.h"

#include "imaging/ResampleImage.h"

namespace hv
{
    ResamplingThread::ResamplingThread (const juce::String& threadName)
        : juce::Thread (threadName)
    {
    }

    ResamplingThread::ResamplingThread (const juce::String& threadName,
                                        const juce::Array<HVImageAssetComponent*>& componentsToRescale)
        : juce::Thread (threadName)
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

    void ResamplingThread::run()
    {
        const double start = juce::Time::getMillisecondCounterHiRes();

        for (auto* component : components)
        {
            if (threadShouldExit())
                return;

            if (component == nullptr)
                continue;

            const double scale = component->scale.load();
            auto& copies = component->getResampledImages();
            copies.clear();

            for (auto* source : component->getSourceImages())
            {
                if (threadShouldExit())
                    return;

                if (source == nullptr || !source->isValid())
                    continue;

                const int width = (int)(source->getWidth() * scale);
                const int height = (int)(source->getHeight() * scale);

                // A side truncated to 0 gives a null copy, which draws nothing.
                copies.add (new juce::Image (resampleImage (*source, width, height, "lanczos3", 1.0f)));
            }
        }

        juce::Logger::writeToLog (getThreadName() + " took "
                                  + juce::String (juce::Time::getMillisecondCounterHiRes() - start) + "ms");

        if (onFinished)
            onFinished();
    }
} // namespace hv
