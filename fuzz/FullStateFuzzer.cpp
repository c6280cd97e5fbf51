// A full state of the preset engine (both snapshots, their names, the current preset), as an undo
// step or a product's own state hands it back.
#include "FuzzPresetManager.h"

namespace
{
    juce::MemoryBlock saved()
    {
        juce::MemoryBlock block;
        fuzzing::presetEngine().getStateInformation (block, true);
        return block;
    }

    fuzzing::Seeds makeSeeds()
    {
        auto& engine = fuzzing::presetEngine();
        fuzzing::Seeds seeds;
        seeds.push_back ({ "defaults", saved() });

        // A and B apart, an edited preset, a response in a slot.
        fuzzing::setParameter (fuzzing::processor(), "Amp-Gain", 2.0f);
        engine.switchToSnapshot (true);
        fuzzing::setParameter (fuzzing::processor(), "Amp-Gain", 9.0f);
        fuzzing::setParameter (fuzzing::processor(), "pan", -20.0f);
        engine.markPresetModified();
        engine.loadResponse();
        seeds.push_back ({ "snapshots", saved() });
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
    auto& engine = fuzzing::presetEngine();
    juce::String name;
    engine.setStateInformation (data, (int)size, true, name);
    // The undo path reads the same bytes for the parameters alone.
    engine.restoreParameterState (data, (int)size);
    fuzzing::pumpMessages();
    return 0;
}
