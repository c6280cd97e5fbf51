#include "HalvaneProcessorBase.h"

#include "ParameterFactory.h"
#include "identifiers/Identifiers.h"

namespace
{
    juce::String addressText (const void* object)
    {
        return juce::String (static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (object)));
    }
} // namespace

HalvaneProcessorBase::HalvaneProcessorBase (juce::AudioProcessorValueTreeState* tree)
    : juce::AudioProcessor (makeBusesProperties())
    , parameterTree (tree)
{
    juce::Logger::writeToLog ("entering halvane processor base, address is " + addressText (this));
    publishedInputs.store (getTotalNumInputChannels());
    publishedOutputs.store (getTotalNumOutputChannels());

    guiState.setProperty (hv::ids::monoInputMode, true, nullptr);
    updateChannelConfig();
    publishChannelCounts();
    updateChannelConfig();
}

HalvaneProcessorBase::~HalvaneProcessorBase()
{
    juce::Logger::writeToLog ("exiting halvane processor base, address is " + addressText (this));
}

HalvaneProcessorBase::ParameterList HalvaneProcessorBase::createParameters()
{
    return makeParameterList();
}

HalvaneProcessorBase::ParameterList HalvaneProcessorBase::makeParameterList()
{
    ParameterList list;
    auto quality =
        std::make_unique<juce::AudioParameterChoice> (hv::ids::dspQuality,
                                                      hv::derivedParameterName (hv::ids::dspQuality),
                                                      juce::StringArray { "Normal", "High" },
                                                      1,
                                                      juce::AudioParameterChoiceAttributes().withAutomatable (false));
    list.push_back (std::move (quality));
    return list;
}

juce::AudioProcessor::BusesProperties HalvaneProcessorBase::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

const juce::String HalvaneProcessorBase::getName() const
{
    return "Tonedial - Vesper Vovi";
}

bool HalvaneProcessorBase::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto ins = layouts.getMainInputChannels();
    const auto outs = layouts.getMainOutputChannels();

    if (ins > 2 || outs > 2)
        return false;

    if (wrapperType == wrapperType_AAX && ins > outs)
        return false;

    return true;
}

int HalvaneProcessorBase::getChannelConfig() const
{
    const auto ins = getPublishedInputChannels();
    const auto outs = getPublishedOutputChannels();
    const bool monoInput = monoInputModeMirror.monoInputMode.load();

    if (ins >= 2)
        return monoInput ? monoToStereo : stereo;

    if (ins == 1)
    {
        if (outs == 2)
            return monoToStereo;
        if (outs == 1)
            return mono;
        return stereo;
    }

    return stereo;
}

void HalvaneProcessorBase::holdMessageThreadUntilDestroyed()
{
    if (teardownHold == nullptr)
        teardownHold = std::make_unique<ScopedMessageThreadHold>();
}

void HalvaneProcessorBase::updateChannelConfig()
{
    guiState.setProperty (hv::ids::channelConfig, getChannelConfig(), nullptr);
}

juce::String HalvaneProcessorBase::getChannelConfigName (int config)
{
    switch (config)
    {
        case mono:
            return "Mono";
        case stereo:
            return "Stereo";
        case monoToStereo:
            return "Mono to Stereo";
        default:
            return "Unknown";
    }
}

void HalvaneProcessorBase::publishChannelCounts()
{
    publishedInputs.store (getTotalNumInputChannels());
    publishedOutputs.store (getTotalNumOutputChannels());
    guiState.setProperty (hv::ids::numInputChannels, getTotalNumInputChannels(), nullptr);
    guiState.setProperty (hv::ids::numOutputChannels, getTotalNumOutputChannels(), nullptr);
    updateChannelConfig();
}

void HalvaneProcessorBase::numChannelsChanged()
{
    publishChannelCounts();
}

HalvaneProcessorBase::MonoInputModeMirror::MonoInputModeMirror (HalvaneProcessorBase& ownerToUse)
    : owner (ownerToUse)
{
    owner.guiState.addListener (this);
}

HalvaneProcessorBase::MonoInputModeMirror::~MonoInputModeMirror()
{
    owner.guiState.removeListener (this);
}

void HalvaneProcessorBase::MonoInputModeMirror::valueTreePropertyChanged (juce::ValueTree& tree,
                                                                          const juce::Identifier& property)
{
    // Listeners run in the order they were added, so this one sees a new mode before the
    // processor's own reactions read it.
    if (property == hv::ids::monoInputMode)
        monoInputMode.store ((bool)tree.getProperty (hv::ids::monoInputMode, true));
}
