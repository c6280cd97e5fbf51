// Real states the bundle saves, damaged byte by byte (bits flipped, cut short, runs of random bytes),
// restored through JUCE's VST3 hosting as a DAW restores a damaged project. Each must be refused or
// loaded: no crash, no read past the end of anything, and the sound goes on. Under the address and
// undefined-behaviour sanitizers (scripts/sanitizer-tests.sh -R Vst3CorruptStates) a read one byte
// too far fails the run.
//   TONEDIAL_CORRUPT_STATES=1000 scripts/sanitizer-tests.sh -R Vst3CorruptStates
// sets how many states are tried (a few dozen otherwise); TONEDIAL_CORRUPT_SEED picks another set.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
    int fromEnvironment (const char* name, int fallback)
    {
        const auto* value = std::getenv (name);
        return value != nullptr && *value != 0 ? juce::String (value).getIntValue() : fallback;
    }

    /** The component's own bytes inside the host's wrapper, or nothing. */
    juce::MemoryBlock componentBytes (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock bytes;
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
                bytes.fromBase64Encoding (component->getAllSubText());
        return bytes;
    }

    juce::MemoryBlock wrappedForTheHost (const juce::MemoryBlock& component)
    {
        juce::XmlElement wrapper ("VST3PluginState");
        wrapper.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (wrapper, state);
        return state;
    }

    enum class Damage
    {
        bitFlips,
        truncation,
        randomRun
    };

    /** One kind of damage, at places the generator picks. */
    juce::MemoryBlock damaged (const juce::MemoryBlock& original, Damage damage, juce::Random& random)
    {
        auto bytes = original;
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        const auto size = (int)bytes.getSize();

        switch (damage)
        {
            case Damage::bitFlips:
                for (int i = 1 + random.nextInt (8); --i >= 0;)
                    data[random.nextInt (size)] ^= (juce::uint8) (1 << random.nextInt (8));
                break;
            case Damage::truncation:
                bytes.setSize ((size_t)random.nextInt (size));
                break;
            case Damage::randomRun:
            {
                const auto length = 1 + random.nextInt (juce::jmin (64, size));
                const auto start = random.nextInt (size - length + 1);
                for (int i = 0; i < length; ++i)
                    data[start + i] = (juce::uint8)random.nextInt (256);
                break;
            }
        }

        return bytes;
    }

    bool rendersFiniteSound (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> buffer (
            juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 4; ++block)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.1f, buffer.getNumSamples());
            plugin.processBlock (buffer, midi);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (!std::isfinite (buffer.getSample (ch, i)))
                        return false;
        }
        return true;
    }
} // namespace

TEST (Vst3CorruptStates, DamagedRealStatesAreRefusedOrLoadedAndTheSoundGoesOn)
{
    const auto count = fromEnvironment ("TONEDIAL_CORRUPT_STATES", 60);
    const auto seed = fromEnvironment ("TONEDIAL_CORRUPT_SEED", 20261217);

    // The states: what the bundle saves at its defaults and at settings drawn at random.
    std::vector<juce::MemoryBlock> components;
    {
        juce::Random settingsRandom (seed);
        for (int i = 0; i < 4; ++i)
        {
            auto source = host::loadProduct (48000.0, 256);
            ASSERT_NE (source, nullptr);
            if (i > 0)
                for (auto* parameter : source->getParameters())
                    parameter->setValueNotifyingHost (settingsRandom.nextFloat());

            juce::MemoryBlock state;
            source->getStateInformation (state);
            auto component = componentBytes (state);
            ASSERT_GT (component.getSize(), 100u);
            components.push_back (std::move (component));
        }
    }

    auto plugin = host::loadProduct (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    juce::Random random (seed);
    for (int i = 0; i < count; ++i)
    {
        const auto& original = components[(size_t)i % components.size()];
        const auto damage = (Damage)(i % 3);
        auto state = wrappedForTheHost (damaged (original, damage, random));

        // Now and then the host's own wrapper is what is damaged.
        if (i % 10 == 9)
            state = damaged (wrappedForTheHost (original), damage, random);

        SCOPED_TRACE ("state " + juce::String (i) + " of seed " + juce::String (seed));
        plugin->setStateInformation (state.getData(), (int)state.getSize());

        if (i % 20 == 0)
            ASSERT_TRUE (rendersFiniteSound (*plugin));
    }

    EXPECT_TRUE (rendersFiniteSound (*plugin));

    // A whole state still loads afterwards: its parameters and the project's own settings. (A module's
    // own state carries values it derives from the parameters on the message thread: not compared.)
    const auto good = wrappedForTheHost (components.back());
    plugin->setStateInformation (good.getData(), (int)good.getSize());
    juce::MemoryBlock after;
    plugin->getStateInformation (after);
    const auto restored = componentBytes (after);
    const auto expected =
        juce::AudioProcessor::getXmlFromBinary (components.back().getData(), (int)components.back().getSize());
    const auto actual = juce::AudioProcessor::getXmlFromBinary (restored.getData(), (int)restored.getSize());
    ASSERT_NE (expected, nullptr);
    ASSERT_NE (actual, nullptr);
    ASSERT_NE (expected->getChildByName ("PARAMETERS"), nullptr);
    ASSERT_NE (actual->getChildByName ("PARAMETERS"), nullptr);
    EXPECT_TRUE (actual->getChildByName ("PARAMETERS")->isEquivalentTo (expected->getChildByName ("PARAMETERS"), false))
        << expected->getChildByName ("PARAMETERS")->toString() << "\n"
        << actual->getChildByName ("PARAMETERS")->toString();

    for (int i = 0; i < expected->getNumAttributes(); ++i)
        EXPECT_EQ (actual->getStringAttribute (expected->getAttributeName (i)), expected->getAttributeValue (i))
            << expected->getAttributeName (i);

    plugin->releaseResources();
}
