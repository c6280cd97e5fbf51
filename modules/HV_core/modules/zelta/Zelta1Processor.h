#pragma once

#include "Zelta1DSP.h"
#include "modules/base/HalvaneProcessorModuleBase.h"

#include <atomic>
#include <cstddef>
#include <memory>

/** The neural cabinet stage after the cabinet: each channel is driven by "zeltaDrive" (dB) into
    a Zelta1DSP, whose output is mixed by "zeltaAmount" and brought back by "zeltaOutBoost"
    relative to the drive. Its bypass follows the cabinet's through the link the processor sets.

    Settings come from the module tree on the message thread and reach the audio thread as
    atomics. Saved state is not trusted: every setting is clamped to a sane range, and a value
    that isn't a number takes its default. If the model document can't be read, the stage says
    so once in the log and passes its input unchanged.
*/
class Zelta1Processor : public HalvaneProcessorModuleBase, public juce::ReferenceCountedObject
{
public:
    /** Both engines read the built-in model. */
    Zelta1Processor();

    /** Both engines read their model from the given document instead. */
    Zelta1Processor (const char* modelDocument, std::size_t numBytes);

    ~Zelta1Processor() override;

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
    /** The linear input gain from "zeltaDrive". */
    float getDriveGain() const noexcept { return driveGain.load (std::memory_order_relaxed); }

    /** The linear output gain from "zeltaOutBoost" relative to "zeltaDrive". */
    float getOutGain() const noexcept { return outGain.load (std::memory_order_relaxed); }

    /** The engines' amount from "zeltaAmount". */
    float getAmount() const noexcept { return amount.load (std::memory_order_relaxed); }

    /** False when the model document couldn't be read and the stage passes its input. */
    bool isModelLoaded() const noexcept { return leftEngine->isModelLoaded(); }

    /** Chooses both engines' kernel (see Zelta1DSP::setSimdPath). Not while processing. */
    void setSimdPath (hv::neural::SimdPath path,
                      hv::neural::DenseLoopArithmetic arithmetic = hv::neural::DenseLoopArithmetic::fused) noexcept
    {
        leftEngine->setSimdPath (path, arithmetic);
        rightEngine->setSimdPath (path, arithmetic);
    }

    /** The engine of channel 0 (left) or 1 (right). */
    const Zelta1DSP& getEngine (int channel) const noexcept { return channel == 0 ? *leftEngine : *rightEngine; }

    //==============================================================================
    static constexpr double defaultDrive = 20.0;
    static constexpr double defaultAmount = (double)0.4f;
    static constexpr double defaultOutBoost = 3.0;

    // What saved state may ask for. At -100 dB and below a gain is exactly 0.
    static constexpr double silenceDb = -100.0;
    static constexpr double maximumDriveDb = 60.0;
    static constexpr double maximumOutBoostDb = 60.0;

    /** Caps the output gain when the drive is far below the boost, so the engine's own tiny
        residue isn't lifted into an audible offset. */
    static constexpr double maximumOutGainDb = 60.0;

private:
    Zelta1Processor (std::unique_ptr<Zelta1DSP> left, std::unique_ptr<Zelta1DSP> right);

    void updateGains();
    void updateAmount();
    void processStage (juce::AudioBuffer<float>& buffer) noexcept;

    std::unique_ptr<Zelta1DSP> leftEngine;
    std::unique_ptr<Zelta1DSP> rightEngine;
    std::atomic<float> driveGain { 1.0f };
    std::atomic<float> outGain { 1.0f };
    std::atomic<float> amount { 0.4f };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Zelta1Processor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zelta1Processor)
};
