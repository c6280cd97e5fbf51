#pragma once

#include "ToneDialProcessorBase.h"

namespace hv
{
    class GainerProcessor;
}

/** The product's processor: adds the dry-branch gain and the chorus, delay and pan parameters to
    the family base, and lowers the dry branch as the chorus and the delay rise. */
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
    void parameterValueChanged (int parameterIndex, float newValue) override;

    /** The dry branch's attenuation in dB for the current chorus amount and delay level. */
    float computeDryCompensationDb() const;

    double getTailLengthSeconds() const override { return 10.0; }
    juce::AudioProcessorEditor* createEditor() override;

    juce::AudioParameterBool* delayOnParameter = nullptr;
    hv::GainerProcessor* gainerProcessor = nullptr;
    juce::AudioProcessorGraph::Node::Ptr gainerNode;

private:
    juce::Array<juce::AudioProcessorParameter*> dryCompensationInputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToneDialProcessor)
};
