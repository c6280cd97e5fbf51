#pragma once

#include "modules/base/HalvaneProcessorModuleBase.h"

namespace module_testing
{
    /** A module whose processing doubles the signal; it counts its process and reset calls and
        records the tree properties that changed. Stereo in and out, as the graph sets up its nodes. */
    class DoublingModule final : public HalvaneProcessorModuleBase
    {
    public:
        using juce::AudioProcessor::processBlock;

        explicit DoublingModule (int modeToUse)
            : HalvaneProcessorModuleBase ("Doubling", 0)
            , mode (modeToUse)
        {
            setPlayConfigDetails (2, 2, 44100.0, 512);
        }

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            processWithBypass (mode,
                               buffer,
                               [this] (juce::AudioBuffer<float>& b)
                               {
                                   ++numProcessCalls;
                                   b.applyGain (2.0f);
                               });
        }

        void reset() override { ++numResets; }

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            changedProperties.add (property.toString());
        }

        bool isRamping() { return bypassMixer.isSmoothing(); }

        int mode;
        int numProcessCalls = 0;
        int numResets = 0;
        juce::StringArray changedProperties;
    };
} // namespace module_testing
