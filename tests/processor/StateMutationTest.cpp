// Saved states are outside input. Thousands of damaged versions of real states are restored one after
// another into one processor; after each, a block must come out finite. Run it under the address and
// undefined-behaviour sanitizers with scripts/sanitizer-tests.sh.
#include "ProcessorTestHelpers.h"
#include "support/TestHelpers.h"

using namespace testing_support;

namespace
{
    juce::MemoryBlock saveState (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    std::vector<juce::MemoryBlock> realStates()
    {
        std::vector<juce::MemoryBlock> states;

        ToneDialProcessor plain;
        states.push_back (saveState (plain));

        ToneDialProcessor busy;
        setParameter (busy, "Amp-Gain", 9.1f);
        setParameter (busy, "pan", -40.0f);
        busy.guiState.setProperty (hv::ids::monoInputMode, false, nullptr);
        const auto ir = scratchFile ("mutation-ir.wav");
        if (busy.setCustomIRPath (writeWavFile (ir, 1, 800, 48000.0).getFullPathName()))
            states.push_back (saveState (busy));

        juce::XmlElement old ("OLDSTATE");
        old.setAttribute ("uiWidth", 1200);
        old.setAttribute ("cabIrValue", 2);
        old.setAttribute ("customIrPath", ir.getFullPathName());
        auto* param = old.createNewChildElement ("PARAM");
        param->setAttribute ("id", "Amp-Gain");
        param->setAttribute ("value", 5.0);
        juce::MemoryBlock oldBlock;
        juce::AudioProcessor::copyXmlToBinary (old, oldBlock);
        states.push_back (oldBlock);
        return states;
    }

    const char* const oddValues[] = { "1e308", "-1e308", "nan", "inf", "-inf", "-2147483649", "99999999999999", "",
                                      "0",     "-1",     "0.",  "3.",  "abc",  "4.AAAA",      "1e-320",         "2" };

    /** Changes one attribute somewhere in the document to an odd value, drops or copies an element. */
    juce::MemoryBlock mutateDocument (const juce::MemoryBlock& block, juce::Random& random)
    {
        auto document = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
        if (document == nullptr)
            return block;

        juce::Array<juce::XmlElement*> elements { document.get() };
        for (int i = 0; i < elements.size(); ++i)
            for (auto* child : elements[i]->getChildIterator())
                elements.add (child);

        for (int edits = 1 + random.nextInt (4); --edits >= 0;)
        {
            auto* element = elements[random.nextInt (elements.size())];
            switch (random.nextInt (4))
            {
                case 0:
                case 1:
                    if (element->getNumAttributes() > 0)
                        element->setAttribute (element->getAttributeName (random.nextInt (element->getNumAttributes())),
                                               oddValues[random.nextInt ((int)std::size (oddValues))]);
                    break;
                case 2:
                    if (auto* child =
                            element->getChildElement (random.nextInt (juce::jmax (1, element->getNumChildElements()))))
                        element->removeChildElement (child, true), elements.clear(), elements.add (document.get());
                    break;
                default:
                    if (auto* child =
                            element->getChildElement (random.nextInt (juce::jmax (1, element->getNumChildElements()))))
                        element->addChildElement (new juce::XmlElement (*child));
                    break;
            }

            if (elements.isEmpty())
                break;
        }

        juce::MemoryBlock mutated;
        juce::AudioProcessor::copyXmlToBinary (*document, mutated);
        return mutated;
    }

    /** Flips bits or cuts the block short, the way a damaged file would. */
    juce::MemoryBlock damageBytes (const juce::MemoryBlock& block, juce::Random& random)
    {
        juce::MemoryBlock damaged (block);
        if (random.nextBool())
        {
            for (int flips = 1 + random.nextInt (20); --flips >= 0;)
            {
                const auto bit = random.nextInt ((int)damaged.getSize() * 8);
                damaged[(size_t)(bit / 8)] = (char)(damaged[(size_t)(bit / 8)] ^ (1 << (bit % 8)));
            }
        }
        else
        {
            damaged.setSize ((size_t)random.nextInt ((int)damaged.getSize()));
        }
        return damaged;
    }
} // namespace

TEST (StateMutation, DamagedStatesNeverBreakTheProcessor)
{
    const auto states = realStates();
    ASSERT_GE (states.size(), 3u);

    ToneDialProcessor processor;
    processor.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> audio (2, 128);
    juce::MidiBuffer midi;
    juce::Random random (20261216);

    for (int round = 0; round < 3000; ++round)
    {
        const auto& original = states[(size_t)random.nextInt ((int)states.size())];
        const auto block = random.nextInt (3) == 0 ? damageBytes (original, random) : mutateDocument (original, random);

        processor.setStateInformation (block.getData(), (int)block.getSize());
        ASSERT_FALSE (processor.isSuspended()) << "round " << round;

        fillSine (audio, 48000.0, 110.0, 0.4f);
        processor.processBlock (audio, midi);
        ASSERT_TRUE (isFinite (audio)) << "round " << round;
        ASSERT_GE (processor.uiWidth, 500);
        ASSERT_LE (processor.uiWidth, 5000);
        ASSERT_GE (processor.cabIrValue.load(), 0);
        ASSERT_LE (processor.cabIrValue.load(), 3);
    }

    // Whatever happened, a real state still restores afterwards.
    processor.setStateInformation (states[0].getData(), (int)states[0].getSize());
    EXPECT_EQ (processor.uiWidth, 900);
}
