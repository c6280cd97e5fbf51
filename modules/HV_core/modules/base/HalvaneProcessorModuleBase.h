#pragma once

#include "BypassMixer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <memory>

/** The base of every graph module.

    A module is an AudioProcessor whose settings are the properties of moduleState, a value tree
    named after the module; that tree's XML text is the module's saved state. It also carries a
    private bypass switch that no host sees, faded in and out by bypassMixer, and processWithBypass,
    the block road that modules with a crossfaded bypass run their processing through.

    The switch may be set on any thread, but setting it only asks: the audio thread takes the
    latest request at the start of each block (prepareToPlay at once) and starts the mixer's
    ramp itself, so a block never sees a switch its mixer hasn't heard of.
*/
class HalvaneProcessorModuleBase : public juce::AudioProcessor, public juce::ValueTree::Listener
{
public:
    /** name becomes getName() and the type of moduleState; the latency is the mixer's dry delay
        capacity in samples. */
    HalvaneProcessorModuleBase (const juce::String& name, int maximumWetLatencyInSamples);
    ~HalvaneProcessorModuleBase() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}

    bool supportsDoublePrecisionProcessing() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    void reset() override {}

    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    /** Writes moduleState as XML text (declaration, CR LF line ends, no trailing zero byte). */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Loads a saved tree into moduleState, starting from the module's defaults: the document's
        attributes are set (as text) over the default properties, every other property is removed,
        and its children replace the defaults' children when it has any. The root tag isn't
        checked. Missing or unreadable text (reported in one line) gives the defaults themselves,
        so what a restore leaves never depends on what was loaded before. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Makes a document in the saved form the module's defaults and loads it. Until then the
        defaults are an empty tree: a saved state's missing properties are removed, and the
        module's reactions fall back to their built-in values. */
    virtual void setDefaultStateInformation (const void* data, int sizeInBytes);

    /** Loads the defaults, as a restore without a saved state for this module does. */
    void resetToDefaultState() { setStateInformation (nullptr, 0); }

    void numChannelsChanged() override;
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}

    //==============================================================================
    /** Audio thread: runs one block through the module's processing with its bypass crossfade.

        Mode 1 is for parallel branches, whose bypassed output is silence; any other mode passes
        the input through when bypassed. The block first takes the switch (a linked one, mirrored
        into the own switch, or else the own one), is skipped while the silence flag is set or
        the module is bypassed, and is crossfaded while the switch ramps. The first skipped block
        after a fade-out to silence calls reset().

        The first call after prepareToPlay mixes at the switch's current setting without a ramp:
        nothing has played since, so a change made meanwhile applies at once.

        Only the module's output channels are cleared, mixed and handed to process: inside the
        graph, a channel that is only an input may be another node's buffer, or the graph's
        shared silent one, and must not be written.
    */
    void processWithBypass (int mode,
                            juce::AudioBuffer<float>& buffer,
                            const std::function<void (juce::AudioBuffer<float>&)>& process);

    /** Any thread, wait-free: asks for the module's own switch. The parameter reads the new
        value at once; the sound follows from the next block on. */
    void setBypassed (bool shouldBeBypassed) noexcept;

    /** Whether the crossfade is at, or ramping to, the bypassed side. After a block has run with
        no switch change since, it matches the switch. Audio thread, or while no block runs. */
    bool isMixerHeadingToBypass() const noexcept;

    /** A view of the buffer's first channels, as many as the module has outputs. */
    juce::AudioBuffer<float> outputChannelsOf (juce::AudioBuffer<float>& buffer) const noexcept;

    //==============================================================================
    /** The module's own switch ("bypass"); 0.5 or more means bypassed. Writing it from any
        thread, here or through setValueNotifyingHost, is a request the next block takes. */
    std::shared_ptr<juce::AudioParameterBool> bypassParameter;

    /** Another module's switch that this one mirrors at each block; empty unless linked. Set it
        while no block runs. */
    std::weak_ptr<juce::AudioParameterBool> linkedBypassParameter;

    juce::String moduleName;

    /** The module's settings, one property each. */
    juce::ValueTree moduleState;

    /** While this points to true, blocks are skipped and a running ramp holds still. */
    const std::atomic<bool>* silenceFlag = nullptr;

private:
    /** The saved form as a tree; an invalid tree when the text isn't a document. */
    static juce::ValueTree readSavedTree (const void* data, int sizeInBytes);

    juce::ValueTree defaultState;

protected:
    hv::BypassMixer<float> bypassMixer;

private:
    int getMaximumChannelCount() const;

    /** Audio thread: takes the latest request and starts the ramp when it changes the switch. */
    void takeBypassRequest() noexcept;

    // The switch the mixer was told of; written only by the audio thread and prepareToPlay.
    bool bypassTaken = false;

    // Set by prepareToPlay: the next block takes the switch without a ramp.
    bool firstBlockPending = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvaneProcessorModuleBase)
};
