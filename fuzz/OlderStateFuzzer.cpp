// The older form of the state (parameters straight under the root, no version number): the input
// is the document's text, handed over in a well-formed block so that the fuzzer works on the text.
// A whole block (the suite's damaged older states) is handed over as it is.
#include "FuzzSupport.h"

#include "processor/ToneDialProcessor.h"

namespace
{
    /** The older form of the processor's present state, as the earlier release wrote it. */
    juce::XmlElement olderDocument (ToneDialProcessor& p, int cabinet, const juce::String& irPath)
    {
        juce::XmlElement old ("MYPLUGINSETTINGS");
        old.setAttribute ("uiWidth", 1100);
        old.setAttribute ("monoOn", 0);
        old.setAttribute ("cabIrValue", cabinet);
        old.setAttribute ("ultraQualityOn", 1);
        if (irPath.isNotEmpty())
            old.setAttribute ("customIrPath", irPath);

        if (auto parameters = p.parameters.copyState().createXml())
            for (auto* param : parameters->getChildWithTagNameIterator ("PARAM"))
                old.addChildElement (new juce::XmlElement (*param));
        return old;
    }

    fuzzing::Seeds makeSeeds()
    {
        auto& p = fuzzing::processor();
        const auto wav = fuzzing::scratchFile ("ir/old-room.wav");
        const auto bytes = fuzzing::makeWav (1, 1000, 44100.0, 16);
        wav.replaceWithData (bytes.getData(), bytes.getSize());

        fuzzing::Seeds seeds;
        seeds.push_back ({ "plain", fuzzing::bytesOf (fuzzing::singleLineText (olderDocument (p, 0, {}))) });
        fuzzing::setParameter (p, "Amp-Gain", 4.0f);
        seeds.push_back (
            { "custom-ir", fuzzing::bytesOf (fuzzing::singleLineText (olderDocument (p, 2, wav.getFullPathName()))) });
        seeds.push_back ({ "missing-ir",
                           fuzzing::bytesOf (fuzzing::singleLineText (
                               olderDocument (p, 2, fuzzing::scratchFile ("ir/gone.wav").getFullPathName()))) });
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
    const auto isBlock = size > 8 && juce::ByteOrder::littleEndianInt (data) == fuzzing::xmlBlockMagic;
    const auto block = isBlock ? juce::MemoryBlock (data, size) : fuzzing::wrapXmlText (data, size);
    fuzzing::processor().setStateInformation (block.getData(), (int)block.getSize());
    fuzzing::pumpMessages();
    return 0;
}
