#include "Zelta1Processor.h"

#include "ZeltaProcessorEditor.h"
#include "identifiers/Identifiers.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace
{
    /** A setting as a number: numbers as they are, text only when all of it is a number (read
        without the locale, so "20.7" is 20.7 everywhere). Anything else, NaN and text beyond the
        double range included, gives the fallback. */
    double toNumber (const juce::var& value, double fallback)
    {
        auto number = fallback;

        if (value.isInt() || value.isInt64() || value.isDouble())
        {
            number = (double)value;
        }
        else if (value.isString())
        {
            const auto text = value.toString().trim().toStdString();
            const auto* begin = text.data();
            const auto* end = begin + text.size();

            // from_chars takes a minus sign but no plus.
            if (begin != end && *begin == '+')
                ++begin;

            double parsed = 0.0;
            const auto [stop, error] = std::from_chars (begin, end, parsed);

            if (begin != end && error == std::errc() && stop == end)
                number = parsed;
        }

        return std::isnan (number) ? fallback : number;
    }

    float
    readSetting (const juce::ValueTree& tree, const juce::Identifier& key, double fallback, double low, double high)
    {
        return (float)juce::jlimit (low, high, toNumber (tree.getProperty (key), fallback));
    }

    /** 10^(dB / 20); -100 dB and below is silence. */
    float toGain (float db) noexcept
    {
        return juce::Decibels::decibelsToGain (db, (float)Zelta1Processor::silenceDb);
    }
} // namespace

//==============================================================================
Zelta1Processor::Zelta1Processor()
    : Zelta1Processor (std::make_unique<Zelta1DSP>(), std::make_unique<Zelta1DSP>())
{
}

Zelta1Processor::Zelta1Processor (const char* modelDocument, std::size_t numBytes)
    : Zelta1Processor (std::make_unique<Zelta1DSP> (modelDocument, numBytes),
                       std::make_unique<Zelta1DSP> (modelDocument, numBytes))
{
}

Zelta1Processor::Zelta1Processor (std::unique_ptr<Zelta1DSP> left, std::unique_ptr<Zelta1DSP> right)
    : HalvaneProcessorModuleBase ("Zelta1", 0)
    , leftEngine (std::move (left))
    , rightEngine (std::move (right))
{
    if (!leftEngine->isModelLoaded())
        juce::Logger::writeToLog ("Zelta1: the cabinet model could not be read, the stage passes its input: "
                                  + juce::String (leftEngine->getLoadProblem()));

    // The tree already has this module as its listener, so these set the gains and amount too.
    moduleState.setProperty (hv::ids::zeltaDrive, defaultDrive, nullptr);
    moduleState.setProperty (hv::ids::zeltaAmount, defaultAmount, nullptr);
    moduleState.setProperty (hv::ids::zeltaOutBoost, defaultOutBoost, nullptr);
}

Zelta1Processor::~Zelta1Processor()
{
    juce::Logger::writeToLog ("Zelta1Processor::~Zelta1Processor()");
    masterReference.clear();

    rightEngine.reset();
    leftEngine.reset();
}

//==============================================================================
void Zelta1Processor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    HalvaneProcessorModuleBase::prepareToPlay (sampleRate, samplesPerBlock);

    leftEngine->prepare (sampleRate);
    rightEngine->prepare (sampleRate);
}

void Zelta1Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    processWithBypass (0, buffer, [this] (juce::AudioBuffer<float>& b) { processStage (b); });
}

void Zelta1Processor::processStage (juce::AudioBuffer<float>& buffer) noexcept
{
    // Both engines read the same document: without a model the whole stage is transparent,
    // drive and output gain included.
    if (!leftEngine->isModelLoaded())
        return;

    const auto currentAmount = amount.load (std::memory_order_relaxed);
    leftEngine->setAmount (currentAmount);
    rightEngine->setAmount (currentAmount);

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (const auto drive = driveGain.load (std::memory_order_relaxed); drive != 1.0f)
        buffer.applyGain (drive);

    if (numChannels > 0)
        leftEngine->process (buffer.getWritePointer (0), numSamples);

    if (numChannels > 1)
        rightEngine->process (buffer.getWritePointer (1), numSamples);

    if (const auto out = outGain.load (std::memory_order_relaxed); out != 1.0f)
        buffer.applyGain (out);
}

void Zelta1Processor::reset()
{
    leftEngine->reset();
    rightEngine->reset();
}

juce::AudioProcessorEditor* Zelta1Processor::createEditor()
{
    return new ZeltaProcessorEditor (*this);
}

//==============================================================================
void Zelta1Processor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Properties of child trees reach this listener too; only the module's own count.
    if (tree != moduleState)
        return;

    if (property == hv::ids::zeltaAmount)
        updateAmount();
    else if (property == hv::ids::zeltaDrive || property == hv::ids::zeltaOutBoost)
        updateGains();
}

void Zelta1Processor::updateAmount()
{
    amount.store (readSetting (moduleState, hv::ids::zeltaAmount, defaultAmount, 0.0, 1.0), std::memory_order_relaxed);
}

void Zelta1Processor::updateGains()
{
    const auto drive = readSetting (moduleState, hv::ids::zeltaDrive, defaultDrive, silenceDb, maximumDriveDb);
    const auto boost = readSetting (moduleState, hv::ids::zeltaOutBoost, defaultOutBoost, silenceDb, maximumOutBoostDb);

    driveGain.store (toGain (drive), std::memory_order_relaxed);
    outGain.store (toGain (juce::jmin (boost - drive, (float)maximumOutGainDb)), std::memory_order_relaxed);
}
