#pragma once

#include "ToneDialProcessorBase.h"

namespace hv
{
    class DoublerProcessor;
    class DravinDelayProcessor;
    class GainerProcessor;
    class PannerProcessor;
    class SimpleEQProcessor;
} // namespace hv

/** The product's processor: adds the equaliser, the panner, the chorus-doubler, the ping-pong delay
    and the dry-branch gain to the family base, wires the three branches that meet at the output,
    and lowers the dry branch as the chorus and the delay rise. */
class ToneDialProcessor : public ToneDialProcessorBase
{
public:
    ToneDialProcessor();
    ~ToneDialProcessor() override;

    ParameterList createParameters() override;
    static ParameterList makeParameterList();
    static juce::AudioProcessorValueTreeState::ParameterLayout makeParameters();

    ModuleConstructorMap getModuleConstructors() override;
    static ModuleConstructorMap makeModuleConstructors (ToneDialProcessor* owner);

    void initializeModules() override;
    void loadDefaultModulesSettings() override;
    void updateNodeChannelsAndConnections() override;

    /** Adds one connection; a refused one is reported on the standard output. */
    void addConnectionLogged (const juce::AudioProcessorGraph::Connection& connection,
                              juce::AudioProcessorGraph::Node::Ptr source,
                              juce::AudioProcessorGraph::Node::Ptr destination);
    void parameterValueChanged (int parameterIndex, float newValue) override;

    /** The dry branch's attenuation in dB for the current chorus amount and delay level. */
    float computeDryCompensationDb() const;

    double getTailLengthSeconds() const override { return 10.0; }
    juce::AudioProcessorEditor* createEditor() override;

    hv::DoublerProcessor* doublerProcessor = nullptr;
    juce::AudioProcessorGraph::Node::Ptr doublerNode;
    hv::PannerProcessor* pannerProcessor = nullptr;
    juce::AudioProcessorGraph::Node::Ptr pannerNode;
    hv::DravinDelayProcessor* delayProcessor = nullptr;
    juce::AudioProcessorGraph::Node::Ptr delayNode;
    hv::GainerProcessor* gainerProcessor = nullptr;
    juce::AudioProcessorGraph::Node::Ptr gainerNode;
    hv::SimpleEQProcessor* eqProcessor = nullptr;
    juce::AudioProcessorGraph::Node::Ptr eqNode;

    /** "Delay-On", for the editor's delay lamp; null when missing. */
    juce::AudioParameterBool* delayOnParameter = nullptr;

private:
    juce::Array<juce::AudioProcessorParameter*> dryCompensationInputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToneDialProcessor)
};
