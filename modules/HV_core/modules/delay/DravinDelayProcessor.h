#pragma once

#include "engine/DravinDelayDSP.h"
#include "modules/base/HalvaneProcessorModuleBase.h"

#include <array>
#include <atomic>

namespace hv
{
    /** The echo branch of the ping-pong delay. It follows the product's seven delay parameters,
        keeps six developer parameters in a tree of its own ("DravinDelayDevParams"), turns note
        values into milliseconds with the published host tempo, and drives the bucket-brigade
        engine. Its output is the echoes alone; while "Delay-On" is off it fades out and then
        outputs silence.

        Parameter reactions may run on the audio thread (automation): they only store atomics. The
        change broadcast that the editor's delay lamp listens to is sent from the message thread. */
    class DravinDelayProcessor : public HalvaneProcessorModuleBase,
                                 public juce::AudioProcessorParameter::Listener,
                                 public juce::AudioProcessorValueTreeState::Listener,
                                 public juce::ChangeBroadcaster,
                                 private juce::Timer
    {
    public:
        DravinDelayProcessor (juce::AudioProcessorValueTreeState& hostParameters, const std::atomic<double>* tempo);
        ~DravinDelayProcessor() override;

        /** Its host parameters, "Delay-On" to "Delay-Ping-Pong". The top processor owns them. */
        static std::vector<std::unique_ptr<juce::RangedAudioParameter>> getParameters();

        /** The note values of "Delay-Note"; there is no sixteenth-note triplet. */
        static const juce::StringArray& getNoteNames();

        /** Length of each note value in seconds at one beat per minute (a quarter note is 60). */
        static constexpr std::array<double, 13> noteLengthTable { 15.0, 22.5, 20.0,  30.0,  45.0,  40.0, 60.0,
                                                                  90.0, 80.0, 120.0, 180.0, 160.0, 240.0 };

        /** The developer parameters: cut-offs, high-pass, width and the ping-pong offsets. */
        static juce::AudioProcessorValueTreeState::ParameterLayout createDevParameters();

        /** The delay time in ms for a note index and tempo; 0 for an index outside the table. */
        static double noteLengthMilliseconds (int noteIndex, double bpm) noexcept;

        //==============================================================================
        void prepareToPlay (double sampleRate, int samplesPerBlock) override;
        void releaseResources() override { reset(); }
        using HalvaneProcessorModuleBase::processBlock;
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
        void reset() override;

        juce::AudioProcessorEditor* createEditor() override;
        bool hasEditor() const override { return true; }

        /** The developer parameters as a "DravinDelayDevParams" document. */
        void getStateInformation (juce::MemoryBlock& destData) override;

        /** Sets every developer parameter: to the saved value where the document has a usable one,
            else to its default. Missing or unreadable text (reported in one line) gives the defaults. */
        void setStateInformation (const void* data, int sizeInBytes) override;

        /** Makes such a document the defaults of the developer parameters, and loads it. */
        void setDefaultStateInformation (const void* data, int sizeInBytes) override;

        void parameterChanged (const juce::String& parameterID, float newValue) override;
        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int, bool) override {}

        //==============================================================================
        /** The delay time the engine was last given, in ms. */
        float getDelayTimeMilliseconds() const noexcept { return delayTimeMs.load(); }
        float getOutputLevel() const noexcept { return outputLevel.load(); }
        bool isPingPongOn() const noexcept { return pingPongOn.load(); }

        DravinDelayDSP dsp;
        std::atomic<bool> pingPongOn { false };
        const std::atomic<double>* tempoSource;
        /** The tempo last used for a synchronised time; the editor's lamp reads it. */
        std::atomic<double> currentBpm { 120.0 };
        std::atomic<float> outputLevel { 1.0f };
        juce::AudioProcessorValueTreeState& hostParameters;
        juce::AudioProcessorValueTreeState devParameters;

        juce::AudioParameterBool* delayOnParameter = nullptr;
        juce::AudioParameterFloat* delayTimeParameter = nullptr;
        juce::AudioParameterFloat* delayFeedbackParameter = nullptr;
        juce::AudioParameterFloat* delayLevelParameter = nullptr;
        juce::AudioParameterChoice* delayNoteParameter = nullptr;
        juce::AudioParameterBool* delaySyncParameter = nullptr;
        juce::AudioParameterBool* delayPingPongParameter = nullptr;

    private:
        void updateDelayTime() noexcept;
        void announceChange();
        void timerCallback() override;
        bool hasAllParameters() const noexcept;
        std::array<juce::AudioProcessorParameter*, 7> hostParameterList() const noexcept;

        /** The developer parameters of a saved document, sanitised; invalid when it isn't one. */
        juce::ValueTree readDevParameters (const void* data, int sizeInBytes);

        juce::ValueTree defaultDevParameters;
        std::atomic<float> delayTimeMs { 330.0f };
        std::atomic<bool> changePending { false };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DravinDelayProcessor)
    };
} // namespace hv
