#pragma once

#include "Biquad.h"
#include "BiquadHandoff.h"
#include "modules/base/HalvaneProcessorModuleBase.h"

#include <array>
#include <atomic>
#include <vector>

namespace hv
{
    /** The seven-band equaliser in front of the amplifier: low cut, low shelf, three peaks, high
        shelf and high cut, each a second-order section of the framework's designs with its own on
        switch, all set through the module tree (band prefix + "Freq", "Q", "Gain", "On").

        Tree changes are designed on the thread that makes them and handed to the audio thread
        through a sequence lock per band; blocks copy the newest coefficients into their filter
        states before filtering, so nothing the audio thread reads is ever freed or reallocated.

        Values from saved states are sanitised at design time: frequencies are kept within
        [2 Hz, 0.49 x rate], Q (after the division by sqrt 2) at 0.01 or more, and a property that is
        missing or isn't a finite number takes its constructor default.
    */
    class SimpleEQProcessor : public HalvaneProcessorModuleBase
    {
    public:
        enum BandType
        {
            highPass = 0,
            lowShelf = 1,
            peak = 2,
            highShelf = 3,
            lowPass = 4
        };

        static constexpr int numBands = 7;

        SimpleEQProcessor();
        ~SimpleEQProcessor() override;

        //==============================================================================
        using juce::AudioProcessor::processBlock;

        void prepareToPlay (double sampleRate, int samplesPerBlock) override;
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
        void reset() override;

        juce::AudioProcessorEditor* createEditor() override;
        bool hasEditor() const override { return true; }

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

        //==============================================================================
        /** Designs band bandIndex from its settings at the current rate and hands it to the audio
            thread. Call from the thread that changes the tree, one at a time. */
        void updateBand (int bandIndex);

        /** The tree keys of one band; gain is null for the two cut bands. */
        struct BandProperties
        {
            const juce::Identifier& frequency;
            const juce::Identifier& q;
            const juce::Identifier* gain;
            const juce::Identifier& on;
            const char* name;
        };

        static const BandProperties& getBandProperties (int bandIndex);

    private:
        struct Band
        {
            // Written by the thread that changes the tree.
            int type = peak;
            float frequency = 100.0f;
            float q = 0.70710677f; // 1 / sqrt 2
            float gain = 1.0f;

            std::atomic<bool> on { false };
            BiquadHandoff design;

            // Audio thread: one section per channel, sized in prepareToPlay.
            std::vector<Biquad> filters;
        };

        void applyProperty (int bandIndex, const juce::Identifier& property);

        double sampleRate = 44100.0;
        std::array<Band, numBands> bands;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleEQProcessor)
    };
} // namespace hv
