#pragma once

#include "modules/base/HalvaneProcessorModuleBase.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace hv
{
    /** The panner of the dry branch in mono-to-stereo use (one input, two outputs).

        Channel 0 is copied to channel 1, both are lowered by 3 dB and then panned with the
        framework's square-root (3 dB) rule, following the product's "pan" parameter: the normalised
        value n gives the pan 2 n - 1, so the parameter's +100 (normalised 0) is hard left. A change
        ramps over 0.05 s, except in the first block after prepareToPlay, which starts at the current
        pan. The bypass switch returns the block untouched.

        The parameter's listener may run on the audio thread (automation) or the message thread: it
        only stores the new pan, which the next block hands to the panner.
    */
    class PannerProcessor : public HalvaneProcessorModuleBase, private juce::AudioProcessorParameter::Listener
    {
    public:
        /** panParameter is the product's "pan" parameter, not owned; it may be null, in which case
            the module pans to the centre. */
        explicit PannerProcessor (juce::AudioParameterFloat* panParameter);
        ~PannerProcessor() override;

        //==============================================================================
        using juce::AudioProcessor::processBlock;

        void prepareToPlay (double sampleRate, int samplesPerBlock) override;
        void releaseResources() override { reset(); }
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

        /** Sends the parameter's current value to its listeners again, this module among them. */
        void reset() override;

        juce::AudioProcessorEditor* createEditor() override;
        bool hasEditor() const override { return true; }

        juce::AudioParameterFloat* getPanParameter() const noexcept { return panParameter; }

        //==============================================================================
        /** Its host parameter "pan": +100 at normalised 0, -100 at normalised 1, whole steps. */
        static std::vector<std::unique_ptr<juce::RangedAudioParameter>> getParameters();

        /** The side the sound is on: "<" + magnitude above 0 (left), magnitude + ">" below 0 (right),
            ">C<" at 0. */
        static juce::String panValueToText (float value, int maximumLength);

        /** The value of such a text, so a host that hands a shown text back gets the same value; a plain
            number is taken as it is. */
        static float panTextToValue (const juce::String& text);

    private:
        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int, bool) override {}

        juce::dsp::Panner<float> panner;
        juce::AudioParameterFloat* panParameter = nullptr;

        std::atomic<float> requestedPan { 0.0f };
        float appliedPan = 0.0f; // audio thread
        bool firstBlock = true;  // audio thread: no block processed since prepareToPlay

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PannerProcessor)
    };
} // namespace hv
