#include "ToneDialEngine.h"

#include "LstmModelReader.h"
#include "resources/ModelData.h"

#include <algorithm>
#include <cmath>
#include <string>

template <int F, int L, int O>
ToneDialEngine<F, L, O>::ToneDialEngine() = default;

template <int F, int L, int O>
ToneDialEngine<F, L, O>::~ToneDialEngine() = default;

//==============================================================================
namespace
{
    template <typename Model>
    void reportNotLoaded (const Model& model, const juce::String& documentName, const juce::String& problem)
    {
        juce::Logger::writeToLog ("ToneDialEngine: model \"" + documentName + "\" (" + juce::String (Model::hiddenSize)
                                  + " units) not loaded: " + problem + "; "
                                  + (model.hasWeights() ? "keeping the previous weights" : "the model stays silent"));
    }
} // namespace

template <int F, int L, int O>
template <typename Model>
bool ToneDialEngine<F, L, O>::loadDocument (Model& model,
                                            const juce::String& documentName,
                                            const char* text,
                                            std::size_t numBytes)
{
    hv::neural::LstmWeightSet weights;
    std::string problem;

    if (!hv::neural::LstmModelReader::read (text, numBytes, Model::hiddenSize, weights, problem))
    {
        reportNotLoaded (model, documentName, juce::String (problem));
        return false;
    }

    if (!model.setWeights (weights))
    {
        reportNotLoaded (model, documentName, "its weights do not fit the model");
        return false;
    }

    return true;
}

template <int F, int L, int O>
template <typename Model>
bool ToneDialEngine<F, L, O>::loadFromCatalogue (Model& model, const juce::String& documentName)
{
    int numBytes = 0;
    const char* data = ModelData::getNamedResource (documentName.toRawUTF8(), numBytes);

    if (data == nullptr)
    {
        reportNotLoaded (model, documentName, "it is not in the model catalogue");
        return false;
    }

    return loadDocument (model, documentName, data, static_cast<std::size_t> (std::max (0, numBytes)));
}

template <int F, int L, int O>
bool ToneDialEngine<F, L, O>::loadModel (const juce::String& documentName, double)
{
    // Both models run at the one rate the engine is driven at; the argument is informative.
    return loadFromCatalogue (fullModel, documentName);
}

template <int F, int L, int O>
bool ToneDialEngine<F, L, O>::loadModels (const juce::String& fullDocumentName,
                                          const juce::String& lighterDocumentName,
                                          double)
{
    const bool fullLoaded = loadFromCatalogue (fullModel, fullDocumentName);
    const bool lighterLoaded = loadFromCatalogue (lighterModel, lighterDocumentName);
    return fullLoaded && lighterLoaded;
}

template <int F, int L, int O>
bool ToneDialEngine<F, L, O>::loadFullModelDocument (const juce::String& documentName, std::string_view text)
{
    return loadDocument (fullModel, documentName, text.data(), text.size());
}

template <int F, int L, int O>
bool ToneDialEngine<F, L, O>::loadLighterModelDocument (const juce::String& documentName, std::string_view text)
{
    return loadDocument (lighterModel, documentName, text.data(), text.size());
}

//==============================================================================
template <int F, int L, int O>
void ToneDialEngine<F, L, O>::prepare (int maximumBlockSize, double sampleRate)
{
    const int blockSize = std::max (1, maximumBlockSize);

    fullModel.reset();
    lighterModel.reset();

    // The smoother keeps room for blocks one sample longer than the maximum: a block converted
    // to the model's rate can be.
    driveSmoother.prepare (sampleRate, blockSize);
    driveSmoother.reset (drive.load());
    driveJumpPending.store (false);

    warmUpBuffer.assign (static_cast<std::size_t> (blockSize), 0.0f);
    warmUpDrive.assign (static_cast<std::size_t> (blockSize), 1.0f);
    prepared = true;

    warmUp (blockSize, sampleRate);
}

template <int F, int L, int O>
void ToneDialEngine<F, L, O>::warmUp (int blockSize, double sampleRate)
{
    // Settle both models on a near-silent input, so that the first real block does not start
    // with the transient of the zero state. The drive is 1 whatever the knob: every preparation
    // leaves the same state, and a knob set just after preparing sounds as one set before it.
    const double wanted = std::isfinite (sampleRate) ? sampleRate * warmUpSeconds : 0.0;
    const auto samplesToRun = static_cast<long long> (std::clamp (wanted, 0.0, 1.0e9));

    for (long long done = 0; done < samplesToRun; done += blockSize)
    {
        std::fill (warmUpBuffer.begin(), warmUpBuffer.end(), warmUpLevel);
        lighterModel.process (warmUpBuffer.data(), warmUpDrive.data(), blockSize);

        std::fill (warmUpBuffer.begin(), warmUpBuffer.end(), warmUpLevel);
        fullModel.process (warmUpBuffer.data(), warmUpDrive.data(), blockSize);
    }
}

template <int F, int L, int O>
void ToneDialEngine<F, L, O>::setUsePerfModel (bool shouldUsePerfModel) noexcept
{
    usePerfModel.store (shouldUsePerfModel, std::memory_order_relaxed);
}

template <int F, int L, int O>
void ToneDialEngine<F, L, O>::reset() noexcept
{
    fullModel.reset();
    lighterModel.reset();
}

template <int F, int L, int O>
void ToneDialEngine<F, L, O>::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = static_cast<int> (block.getNumSamples());

    if (numSamples == 0 || block.getNumChannels() == 0)
        return;

    float* samples = block.getChannelPointer (0);

    if (!prepared)
    {
        std::fill (samples, samples + numSamples, 0.0f);
        return;
    }

    const bool runLighter = usePerfModel.load (std::memory_order_relaxed);
    const float targetDrive = drive.load (std::memory_order_relaxed);

    if (driveJumpPending.exchange (false))
        driveSmoother.reset (targetDrive);

    // Longer blocks than prepared for run in pieces; the ramp simply carries on across them.
    const int chunkSize = driveSmoother.getBufferCapacity();

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);
        driveSmoother.process (targetDrive, count);

        if (runLighter)
            lighterModel.process (samples + start, driveSmoother.getSmoothedBuffer(), count);
        else
            fullModel.process (samples + start, driveSmoother.getSmoothedBuffer(), count);
    }

    if (const float offset = dcOffset.load (std::memory_order_relaxed); offset != 0.0f)
        juce::FloatVectorOperations::add (samples, -offset, numSamples);

    if (const float gain = outputGain.load (std::memory_order_relaxed); gain != 1.0f)
        juce::FloatVectorOperations::multiply (samples, gain, numSamples);
}

//==============================================================================
template <int F, int L, int O>
void ToneDialEngine<F, L, O>::setDriveRange (float minimumDecibels, float maximumDecibels)
{
    if (std::isfinite (minimumDecibels) && std::isfinite (maximumDecibels) && minimumDecibels < maximumDecibels)
        driveRange = juce::NormalisableRange<float> (minimumDecibels, maximumDecibels);
}

template <int F, int L, int O>
void ToneDialEngine<F, L, O>::setKnobRange (float minimumKnob, float maximumKnob)
{
    if (std::isfinite (minimumKnob) && std::isfinite (maximumKnob) && minimumKnob < maximumKnob)
        knobRange = juce::NormalisableRange<float> (minimumKnob, maximumKnob);
}

template <int F, int L, int O>
void ToneDialEngine<F, L, O>::setDCOffset (float offset)
{
    dcOffset.store (std::isfinite (offset) ? offset : 0.0f);
}

template <int F, int L, int O>
void ToneDialEngine<F, L, O>::setOutputGainDecibels (float decibels)
{
    // NaN counts as 0 dB; -inf is silence, as anything at or below -100 dB.
    const float usable = std::isnan (decibels) ? 0.0f : std::min (decibels, 100.0f);
    outputGain.store (juce::Decibels::decibelsToGain (usable, -100.0f));
}

template <int F, int L, int O>
void ToneDialEngine<F, L, O>::setKnob (bool force, float knob) noexcept
{
    if (std::isnan (knob))
        return;

    // The knob's position in its range, 0..1, picks the drive in decibels linearly.
    const float position = knobRange.convertTo0to1 (knobRange.snapToLegalValue (knob));
    const float decibels = driveRange.convertFrom0to1 (position);
    drive.store (juce::Decibels::decibelsToGain (decibels, -100.0f), std::memory_order_relaxed);

    if (force)
        driveJumpPending.store (true);
}

template <int F, int L, int O>
void ToneDialEngine<F, L, O>::setSimdPath (hv::neural::SimdPath path) noexcept
{
    fullModel.setSimdPath (path);
    lighterModel.setSimdPath (path);
}

template class ToneDialEngine<40, 32, 1>;
