#include "ToneDialProcessor.h"

#include "editor/ToneDialEditor.h"
#include "identifiers/Identifiers.h"
#include "modules/amp/AmpProcessor.h"
#include "modules/cab/CabProcessor.h"
#include "modules/delay/DravinDelayProcessor.h"
#include "modules/doubler/DoublerProcessor.h"
#include "modules/gainer/GainerProcessor.h"
#include "modules/panner/PannerProcessor.h"
#include "modules/zelta/Zelta1Processor.h"
#include "processor/ParameterFactory.h"
#include "resources/BinaryData.h"
#include "resources/CheckedResource.h"

namespace
{
    constexpr int gainerType = 10;
    constexpr int gainerNodeId = 10;

    // The dry branch loses up to 2 dB to a full chorus and 3 dB to a full delay level, only above
    // half scale: the proportion 2^x - 1 of x = 2 (v - 0.5).
    float halfScaleProportion (float normalised)
    {
        const auto x = normalised < 0.5f ? 0.0f : (float)(2.0 * ((double)normalised - 0.5));
        return std::pow (2.0f, x) - 1.0f;
    }
} // namespace

ToneDialProcessor::ToneDialProcessor()
    : ToneDialProcessorBase (std::make_unique<ModuleConstructorMap> (makeModuleConstructors (this)), makeParameters())
{
    // The dry-branch gain sits at the node id the full module set gives it.
    if (auto module = Quillfern::ProcessorGraph::createModule (*moduleConstructors, gainerType))
    {
        gainerNode = graph->audioGraph.addNode (std::move (module),
                                                juce::AudioProcessorGraph::NodeID { (juce::uint32)gainerNodeId },
                                                juce::AudioProcessorGraph::UpdateKind::sync);
        if (gainerNode != nullptr)
        {
            gainerNode->getProcessor()->enableAllBuses();
            gainerNode->properties.set (hv::ids::x, 0.5);
            gainerNode->properties.set (hv::ids::y, 0.5);
            gainerNode->properties.set (hv::ids::factoryId, gainerType);
            gainerNode->properties.set (hv::ids::nodeInstanceId, 0);
            gainerProcessor = dynamic_cast<hv::GainerProcessor*> (gainerNode->getProcessor());
        }
    }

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

    const std::pair<const char*, juce::AudioProcessor*> defaults[] = {
        { "Amp_Defaults_xml", ampProcessor },
        { "Cab_Defaults_xml", cabProcessor },
        { "Zelta_Defaults_xml", zelta1Processor },
    };

    for (auto& [resource, module] : defaults)
    {
        if (module == nullptr)
            continue;

        int size = 0;
        const char* data = hv::getCheckedBinaryResource (resource, size);
        module->setStateInformation (data, size);
    }
}

void ToneDialProcessor::initializeModules()
{
    ToneDialProcessorBase::initializeModules();

    if (auto* gain = parameters.getParameter (hv::ids::ampGain.getParamID()))
        gain->sendValueChangedMessageToListeners (gain->getValue());

    // Sets the dry branch before the first block.
    parameterValueChanged (0, 0.0f);

    delayOnParameter =
        dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter (hv::ids::delayOn.getParamID()));
}

ToneDialProcessor::~ToneDialProcessor()
{
    for (auto* parameter : dryCompensationInputs)
        parameter->removeListener (this);

    gainerNode = nullptr;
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
    juce::ignoreUnused (owner);

    // Built without touching the object, which does not exist yet when the base is handed this map.
    auto map = ToneDialProcessorBase::makeBaseModuleConstructors();

    map.emplace (5,
                 []
                 {
                     return std::make_unique<CabProcessor> (BinaryData::Vesp_Vovi_Final_IR_Mix6_wav,
                                                            BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize,
                                                            BinaryData::Vesp_Vovi_Final_IR_Mix6_wav,
                                                            BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize,
                                                            96000.0,
                                                            96000.0);
                 });
    map.emplace (gainerType,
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
    return new ToneDialProcessor();
}
