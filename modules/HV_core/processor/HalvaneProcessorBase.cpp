#include "HalvaneProcessorBase.h"

#include "ParameterFactory.h"
#include "identifiers/Identifiers.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/vst/ivsthostapplication.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
    juce::String addressText (const void* object)
    {
        return juce::String (static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (object)));
    }

    /** Hosts that hand over a bus's scanned channel count in every process call: Ardour 7 sets an
        arrangement per connected pin, then still passes the channels it read when scanning. */
    bool ignoresBusArrangements (const juce::String& hostName)
    {
        return hostName.containsIgnoreCase ("Ardour");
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

    // Such a host narrows a bus to its connected pins yet hands over all its channels, and JUCE's
    // VST3 wrapper then replaces the whole input with silence: keep one-channel buses from it.
    if (hostIgnoresArrangements.load())
    {
        const auto narrowed = ins == 1 || outs == 1;

        // The wrapper probes layouts of its own after a refusal: only the first refused one since
        // the host deactivated the processor is what the host asked for.
        if (arrangementRequestsOpen.load())
        {
            arrangementAsked.store (true);
            auto none = -1;
            if (narrowed && refusedOutputs.compare_exchange_strong (none, outs))
                refusedInputs.store (ins);
        }

        if (narrowed)
            return false;
    }

    if (wrapperType == wrapperType_AAX && ins > outs)
        return false;

    return true;
}

void HalvaneProcessorBase::setIHostApplication (Steinberg::FUnknown* hostContext)
{
    if (hostContext == nullptr)
        return;

    void* object = nullptr;
    if (hostContext->queryInterface (Steinberg::Vst::IHostApplication_iid, &object) != Steinberg::kResultOk
        || object == nullptr)
        return;

    auto* host = static_cast<Steinberg::Vst::IHostApplication*> (object);
    Steinberg::Vst::String128 name {};
    const auto named = host->getName (name) == Steinberg::kResultOk;
    host->release();

    if (!named)
        return;

    const auto hostName =
        juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));
    if (ignoresBusArrangements (hostName))
    {
        hostIgnoresArrangements.store (true);
        juce::Logger::writeToLog ("VST3 host " + hostName + ": main buses keep their full width");
    }
}

void HalvaneProcessorBase::beginHostArrangementRequests()
{
    arrangementAsked.store (false);
    refusedInputs.store (-1);
    refusedOutputs.store (-1);
    arrangementRequestsOpen.store (true);
}

void HalvaneProcessorBase::endHostArrangementRequests()
{
    if (!arrangementRequestsOpen.exchange (false) || !arrangementAsked.load())
        return;

    // Whatever the host asked for but a one-channel output, every output channel is heard.
    const auto oneOutput = refusedOutputs.load() == 1;
    const auto inputs = oneOutput ? juce::jmax (0, refusedInputs.load()) : 0;
    const auto outputs = oneOutput ? 1 : 0;

    const auto previousInputs = keptInputs.exchange (inputs);
    const auto previousOutputs = keptOutputs.exchange (outputs);
    if (previousInputs == inputs && previousOutputs == outputs)
        return;

    juce::Logger::writeToLog (oneOutput ? "VST3 host keeps one output channel: both outputs carry the mono mix"
                                        : "VST3 host takes both output channels again");
    publishChannelCounts();
}

int HalvaneProcessorBase::getChannelConfig() const
{
    const auto ins = getPublishedInputChannels();
    const auto outs = getPublishedOutputChannels();
    // On the message thread the tree itself is current. The mirror may not be yet while a GuiState
    // listener runs: the framework calls the listeners of different tree handles in address order,
    // so a reaction to "monoInputMode" can run before the mirror's.
    const bool monoInput = juce::MessageManager::existsAndIsCurrentThread()
                               ? (bool)guiState.getProperty (hv::ids::monoInputMode, true)
                               : monoInputModeMirror.monoInputMode.load();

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
    const auto inputs = keptInputs.load() > 0 ? keptInputs.load() : getTotalNumInputChannels();
    const auto outputs = keptOutputs.load() > 0 ? keptOutputs.load() : getTotalNumOutputChannels();
    publishedInputs.store (inputs);
    publishedOutputs.store (outputs);
    guiState.setProperty (hv::ids::numInputChannels, inputs, nullptr);
    guiState.setProperty (hv::ids::numOutputChannels, outputs, nullptr);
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
    if (property != hv::ids::monoInputMode)
        return;

    const auto mono = (bool)tree.getProperty (hv::ids::monoInputMode, true);
    if (monoInputMode.exchange (mono) != mono)
        owner.noteStateChange();
}
