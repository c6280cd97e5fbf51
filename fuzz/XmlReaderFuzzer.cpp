// The guard in front of the framework's XML parser, on its own: text, and the binary block a
// state arrives in.
#include "FuzzSupport.h"

#include "processor/ExternalXmlReader.h"
#include "processor/ToneDialProcessor.h"
#include "settings/SettingsManager.h"

namespace
{
    fuzzing::Seeds makeSeeds()
    {
        fuzzing::Seeds seeds;

        const auto state = fuzzing::hostState (fuzzing::processor());
        if (auto document = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int)state.getSize()))
            seeds.push_back ({ "state", fuzzing::bytesOf (fuzzing::singleLineText (*document)) });

        auto* settings = hv::SettingsManager::getInstance();
        settings->setString ("rec-folder-dir", fuzzing::scratchFile ("Documents/Riffs").getFullPathName());
        juce::MemoryBlock bytes;
        settings->getSettingsFile().loadFileAsData (bytes);
        seeds.push_back ({ "settings", bytes });
        return seeds;
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    fuzzing::initialise (*argc, *argv, makeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // As a file's text is read: the bytes as UTF-8, up to the first zero.
    hv::ExternalXmlReader::parse (juce::String::fromUTF8 ((const char*)data, (int)size), "The fuzzed text");

    const auto block = fuzzing::wrapXmlText (data, size);
    hv::ExternalXmlReader::parseBinary (block.getData(), (int)block.getSize(), "The fuzzed block");
    return 0;
}
