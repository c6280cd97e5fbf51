#pragma once

#include "practice/MetronomeEngine.h"
#include "practice/PitchDetector.h"
#include "practice/RecordingWriter.h"
#include "processor/NewsResult.h"
#include "processor/ScopedMessageThreadHold.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <future>

/** The maker-wide processor base: stereo buses, the GuiState tree shared with the editor, the
    practice-tool engines and the channel-configuration rule. Products derive from it and supply
    processing, preparation, state and the editor. */
class HalvaneProcessorBase : public juce::AudioProcessor, public juce::VST3ClientExtensions
{
public:
    using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

    /** Channel configurations, as published in GuiState "channelConfig". */
    enum ChannelConfig
    {
        mono = 0,
        stereo = 1,
        monoToStereo = 2
    };

    static constexpr int tunerRingSize = 4096;

    /** The parameter tree belongs to the derived class; only its address is kept here. */
    explicit HalvaneProcessorBase (juce::AudioProcessorValueTreeState* parameterTree);
    ~HalvaneProcessorBase() override;

    //==============================================================================
    /** The host parameters of this level: the DSP quality choice. Derived levels append theirs.
        Touches no member, so it can run before the object is built. */
    virtual ParameterList createParameters();
    static ParameterList makeParameterList();
    virtual void onBaseConstructed() {}
    virtual BusesProperties createBusesProperties() { return makeBusesProperties(); }

    /** Stereo "Input" and "Output", both enabled. */
    static BusesProperties makeBusesProperties();

    //==============================================================================
    /** 0 Mono, 1 Stereo or 2 Mono to Stereo, from the published channel counts and "monoInputMode". */
    int getChannelConfig() const;

    /** Publishes getChannelConfig() into GuiState "channelConfig". */
    void updateChannelConfig();

    /** The bus channel counts as numChannelsChanged() last saw them, or the ones a host that keeps
        one output asked for (see endHostArrangementRequests()). Any thread may read these:
        the framework's own counts change on the host's thread while timers run on the message
        thread. */
    int getPublishedInputChannels() const noexcept { return publishedInputs.load(); }
    int getPublishedOutputChannels() const noexcept { return publishedOutputs.load(); }

    static juce::String getChannelConfigName (int config);

    /** Called first thing by the most derived destructor: when the host destroys the processor on
        a thread of its own, the message thread stays still until the last member is gone, so no
        timer or asynchronous call of this processor runs into the teardown. */
    void holdMessageThreadUntilDestroyed();

    //==============================================================================
    const juce::String getName() const override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Hosts list the single program by its name, and validators reject a nameless one.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void releaseResources() override {}
    void numChannelsChanged() override;

    /** Whether the state restore takes these bytes as a state of this processor. The standalone
        application checks a file with it before loading it; here any bytes are one. */
    virtual bool isSavedState (const void* data, int sizeInBytes) const
    {
        juce::ignoreUnused (data, sizeInBytes);
        return true;
    }

    /** Counts changes of the saved state that no parameter carries (the cabinet, the impulse
        response, the input mode, the editor width, a restored state). The standalone application
        stores the state a few seconds after this count or a parameter changes. Any thread. */
    void noteStateChange() noexcept { stateChanges.fetch_add (1, std::memory_order_relaxed); }
    juce::uint32 getStateChangeCount() const noexcept { return stateChanges.load (std::memory_order_relaxed); }

    //==============================================================================
    /** Reads the VST3 host's name: under a host that hands over every channel of a bus whatever
        arrangement it set, both main buses keep their full width. */
    void setIHostApplication (Steinberg::FUnknown* hostContext) override;

    /** Such a host deactivates the processor, asks for the arrangement of the pins it connected and
        activates it again; a refused arrangement with one output channel means that only the first
        output is heard. Call the first when the host deactivates and the second when it activates:
        the product then runs with the channel counts the host asked for (a one-channel output as a
        mono output, both outputs carrying the mono mix) until it asks for two outputs again. */
    void beginHostArrangementRequests();
    void endHostArrangementRequests();

    //==============================================================================
    // Declared first, so destroyed last: see holdMessageThreadUntilDestroyed().
    std::unique_ptr<ScopedMessageThreadHold> teardownHold;

    juce::AudioProcessorValueTreeState* parameterTree;
    RecordingWriter recorder;
    MetronomeEngine metronome;

    // Tuner capture: filled by block processing, analysed by the editor.
    float referencePitch = 440.0f;
    std::array<float, tunerRingSize> tunerCaptureRing {};
    std::atomic<int> tunerWriteIndex { 0 };
    PitchDetector pitchDetector;
    juce::AudioBuffer<float> tunerAnalysisBuffer { 1, 2048 };
    std::atomic<bool> tunerNoSignal { true };
    std::atomic<bool> tunerActive { false };
    std::atomic<bool> tunerMute { false };
    std::atomic<bool> tunerBufferReady { false };

    // The editor's store-news check reads these; nothing here fetches the document, so the pending
    // result stays empty. A producer would keep the promise and fill it once from its own thread; the
    // first editor's check takes the result.
    juce::URL newsFeedUrl;
    std::future<NewsResult> newsFeedResult;

    juce::UndoManager undoManager { 30000, 30 };
    juce::ValueTree guiState { "GuiState" };
    juce::dsp::ProcessSpec processSpec { 44100.0, 128, 2 };
    juce::AudioParameterChoice* dspQualityParam = nullptr;

private:
    void publishChannelCounts();

    std::atomic<juce::uint32> stateChanges { 0 };
    std::atomic<int> publishedInputs { 0 };
    std::atomic<int> publishedOutputs { 0 };
    std::atomic<bool> hostIgnoresArrangements { false };

    // The arrangements such a host asked for since it last deactivated the processor (it is built
    // inactive), and the first of them that was refused for a one-channel bus.
    std::atomic<bool> arrangementRequestsOpen { true };
    mutable std::atomic<bool> arrangementAsked { false };
    mutable std::atomic<int> refusedInputs { -1 };
    mutable std::atomic<int> refusedOutputs { -1 };

    // The channel counts the host really takes when it keeps one output; 0 follows the buses.
    std::atomic<int> keptInputs { 0 };
    std::atomic<int> keptOutputs { 0 };

    /** Mirrors "monoInputMode" into an atomic, so the audio thread never reads the tree itself. */
    struct MonoInputModeMirror : juce::ValueTree::Listener
    {
        explicit MonoInputModeMirror (HalvaneProcessorBase& ownerToUse);
        ~MonoInputModeMirror() override;
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

        HalvaneProcessorBase& owner;
        std::atomic<bool> monoInputMode { true };
    };

    MonoInputModeMirror monoInputModeMirror { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvaneProcessorBase)
};
