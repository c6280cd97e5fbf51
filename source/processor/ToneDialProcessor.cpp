#include "ToneDialProcessor.h"

#include "editor/ToneDialEditor.h"
#include "identifiers/Identifiers.h"
#include "modules/amp/AmpProcessor.h"
#include "modules/cab/CabProcessor.h"
#include "modules/delay/DravinDelayProcessor.h"
#include "modules/doubler/DoublerProcessor.h"
#include "modules/eq/SimpleEQProcessor.h"
#include "modules/gainer/GainerProcessor.h"
#include "modules/panner/PannerProcessor.h"
#include "modules/zelta/Zelta1Processor.h"
#include "processor/ParameterFactory.h"
#include "resources/BinaryData.h"
#include "resources/CheckedResource.h"

namespace
{
    // The dry branch loses up to 2 dB to a full chorus and 3 dB to a full delay level, only above
    // half scale: the proportion 2^x - 1 of x = 2 (v - 0.5).
    float halfScaleProportion (float normalised)
    {
        const auto x = normalised < 0.5f ? 0.0f : (float)(2.0 * ((double)normalised - 0.5));
        return std::pow (2.0f, x) - 1.0f;
    }

    template <typename ModuleType>
    ModuleType* moduleOf (const juce::AudioProcessorGraph::Node::Ptr& node)
    {
        return node != nullptr ? dynamic_cast<ModuleType*> (node->getProcessor()) : nullptr;
    }
} // namespace

ToneDialProcessor::ToneDialProcessor()
    : ToneDialProcessorBase (std::make_unique<ModuleConstructorMap> (makeModuleConstructors (this)), makeParameters())
{
    // Created in this order they get the node ids 6 to 10, which saved states rely on.
    pannerNode = addModuleNode (moduleTypePanner, 0);
    doublerNode = addModuleNode (moduleTypeDoubler, 0);
    delayNode = addModuleNode (moduleTypeDelay, 0);
    eqNode = addModuleNode (moduleTypeEq, 0);
    gainerNode = addModuleNode (moduleTypeGainer, 0);

    pannerProcessor = moduleOf<hv::PannerProcessor> (pannerNode);
    doublerProcessor = moduleOf<hv::DoublerProcessor> (doublerNode);
    delayProcessor = moduleOf<hv::DravinDelayProcessor> (delayNode);
    eqProcessor = moduleOf<hv::SimpleEQProcessor> (eqNode);
    gainerProcessor = moduleOf<hv::GainerProcessor> (gainerNode);

    for (auto* id : { &hv::ids::amount, &hv::ids::delayLevel, &hv::ids::doublerPower, &hv::ids::delayOn })
        if (auto* parameter = parameters.getParameter (id->getParamID()))
        {
            parameter->addListener (this);
            dryCompensationInputs.add (parameter);
        }

    rewireGraph();
    loadDefaultModulesSettings();
    initializeModules();
}

void ToneDialProcessor::loadDefaultModulesSettings()
{
    juce::Logger::writeToLog ("ToneDialProcessor::loadDefaultModulesSettings");

    // Each document becomes its module's defaults: a restored state starts from them.
    const std::pair<const char*, HalvaneProcessorModuleBase*> defaults[] = {
        { "Vesper_Vovi_EQ_xml", eqProcessor },    { "Vibrel_Defaults_xml", doublerProcessor },
        { "Delay_Defaults_xml", delayProcessor }, { "Amp_Defaults_xml", ampProcessor },
        { "Cab_Defaults_xml", cabProcessor },     { "Zelta_Defaults_xml", zelta1Processor },
    };

    for (auto& [resource, module] : defaults)
    {
        if (module == nullptr)
            continue;

        int size = 0;
        const char* data = hv::getCheckedBinaryResource (resource, size);
        module->setDefaultStateInformation (data, size);
    }
}

void ToneDialProcessor::initializeModules()
{
    ToneDialProcessorBase::initializeModules();

    // The modules take their parameters afresh. Nothing is announced again to the parameters'
    // listeners: the host is one of them and would take unchanged values as edits.
    for (auto* module :
         std::initializer_list<juce::AudioProcessor*> { pannerProcessor, doublerProcessor, delayProcessor })
        if (module != nullptr)
            module->reset();

    parameterValueChanged (0, 0.0f); // the dry branch

    delayOnParameter =
        dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter (hv::ids::delayOn.getParamID()));
}

ToneDialProcessor::~ToneDialProcessor()
{
    holdMessageThreadUntilDestroyed();

    for (auto* parameter : dryCompensationInputs)
        parameter->removeListener (this);

    eqNode = nullptr;
    gainerNode = nullptr;
    delayNode = nullptr;
    pannerNode = nullptr;
    doublerNode = nullptr;
}

HalvaneProcessorBase::ParameterList ToneDialProcessor::makeParameterList()
{
    auto list = ToneDialProcessorBase::makeParameterList();
    hv::addFloatParameter (list, hv::ids::ampGain, { 0.0f, 10.0f, 0.01f }, 6.7f);

    for (auto* moduleList : { hv::DoublerProcessor::getParameters,
                              hv::DravinDelayProcessor::getParameters,
                              hv::PannerProcessor::getParameters })
        for (auto& p : moduleList())
            list.push_back (std::move (p));

    return list;
}

HalvaneProcessorBase::ParameterList ToneDialProcessor::createParameters()
{
    return makeParameterList();
}

juce::AudioProcessorValueTreeState::ParameterLayout ToneDialProcessor::makeParameters()
{
    auto list = makeParameterList();
    return { std::make_move_iterator (list.begin()), std::make_move_iterator (list.end()) };
}

ModuleConstructorMap ToneDialProcessor::getModuleConstructors()
{
    return makeModuleConstructors (this);
}

ModuleConstructorMap ToneDialProcessor::makeModuleConstructors (ToneDialProcessor* owner)
{
    // Built before the object exists: the functions only keep its address and look the parameters
    // up each time they run.
    auto map = ToneDialProcessorBase::makeBaseModuleConstructors();

    const auto parameter = [owner] (const juce::ParameterID& id)
    { return owner->parameters.getParameter (id.getParamID()); };

    map.emplace (moduleTypeCab,
                 []
                 {
                     return std::make_unique<CabProcessor> (BinaryData::Vesp_Vovi_Final_IR_Mix6_wav,
                                                            BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize,
                                                            BinaryData::Vesp_Vovi_Final_IR_Mix6_wav,
                                                            BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize,
                                                            96000.0,
                                                            96000.0);
                 });
    map.emplace (moduleTypeDoubler,
                 [parameter]
                 {
                     return std::make_unique<hv::DoublerProcessor> (
                         dynamic_cast<juce::AudioParameterFloat*> (parameter (hv::ids::amount)),
                         dynamic_cast<juce::AudioParameterFloat*> (parameter (hv::ids::depth)),
                         dynamic_cast<juce::AudioParameterBool*> (parameter (hv::ids::doublerPower)));
                 });
    map.emplace (moduleTypePanner,
                 [parameter]
                 {
                     return std::make_unique<hv::PannerProcessor> (
                         dynamic_cast<juce::AudioParameterFloat*> (parameter (hv::ids::pan)));
                 });
    map.emplace (moduleTypeDelay,
                 [owner] { return std::make_unique<hv::DravinDelayProcessor> (owner->parameters, &owner->hostBpm); });
    map.emplace (moduleTypeGainer,
                 [] {
                     return std::make_unique<hv::GainerProcessor> (
                         juce::NormalisableRange<float> (-12.0f, 12.0f, 0.1f, 1.0f), 0.0f);
                 });
    return map;
}

float ToneDialProcessor::computeDryCompensationDb() const
{
    const auto normalised = [this] (const juce::ParameterID& id)
    {
        auto* p = parameters.getParameter (id.getParamID());
        return p != nullptr ? p->getValue() : 0.0f;
    };

    const auto chorus = juce::jlimit (0.0f, 2.0f, 2.0f * halfScaleProportion (normalised (hv::ids::amount)));
    const auto delay = juce::jlimit (0.0f, 3.0f, 3.0f * halfScaleProportion (normalised (hv::ids::delayLevel)));

    return (normalised (hv::ids::doublerPower) > 0.5f ? chorus : 0.0f)
           + (normalised (hv::ids::delayOn) > 0.5f ? delay : 0.0f);
}

void ToneDialProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    ToneDialProcessorBase::parameterValueChanged (parameterIndex, newValue);

    if (gainerProcessor == nullptr)
        return;

    auto& gain = gainerProcessor->getGainParameter();
    const auto target =
        juce::jlimit (0.0f, 1.0f, gain.getNormalisableRange().convertTo0to1 (-computeDryCompensationDb()));
    gain.setValueNotifyingHost (target);
}

juce::AudioProcessorEditor* ToneDialProcessor::createEditor()
{
    return new ToneDialEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // A host may build the processor on a thread of its own while the plug-in's message thread
    // runs: the timers that construction starts must not tick into a half-built processor.
    const ScopedMessageThreadHold hold;
    return new ToneDialProcessor();
}
