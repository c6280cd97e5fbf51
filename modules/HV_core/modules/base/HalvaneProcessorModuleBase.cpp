#include "HalvaneProcessorModuleBase.h"

#include "processor/ExternalXmlReader.h"
#include "processor/OutsideText.h"

#include <utility>

namespace
{
    bool isOn (const juce::AudioProcessorParameter& parameter)
    {
        return parameter.getValue() >= 0.5f;
    }
} // namespace

HalvaneProcessorModuleBase::HalvaneProcessorModuleBase (const juce::String& name, int maximumWetLatencyInSamples)
    : bypassParameter (std::make_shared<juce::AudioParameterBool> (juce::ParameterID { "bypass", 0 }, "Bypass", false))
    , moduleName (name)
    , moduleState (juce::Identifier (name))
    // The mixer follows no parameter: the audio thread tells it the switch it takes.
    , bypassMixer (maximumWetLatencyInSamples, nullptr)
{
    moduleState.addListener (this);
}

HalvaneProcessorModuleBase::~HalvaneProcessorModuleBase()
{
    moduleState.removeListener (this);
}

//==============================================================================
const juce::String HalvaneProcessorModuleBase::getName() const
{
    return moduleName;
}

int HalvaneProcessorModuleBase::getMaximumChannelCount() const
{
    return juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
}

void HalvaneProcessorModuleBase::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto numChannels = getMaximumChannelCount();
    const auto maximumBlockSize = juce::jmax (0, samplesPerBlock);

    // Set before preparation, the switch acts at once: preparing snaps the ramp to it.
    bypassTaken = isOn (*bypassParameter);
    bypassMixer.switchTo (bypassTaken);
    bypassMixer.prepare ({ sampleRate, (juce::uint32)maximumBlockSize, (juce::uint32)numChannels });
    firstBlockPending = true;
}

juce::AudioProcessorParameter* HalvaneProcessorModuleBase::getBypassParameter() const
{
    return bypassParameter.get();
}

void HalvaneProcessorModuleBase::numChannelsChanged()
{
    // Layouts change while the processor holds its callback lock: the line is queued and the
    // message thread writes it.
    const auto line = "numChannelsChanged called at " + juce::Time::getCurrentTime().toISO8601 (true);
    hv::AudioThreadLog::getInstance().post (line.toRawUTF8());
    bypassMixer.resizeDryFifo (getMaximumChannelCount());
}

//==============================================================================
void HalvaneProcessorModuleBase::getStateInformation (juce::MemoryBlock& destData)
{
    const auto xml = moduleState.createCopy().createXml();
    const auto text = xml != nullptr ? xml->toString() : juce::String();
    destData.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::ValueTree HalvaneProcessorModuleBase::readSavedTree (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return {};

    const juce::String source ("A module's saved state");
    const auto text = hv::OutsideText::decode (data, (size_t)sizeInBytes, source);
    const auto xml = text.has_value() ? hv::ExternalXmlReader::parse (*text, source) : nullptr;
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

void HalvaneProcessorModuleBase::setStateInformation (const void* data, int sizeInBytes)
{
    auto restored = defaultState.isValid() ? defaultState.createCopy() : juce::ValueTree (moduleState.getType());
    const auto saved = readSavedTree (data, sizeInBytes);

    if (saved.isValid())
    {
        for (int i = 0; i < saved.getNumProperties(); ++i)
        {
            const auto name = saved.getPropertyName (i);
            restored.setProperty (name, saved[name], nullptr);
        }

        if (saved.getNumChildren() > 0)
        {
            restored.removeAllChildren (nullptr);
            for (const auto& child : saved)
                restored.appendChild (child.createCopy(), nullptr);
        }
    }
    else if (data != nullptr && sizeInBytes > 0)
    {
        juce::Logger::writeToLog ("The saved state of " + moduleName + " is not a document: its defaults are used");
    }

    moduleState.copyPropertiesAndChildrenFrom (restored, nullptr);
}

void HalvaneProcessorModuleBase::setDefaultStateInformation (const void* data, int sizeInBytes)
{
    const auto defaults = readSavedTree (data, sizeInBytes);
    if (defaults.isValid())
        defaultState = defaults;
    else
        juce::Logger::writeToLog ("The defaults of " + moduleName + " are not a document: they stay as they were");

    resetToDefaultState();
}

//==============================================================================
void HalvaneProcessorModuleBase::processWithBypass (int mode,
                                                    juce::AudioBuffer<float>& buffer,
                                                    const std::function<void (juce::AudioBuffer<float>&)>& process)
{
    // From here on the block reads only the switch taken now, never the parameter.
    takeBypassRequest();

    if (std::exchange (firstBlockPending, false))
        bypassMixer.jumpToTargets();

    const auto silent = silenceFlag != nullptr && silenceFlag->load (std::memory_order_acquire);
    auto outputs = outputChannelsOf (buffer);

    if (silent || (bypassTaken && !bypassMixer.isSmoothing()))
    {
        if (mode == 1 && !buffer.hasBeenCleared())
        {
            if (outputs.getNumChannels() == buffer.getNumChannels())
                buffer.clear(); // also marks it clear
            else
                outputs.clear();
        }

        if (bypassMixer.consumeWetSilencedFlag())
            reset();

        return;
    }

    if (!bypassMixer.isSmoothing())
    {
        process (outputs);
        return;
    }

    // A module that replaces its input (mode 1) has no dry signal: with nothing stored, the mixer
    // moves the dry ramp over silence.
    if (mode != 1)
        bypassMixer.pushDrySamples (juce::dsp::AudioBlock<const float> (std::as_const (outputs)));

    process (outputs);
    bypassMixer.mixWetSamples (juce::dsp::AudioBlock<float> (outputs));
}

void HalvaneProcessorModuleBase::takeBypassRequest() noexcept
{
    // One read of the request: whatever other threads write meanwhile waits for the next block.
    auto requested = isOn (*bypassParameter);

    if (auto linked = linkedBypassParameter.lock())
    {
        requested = isOn (*linked);

        if (requested != isOn (*bypassParameter))
            setBypassed (requested);
    }

    if (requested == bypassTaken)
        return;

    bypassTaken = requested;
    bypassMixer.switchTo (requested);
}

void HalvaneProcessorModuleBase::setBypassed (bool shouldBeBypassed) noexcept
{
    // The parameter's value is an atomic: a plain store, told to no listener, is the request.
    static_cast<juce::AudioProcessorParameter&> (*bypassParameter).setValue (shouldBeBypassed ? 1.0f : 0.0f);
}

bool HalvaneProcessorModuleBase::isMixerHeadingToBypass() const noexcept
{
    return bypassMixer.getTargetWetGain() == 0.0f;
}

juce::AudioBuffer<float> HalvaneProcessorModuleBase::outputChannelsOf (juce::AudioBuffer<float>& buffer) const noexcept
{
    // A module outside any graph (no outputs set) works on the whole buffer.
    const auto outputs = getTotalNumOutputChannels();
    const auto channels = outputs > 0 ? juce::jmin (buffer.getNumChannels(), outputs) : buffer.getNumChannels();
    return juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), channels, buffer.getNumSamples());
}
