#pragma once

#include "MonoturnAmpDSP.h"
#include "modules/base/HalvaneProcessorModuleBase.h"

/** The amplifier module: one MonoturnAmpDSP per channel (left on channel 0, right on channel 1),
    driven by the gain knob through getDsp().

    Its tree properties "ampClipperIn", "ampClipperOut" and "ampDspOut" (decibels) reach both DSPs
    whenever they change. Saved state is outside input: a value that isn't a finite number takes
    the property's default, and numbers are clamped to -100..24 dB. The module's own bypass switch
    returns the block untouched, with no crossfade.
*/
class AmpProcessor : public HalvaneProcessorModuleBase
{
public:
    AmpProcessor();
    ~AmpProcessor() override;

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
    /** The DSP of channel 0 (left) or 1 (right). */
    MonoturnAmpDSP& getDsp (int channel) noexcept { return channel == 0 ? leftDsp : rightDsp; }

    /** The values the properties take when missing or unusable. */
    static constexpr double defaultClipperIn = -3.0;
    static constexpr double defaultClipperOut = 3.0;
    static constexpr double defaultDspOut = 0.0;

    /** A property's value in decibels: its default when it isn't a finite number, otherwise
        clamped to the DSP's range. */
    static float readDecibels (const juce::ValueTree& tree, const juce::Identifier& property, double defaultValue);

private:
    MonoturnAmpDSP leftDsp, rightDsp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpProcessor)
};
