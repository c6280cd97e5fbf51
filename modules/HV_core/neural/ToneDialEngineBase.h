#pragma once

#include <juce_dsp/juce_dsp.h>

/** The amplifier model engine as its owner sees it: load the model documents, prepare, then run
    blocks of one channel at the model's rate with the knob setting the drive.

    loadModel, loadModels, prepare and reset are for the message thread while nothing
    processes; process for the audio thread; setKnob and setUsePerfModel for any thread.
*/
class ToneDialEngineBase
{
public:
    virtual ~ToneDialEngineBase() = default;

    /** Loads one document into the full model. Returns true when it loaded. */
    virtual bool loadModel (const juce::String& documentName, double sampleRate) = 0;

    /** Loads the full and the lighter model from the catalogue. Returns true when both loaded;
        a model whose document fails keeps its previous weights. */
    virtual bool
    loadModels (const juce::String& fullDocumentName, const juce::String& lighterDocumentName, double sampleRate) = 0;

    /** Zeroes the state, prepares the drive for blocks of up to maximumBlockSize + 1 samples and
        warms both models up on 1e-6 at a drive of 1, so that the state it leaves doesn't depend
        on the knob. */
    virtual void prepare (int maximumBlockSize, double sampleRate) = 0;

    /** True runs the lighter model from the next block on. */
    virtual void setUsePerfModel (bool shouldUsePerfModel) noexcept = 0;

    /** Zeroes both models' state, with no warm-up. */
    virtual void reset() noexcept = 0;

    /** Audio thread: runs the selected model over the block's first channel in place. */
    virtual void process (const juce::dsp::AudioBlock<float>& block) noexcept = 0;

    /** Settings the amplifier leaves at their defaults: the drive range (-50 to +10 dB), the
        knob range mapped onto it (0 to 1), an offset subtracted from the output (0) and an
        output gain (0 dB). Change the ranges only while nothing processes. */
    virtual void setDriveRange (float minimumDecibels, float maximumDecibels) = 0;
    virtual void setKnobRange (float minimumKnob, float maximumKnob) = 0;
    virtual void setDCOffset (float offset) = 0;
    virtual void setOutputGainDecibels (float decibels) = 0;

    /** Any thread: sets the drive from the knob (clamped to its range); force makes the next
        block jump to it, otherwise the next block ramps to it. */
    virtual void setKnob (bool force, float knob) noexcept = 0;
};
