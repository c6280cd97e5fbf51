#pragma once

#include "LstmModel.h"
#include "ToneDialEngineBase.h"
#include "dsp/SmoothedBufferValue.h"

#include <atomic>
#include <string_view>
#include <vector>

/** The amplifier engine: a full LSTM model of fullHiddenSize units and a lighter one of
    lighterHiddenSize units, each with a dense layer to one output, of which one runs.

    The knob sets a drive gain on the model's input, from -50 dB at 0 to +10 dB at 1, smoothed
    per sample over 0.05 s. Weights come from JSON model documents in the model catalogue (or
    from text); a document that is missing or malformed is reported in one line and changes
    nothing, and a model that never got weights outputs silence.
*/
template <int fullHiddenSize, int lighterHiddenSize, int numOutputs>
class ToneDialEngine final : public ToneDialEngineBase
{
    static_assert (numOutputs == 1, "the models have one output");

public:
    using FullModel = hv::neural::LstmModel<fullHiddenSize, hv::neural::ActivationOrder::full>;
    using LighterModel = hv::neural::LstmModel<lighterHiddenSize, hv::neural::ActivationOrder::lighter>;

    ToneDialEngine();
    ~ToneDialEngine() override;

    //==============================================================================
    bool loadModel (const juce::String& documentName, double sampleRate) override;
    bool loadModels (const juce::String& fullDocumentName,
                     const juce::String& lighterDocumentName,
                     double sampleRate) override;

    /** Loads a model document given as text; documentName only names it in a diagnostic. */
    bool loadFullModelDocument (const juce::String& documentName, std::string_view text);
    bool loadLighterModelDocument (const juce::String& documentName, std::string_view text);

    //==============================================================================
    void prepare (int maximumBlockSize, double sampleRate) override;
    void setUsePerfModel (bool shouldUsePerfModel) noexcept override;
    void reset() noexcept override;
    void process (const juce::dsp::AudioBlock<float>& block) noexcept override;

    //==============================================================================
    void setDriveRange (float minimumDecibels, float maximumDecibels) override;
    void setKnobRange (float minimumKnob, float maximumKnob) override;
    void setDCOffset (float offset) override;
    void setOutputGainDecibels (float decibels) override;
    void setKnob (bool force, float knob) noexcept override;

    //==============================================================================
    /** The drive the knob asks for, as a gain. */
    float getDrive() const noexcept { return drive.load (std::memory_order_relaxed); }

    /** Where the drive ramp stands after the last block. */
    float getSmoothedDrive() const noexcept { return driveSmoother.getCurrentValue(); }

    bool isUsingPerfModel() const noexcept { return usePerfModel.load (std::memory_order_relaxed); }

    /** Runs both models on the given kernels (the best the CPU has by default). */
    void setSimdPath (hv::neural::SimdPath path) noexcept;

    const FullModel& getFullModel() const noexcept { return fullModel; }
    const LighterModel& getLighterModel() const noexcept { return lighterModel; }

private:
    static constexpr float warmUpLevel = 1.0e-6f;
    static constexpr double warmUpSeconds = 0.1;

    template <typename Model>
    bool loadDocument (Model& model, const juce::String& documentName, const char* text, std::size_t numBytes);

    template <typename Model>
    bool loadFromCatalogue (Model& model, const juce::String& documentName);

    void warmUp (int blockSize, double sampleRate);

    FullModel fullModel;
    LighterModel lighterModel;

    hv::SmoothedBufferValue<float, juce::ValueSmoothingTypes::Linear> driveSmoother;
    std::vector<float> warmUpBuffer;
    std::vector<float> warmUpDrive;
    bool prepared = false;

    juce::NormalisableRange<float> knobRange { 0.0f, 1.0f };
    juce::NormalisableRange<float> driveRange { -50.0f, 10.0f };

    std::atomic<float> drive { juce::Decibels::decibelsToGain (-50.0f) }; // knob 0 until set
    std::atomic<bool> driveJumpPending { false };
    std::atomic<bool> usePerfModel { false };
    std::atomic<float> dcOffset { 0.0f };
    std::atomic<float> outputGain { 1.0f };

    JUCE_DECLARE_NON_COPYABLE (ToneDialEngine)
};

extern template class ToneDialEngine<40, 32, 1>;
