// The state a host hands back, or a state file the application loads: the block
// setStateInformation receives, header and all.
#include "FuzzSupport.h"

#include "identifiers/Identifiers.h"
#include "processor/ToneDialProcessor.h"

namespace
{
    fuzzing::Seeds makeSeeds()
    {
        auto& p = fuzzing::processor();
        fuzzing::Seeds seeds;
        seeds.push_back ({ "defaults", fuzzing::hostState (p) });

        // Every kind of state away from its default, with a short custom response embedded.
        fuzzing::setParameter (p, "Amp-Gain", 3.3f);
        fuzzing::setParameter (p, "Delay-Note", 7.0f);
        fuzzing::setParameter (p, "pan", 37.0f);
        fuzzing::setParameter (p, "Input-Volume", -4.5f);
        fuzzing::setParameter (p, "Gate-Enable", 0.0f);
        p.uiWidth = 1234;
        p.guiState.setProperty (hv::ids::monoInputMode, false, nullptr);
        p.updateChannelConfig();
        const auto wav = fuzzing::scratchFile ("ir/room.wav");
        const auto bytes = fuzzing::makeWav (2, 300, 48000.0, 24);
        wav.replaceWithData (bytes.getData(), bytes.getSize());
        if (!p.setCustomIRPath (wav.getFullPathName()))
            std::fprintf (stderr, "the seed's response was refused\n");
        p.dspQualityParam->setValueNotifyingHost (0.0f);
        seeds.push_back ({ "custom-ir", fuzzing::hostState (p) });

        p.setCabIrValue (1);
        seeds.push_back ({ "cabinet-1", fuzzing::hostState (p) });
        return seeds;
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    fuzzing::initialise (*argc, *argv, makeSeeds);
    fuzzing::processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The application's "Load a saved state" asks first whether the file is one; a host does not.
    auto& processor = fuzzing::processor();
    processor.isSavedState (data, (int)size);
    processor.setStateInformation (data, (int)size);
    fuzzing::pumpMessages();
    return 0;
}
