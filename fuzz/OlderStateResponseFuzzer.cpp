// The custom response an older state names by its path ("customIrPath"): the input is the file,
// which the state's conversion opens by its name in any format the framework reads (WAV, AIFF, FLAC,
// Ogg Vorbis) and embeds in the converted state.
#include "FuzzSupport.h"
#include "processor/ToneDialProcessor.h"

#include <map>

namespace
{
    const juce::String stem ("ir/older-room");

    /** An older state (no version number) that plays the custom response at that path. */
    juce::MemoryBlock olderStateNaming (const juce::File& response)
    {
        juce::XmlElement old ("MYPLUGINSETTINGS");
        old.setAttribute ("uiWidth", 1100);
        old.setAttribute ("monoOn", 1);
        old.setAttribute ("cabIrValue", 2);
        old.setAttribute ("ultraQualityOn", 1);
        old.setAttribute ("customIrPath", response.getFullPathName());
        const auto text = fuzzing::singleLineText (old);
        return fuzzing::wrapXmlText (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    /** The state for the file the input is written to, one per extension. */
    const juce::MemoryBlock& stateFor (const juce::File& response)
    {
        static std::map<juce::String, juce::MemoryBlock> states;
        auto& state = states[response.getFullPathName()];
        if (state.isEmpty())
            state = olderStateNaming (response);
        return state;
    }

    fuzzing::Seeds makeSeeds()
    {
        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;
        juce::FlacAudioFormat flac;
        juce::OggVorbisAudioFormat ogg;
        // Responses as a user keeps them: short, at common rates, mono or stereo.
        auto seeds = fuzzing::hostileAudioSeeds();
        seeds.push_back ({ "room.wav", fuzzing::makeAudio (wav, 1, 1000, 44100.0, 16) });
        seeds.push_back ({ "room.aiff", fuzzing::makeAudio (aiff, 2, 1000, 48000.0, 24) });
        seeds.push_back ({ "room.flac", fuzzing::makeAudio (flac, 1, 1000, 48000.0, 24) });
        seeds.push_back ({ "room.ogg", fuzzing::makeAudio (ogg, 1, 1000, 44100.0, 16) });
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
    const auto response = fuzzing::writeAudioFile (stem, data, size);
    const auto& state = stateFor (response);
    auto& processor = fuzzing::processor();
    processor.setStateInformation (state.getData(), (int)state.getSize());
    processor.resetIrErrorFlags();
    fuzzing::pumpMessages();
    return 0;
}
