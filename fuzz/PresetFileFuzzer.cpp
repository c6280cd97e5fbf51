// A preset file as the preset list loads it: the file's bytes, under the file's name.
#include "FuzzPresetManager.h"

namespace
{
    juce::MemoryBlock saved (bool fullState)
    {
        juce::MemoryBlock block;
        fuzzing::presetEngine().getStateInformation (block, fullState);
        return block;
    }

    fuzzing::Seeds makeSeeds()
    {
        auto& engine = fuzzing::presetEngine();
        fuzzing::Seeds seeds;
        seeds.push_back ({ "defaults", saved (false) });

        fuzzing::setParameter (fuzzing::processor(), "Amp-Gain", 7.5f);
        fuzzing::setParameter (fuzzing::processor(), "Delay-Note", 3.0f);
        engine.loadResponse();
        seeds.push_back ({ "with-ir", saved (false) });
        return seeds;
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    fuzzing::initialise (*argc, *argv, makeSeeds);
    fuzzing::presetEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::String name ("Fuzzed preset");
    fuzzing::presetEngine().setStateInformation (data, (int)size, false, name);
    fuzzing::pumpMessages();
    return 0;
}
