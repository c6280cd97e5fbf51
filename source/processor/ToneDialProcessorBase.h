#pragma once

#include "GraphRenderer.h"
#include "ModuleConstructorMap.h"
#include "ProcessorGraph.h"
#include "dsp/NoiseGate.h"
#include "meters/TreeConnectedLevelMeterProcessor.h"
#include "processor/GuiStateListener.h"
#include "processor/HalvaneProcessorBase.h"
#include "processor/ScopedMessageThreadHold.h"

/** Module type numbers of the factory table; there is no type 9. */
enum ModuleType
{
    moduleTypeInput = 0,
    moduleTypeOutput = 1,
    moduleTypeAmp = 2,
    moduleTypeZelta1 = 3,
    moduleTypeEq = 4,
    moduleTypeCab = 5,
    moduleTypeDoubler = 6,
    moduleTypePanner = 7,
    moduleTypeDelay = 8,
    moduleTypeGainer = 10
};

class AmpProcessor;
class CabProcessor;
class Zelta1Processor;

/** The product family's processor: host parameters, the module graph, meters, noise gates, the
    power crossfade and block processing. ToneDialProcessor adds the product's own modules. */
class ToneDialProcessorBase : public HalvaneProcessorBase,
                              public juce::AudioProcessorValueTreeState::Listener,
                              public juce::AudioProcessorParameter::Listener
{
public:
    ToneDialProcessorBase (std::unique_ptr<ModuleConstructorMap> constructors,
                           juce::AudioProcessorValueTreeState::ParameterLayout layout);
    ~ToneDialProcessorBase() override;

    //==============================================================================
    /** Input and output volume, gate switch and threshold, the power switch, then the base list. */
    ParameterList createParameters() override;
    static ParameterList makeParameterList();

    /** Turns a saved block of the older form (parameters straight under the root) into a current
        document; null when the block does not unwrap. */
    virtual std::unique_ptr<juce::XmlElement> convertOldState (const void* data, int sizeInBytes);
    virtual int getLatencyForSampleRate();
    virtual void loadDefaultModulesSettings() {}
    virtual void updateNodeChannelsAndConnections();
    virtual void initializeModules();
    virtual ModuleConstructorMap getModuleConstructors();
    static ModuleConstructorMap makeBaseModuleConstructors();

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    using HalvaneProcessorBase::processBlock;
    using HalvaneProcessorBase::processBlockBypassed;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void numChannelsChanged() override;
    void setNonRealtime (bool isNonRealtime) noexcept override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** A "ToneDialState" document, or one of the older form that the restore converts. */
    bool isSavedState (const void* data, int sizeInBytes) const override;

    /** Chooses the full or the lighter amplifier model for both engines. */
    void updateDspQuality();

    /** Requests a cabinet choice (0 cabinet 1, 1 none, 2 custom, 3 cabinet 2); the next block applies it. */
    void setCabIrValue (int newValue);

    //==============================================================================
    // The custom impulse response
    /** The longest file taken, in seconds. */
    static constexpr double longestCustomIrSeconds = 15.0;
    /** The largest file taken: fifteen seconds of eight 32-bit channels at 192 kHz, and room for its
        header. A larger one is too long before any decoder looks at it (a decoder may search all of a
        file for its first frame). */
    static constexpr juce::int64 largestCustomIrFileBytes = 96 * 1024 * 1024;
    /** The part of a file that is kept. */
    static constexpr double keptCustomIrSeconds = 1.0;

    /** Loads an impulse-response file (an absolute path to a regular file, recorded at 1 kHz to
        1 MHz, at most longestCustomIrSeconds and largestCustomIrFileBytes, of which the first
        second is kept and must hold a signal the cabinet keeps once trimmed) and selects it. On
        failure one error flag is raised and nothing else changes. Message thread. */
    bool setCustomIRPath (juce::StringRef path);
    juce::String getCustomIrPath() const { return customIrPath; }
    void resetIrErrorFlags();

    /** The first channel of ir as base-64 WAV text; empty text for an empty buffer. */
    static juce::String encodeCustomIr (const juce::AudioBuffer<float>& ir, double sampleRate);
    /** The response held in such a text, read at sampleRate; an empty buffer when it does not decode. */
    static juce::AudioBuffer<float> decodeCustomIr (const juce::String& text, double sampleRate);

    /** Copies each saved module state into the live module with the same node id and type. */
    void restoreGraphState (const juce::XmlElement& graphState);

    /** Re-wires the graph for the current channel configuration and installs a new rendering plan,
        both under the callback lock, in one go; the lines the wiring logs are written afterwards. */
    void rewireGraph();

    /** A log line of the wiring: held back while the graph is re-wired under the callback lock. */
    void logWiringLine (const juce::String& line, bool toStandardOutput = false);

    //==============================================================================
    // Graph wiring
    void initializeGraph();
    juce::AudioProcessorGraph::Node::Ptr addModuleNode (int moduleType, int instance);
    void connectNodes (juce::AudioProcessorGraph::Node::Ptr source,
                       juce::AudioProcessorGraph::Node::Ptr destination,
                       bool stereoChain);
    void connectMonoToStereo (juce::AudioProcessorGraph::Node::Ptr source,
                              juce::AudioProcessorGraph::Node::Ptr destination,
                              int sourceOutputs);
    static void setNodeChannels (juce::AudioProcessorGraph::Node::Ptr node, int numInputs, int numOutputs);
    void setNodeChannelsFromInputMode (juce::AudioProcessorGraph::Node::Ptr node);
    void disconnectOutputsOf (juce::AudioProcessorGraph::Node::Ptr node);
    void insertAfter (juce::AudioProcessorGraph::Node::Ptr newNode, juce::AudioProcessorGraph::Node::Ptr existing);
    juce::AudioProcessorGraph::Node::Ptr findNode (int moduleType, int instance);
    void setHostDependentMonoInputDefault();
    void setDefaultDspQuality();

    /** Channels fed into the chain: 1 in mono-input mode, else the input count. */
    int getChainInputChannels() const;
    /** True when two independent channels run through the chain. */
    bool isStereoChain() const;

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;
    std::function<void()> onSetStateUpdate = [] {};

    hv::TreeConnectedLevelMeterProcessor<2> inputMeter { false, 60.0f };
    hv::TreeConnectedLevelMeterProcessor<2> outputMeter { false, 60.0f };
    hv::TreeConnectedLevelMeterProcessor<2> postGateMeter { true, 60.0f };

    std::atomic<double> hostBpm { 120.0 };
    std::atomic<bool> inputIsSilent { false };

    juce::String customIrPath;
    juce::AudioFormatManager irFormatManager;
    juce::AudioBuffer<float> customIrBuffer;
    double customIrSampleRate = 0.0;
    std::atomic<bool> irFileError { false };
    std::atomic<bool> irReadError { false };
    std::atomic<bool> irTooLongError { false };
    /** The kept part of the file had nothing left once the cabinet trimmed it. */
    std::atomic<bool> irSilentError { false };
    /** The file is there but its owner has not let this user read it. */
    std::atomic<bool> irPermissionError { false };

    juce::AudioBuffer<float> workBuffer;
    juce::AudioBuffer<float> crossfadeBuffer;
    juce::AudioBuffer<float> metronomeBuffer;

    hv::NoiseGate monoGate;
    hv::NoiseGate stereoGate;

    std::unique_ptr<Quillfern::ProcessorGraph> graph;
    Quillfern::GraphRenderer graphRenderer;
    std::unique_ptr<ModuleConstructorMap> moduleConstructors;
    AmpProcessor* ampProcessor = nullptr;
    CabProcessor* cabProcessor = nullptr;
    Zelta1Processor* zelta1Processor = nullptr;

    juce::dsp::DelayLine<float> bypassDelayLine { 100 };

    juce::AudioProcessorGraph::Node::Ptr inputNode;
    juce::AudioProcessorGraph::Node::Ptr outputNode;
    juce::AudioProcessorGraph::Node::Ptr ampNode;
    juce::AudioProcessorGraph::Node::Ptr cabNode;
    juce::AudioProcessorGraph::Node::Ptr zelta1Node;

    juce::LinearSmoothedValue<float> powerDryRamp { 0.0f };
    juce::LinearSmoothedValue<float> powerWetRamp { 1.0f };

    std::atomic<float>* powerParam = nullptr;
    std::atomic<float>* ampGainParam = nullptr;
    std::atomic<float>* gateEnableParam = nullptr;
    std::atomic<float>* gateThresholdParam = nullptr;
    std::atomic<float>* inputVolumeParam = nullptr;
    std::atomic<float>* outputVolumeParam = nullptr;

    float lastGateThreshold = -130.0f;
    float lastInputGainDb = -100.0f;
    float lastOutputGainDb = -100.0f;

    /** The editor width; the editor writes it on the message thread, the state may read it elsewhere. */
    std::atomic<int> uiWidth { 900 };

    std::atomic<int> cabIrValue { 0 };
    std::atomic<int> appliedCabIrValue { 0 };

    GuiStateListener::UpdateFunctions guiStateUpdateFunctions;
    GuiStateListener guiStateListener;

    /** Catches channel-configuration changes that reached neither the property nor the bus path:
        re-wires when the configuration differs from the one the graph was last wired for. */
    class ChannelConfigTimerCallback : public juce::Timer
    {
    public:
        explicit ChannelConfigTimerCallback (ToneDialProcessorBase& ownerToUse);
        void timerCallback() override;

        int getLastConfig() const noexcept { return owner.wiredConfig.load(); }

    private:
        ToneDialProcessorBase& owner;
    };

    ChannelConfigTimerCallback channelConfigTimer;

protected:
    /** dB to a linear factor; -100 dB and below is silence. */
    static float decibelsToGain (float decibels) noexcept;

    /** Taken by every host call that changes or reads the graph and the modules (preparation,
        release, state, bus changes): one such call at a time, with the message thread held still
        when the call comes from another thread. */
    class HostCallScope
    {
    public:
        explicit HostCallScope (ToneDialProcessorBase& owner)
            : serialise (owner.hostCallLock)
        {
        }

    private:
        ScopedMessageThreadHold hold;
        const juce::ScopedLock serialise;
    };

private:
    /** Reads and applies a saved state; may throw, which setStateInformation catches. */
    void restoreState (const void* data, int sizeInBytes);

    /** Reads the first second of an impulse-response file without applying it; on failure one
        error flag is raised and false returned. */
    bool readCustomIrFile (const juce::String& path, juce::AudioBuffer<float>& dest, double& rate);

    void processChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void runBypassDelay (juce::AudioBuffer<float>& buffer);
    void publishTempo();
    void feedTuner();
    void copyOut (juce::AudioBuffer<float>& destination, int numSamples) const;
    void applyPowerCrossfade (juce::AudioBuffer<float>& hostBuffer, bool powerOff, int numSamples);
    static void applyGainRamp (juce::AudioBuffer<float>& buffer, int numSamples, float startDb, float endDb);
    GuiStateListener::UpdateFunctions makeGuiStateUpdateFunctions();
    void setModuleBypass (juce::AudioProcessor* module, bool shouldBypass);

    void applyCabinetChoice();
    void notifyStateRestored();

    void writeDeferredWiringLines();

    /** The input and output volumes and the power crossfade jump to their settings. */
    void takeSettingsWithoutRamps() noexcept;

    bool hasRenderedSincePrepare = false; // audio thread
    juce::MidiBuffer emptyMidi;

    juce::CriticalSection hostCallLock;
    std::atomic<int> wiredConfig { -1 };
    bool deferWiringLines = false;
    std::vector<std::pair<juce::String, bool>> deferredWiringLines;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ToneDialProcessorBase)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToneDialProcessorBase)
};
