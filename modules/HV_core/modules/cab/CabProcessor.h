#pragma once

#include "IRConvolver.h"
#include "ImpulseResponse.h"
#include "modules/base/HalvaneProcessorModuleBase.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** The cabinet stage: convolves each channel with an impulse response and applies an output
    level ("convolutionOut", in dB).

    Choice values: 0 the first built-in response, 1 no cabinet, 2 the user's custom response,
    3 the second built-in response. Choosing no cabinet switches the module's bypass on, so the
    stage fades out (and the linked neural cabinet follows); the convolvers are reset once the
    fade has ended and keep their response for a later return.

    Responses are decoded and copied on the message thread. A choice made on the audio thread
    only selects copies readied beforehand; a timer replaces the copies that blocks used.
*/
class CabProcessor : public HalvaneProcessorModuleBase, private juce::Timer
{
public:
    /** Two encoded audio files (data and size in bytes) and the rates they were recorded at. */
    CabProcessor (
        const char* irAData, int irASize, const char* irBData, int irBSize, double irASampleRate, double irBSampleRate);
    ~CabProcessor() override;

    //==============================================================================
    using juce::AudioProcessor::processBlock;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override { reset(); }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    //==============================================================================
    /** Applies a choice value. With loadNow the convolvers take the response on the calling
        thread, which must not overlap processing (construction, prepare, a suspended restore);
        otherwise they take it at their next block. Wait-free without loadNow, so block
        processing may call it. */
    void setSelectedIR (int value, bool loadNow);

    /** The value given to setSelectedIR last. */
    int getSelectedIR() const noexcept { return selectedIR.load(); }

    /** Message thread: keeps a copy of the user's response for choice 2 without selecting it. */
    void setExternalImpulseResponse (const juce::AudioBuffer<float>& buffer, double sampleRate);

    /** Message thread: forgets the user's response, so that choice 2 has none to select. What is
        being played does not change. */
    void clearExternalImpulseResponse();

    /** Message thread: the response kept for choice 0, 2 or 3; an empty one for other values. */
    const ImpulseResponse& getImpulseResponse (int value) const noexcept;

    /** The linear output level from "convolutionOut". */
    float getOutputGain() const noexcept { return outputGain.load (std::memory_order_relaxed); }

    /** 1 / sqrt (rate / 96000) for the prepared rate, 1 before the first prepare. */
    float getSampleRateCompensation() const noexcept { return sampleRateCompensation; }

    /** How often the copies used by blocks are replaced. */
    static constexpr int refillIntervalMs = 50;

private:
    /** Where each choice's response is kept in the convolvers. */
    enum ConvolverSlot
    {
        slotA = 0,
        slotCustom = 1,
        slotB = 2
    };

    static int slotForChoice (int value) noexcept;

    void initialiseIR (ImpulseResponse& slot, int convolverSlot, const char* data, int size, double sampleRate);
    void storeExternalImpulseResponse (const juce::AudioBuffer<float>& buffer, double sampleRate);
    void storeInConvolvers (int convolverSlot, const ImpulseResponse& response);
    void processConvolution (juce::AudioBuffer<float>& buffer) noexcept;

    void timerCallback() override;

    // Both convolvers share one loader thread; it must outlive them.
    IRConvolver::Loader loaderQueue;

    IRConvolver leftConvolver { &loaderQueue };
    IRConvolver rightConvolver { &loaderQueue };
    juce::AudioFormatManager formatManager;
    ImpulseResponse irA;
    ImpulseResponse irB;
    ImpulseResponse customIR;
    std::atomic<float> outputGain { 1.0f };
    float sampleRateCompensation = 1.0f;
    std::atomic<int> selectedIR { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabProcessor)
};
