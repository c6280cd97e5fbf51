#pragma once

#include "kit/HVImageAssetComponent.h"

#include <functional>
#include <memory>
#include <vector>

namespace hv
{
    /** The rescaling pass: gives every listed bitmap widget copies of its source images at its
        current scale, made with resampleImage.

        Built as a framework thread, but the editor calls run() directly on the message thread while
        it lays itself out, so the copies exist before the next paint. The images of a pass are
        shared out among the calling thread and a few helper threads, largest first, and the copies
        are handed to the widgets in order once all are made. A stop request
        (signalThreadShouldExit) ends a pass between two images, without the log line or onFinished.
        Readiness is the owner's business: it clears resampledImagesReady before the pass and sets it
        after.
    */
    class ResamplingThread : public juce::Thread
    {
    public:
        explicit ResamplingThread (const juce::String& nameOfThread);
        ResamplingThread (const juce::String& nameOfThread,
                          const juce::Array<HVImageAssetComponent*>& componentsToRescale);
        ~ResamplingThread() override;

        /** Replaces the list (not owned; null entries are skipped). */
        void setComponents (const juce::Array<HVImageAssetComponent*>& componentsToRescale);

        /** One pass over the list. */
        void run() override;

        /** Called after a complete pass. */
        std::function<void()> onFinished = [] {};

        juce::Array<HVImageAssetComponent*> components;

    private:
        struct Job;
        void rescaleAll (std::vector<Job>& jobs);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResamplingThread)
    };
} // namespace hv
