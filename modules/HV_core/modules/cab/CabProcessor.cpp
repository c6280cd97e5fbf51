/*
 * Runs the cabinet convolution and its output level, and keeps three impulse responses ready for
 * selection. Construction decodes the two built-in files, stores each in both channels' convolvers
 * and selects the first. Afterwards a choice only names a slot, and each block goes through
 * processWithBypass to processConvolution. The level travels from the state tree to the audio
 * thread through the atomic outputGain, while a timer refills the convolvers away from the audio
 * thread.
 */
#include "CabProcessor.h"

#include "CabProcessorEditor.h"
#include "diagnostics/AudioThreadLog.h"
#include "identifiers/Identifiers.h"

#include <cmath>
#include <cstdio>

namespace
{
    constexpr float defaultOutputDb = 5.0f;
    constexpr double referenceSampleRate = 96000.0;

    /** Writes "<text><value>": through the logger where allocating is fine, else queued for the
        message thread without allocating. */
    void writeLine (bool mayAllocate, const char* text, int value)
    {
        if (mayAllocate)
        {
            juce::Logger::writeToLog (juce::String (text) + juce::String (value));
            return;
        }

        // The longest text passed here has 35 characters; with up to 11 for an int and the closing
        // zero that makes 47 bytes. snprintf would cut a longer line short.
        char line[96];
        std::snprintf (line, sizeof (line), "%s%d", text, value);
        hv::AudioThreadLog::getInstance().post (line);
    }

    void writeLine (bool mayAllocate, const char* text)
    {
        if (mayAllocate)
            juce::Logger::writeToLog (text);
        else
            hv::AudioThreadLog::getInstance().post (text);
    }
} // namespace

CabProcessor::CabProcessor (
    const char* irAData, int irASize, const char* irBData, int irBSize, double irASampleRate, double irBSampleRate)
    : HalvaneProcessorModuleBase ("Cab", 0)
{
    formatManager.registerBasicFormats();

    initialiseIR (irA, slotA, irAData, irASize, irASampleRate);
    initialiseIR (irB, slotB, irBData, irBSize, irBSampleRate);

    // Needs the slots filled above. Loading at once is possible because no block can run during
    // construction.
    setSelectedIR (0, true);

    // The linear gain is computed in valueTreePropertyChanged alone, so the level is set through
    // the tree and not stored in outputGain directly.
    moduleState.setProperty (hv::ids::convolutionOut, (double)defaultOutputDb, nullptr);

    startTimer (refillIntervalMs);
}

CabProcessor::~CabProcessor()
{
    // The Timer base would stop itself too late, after the convolvers that timerCallback uses have
    // been destroyed.
    stopTimer();
}

//==============================================================================
void CabProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    HalvaneProcessorModuleBase::prepareToPlay (sampleRate, samplesPerBlock);

    leftConvolver.prepare (sampleRate, samplesPerBlock);
    rightConvolver.prepare (sampleRate, samplesPerBlock);

    // 48000 Hz gives 1 / sqrt (0.5), about 1.414, and 192000 Hz about 0.707. A rate of 0 would
    // divide by zero, so it gets a factor of 1.
    sampleRateCompensation = sampleRate > 0.0 ? (float)(1.0 / std::sqrt (sampleRate / referenceSampleRate)) : 1.0f;
}

void CabProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Mode 0 lets the dry input through when bypassed, which is what choice 1 relies on to mean no
    // cabinet.
    processWithBypass (0, buffer, [this] (juce::AudioBuffer<float>& b) { processConvolution (b); });
}

void CabProcessor::processConvolution (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    juce::dsp::AudioBlock<float> block (buffer);

    if (numChannels > 0)
        leftConvolver.process (block.getSingleChannelBlock (0));

    // Mono runs through the left convolver alone. Channels after the second aren't convolved, but
    // the gain below still applies to them.
    if (numChannels > 1)
        rightConvolver.process (block.getSingleChannelBlock (1));

    // As the framework's whole-buffer gain does: a gain within float precision of 1 changes
    // nothing, one within float precision of 0 clears.
    const auto gain = outputGain.load (std::memory_order_relaxed) * sampleRateCompensation;

    // At 48000 Hz the default 5 dB gives 1.778 * 1.414, about 2.51; at 96000 Hz a level of 0 dB
    // gives exactly 1 and returns here.
    if (juce::approximatelyEqual (gain, 1.0f))
        return;

    if (juce::approximatelyEqual (gain, 0.0f))
        buffer.clear();
    else
        buffer.applyGain (gain);
}

// May run on the audio thread, from the first skipped block after a fade-out, as well as from
// releaseResources.
void CabProcessor::reset()
{
    leftConvolver.reset();
    rightConvolver.reset();
}

juce::AudioProcessorEditor* CabProcessor::createEditor()
{
    return new CabProcessorEditor (*this);
}

void CabProcessor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property != hv::ids::convolutionOut)
        return;

    // Read from moduleState because changes in child trees are reported here too. If the property
    // was removed, the default applies: 5 dB is 10^0.25, about 1.778.
    const auto db = (float)moduleState.getProperty (hv::ids::convolutionOut, (double)defaultOutputDb);

    // 10^(dB / 20); -100 dB and below is silence.
    outputGain.store (juce::Decibels::decibelsToGain (db, -100.0f), std::memory_order_relaxed);
}

//==============================================================================
void CabProcessor::setSelectedIR (int value, bool loadNow)
{
    // Block processing applies a changed choice on the audio thread, where nothing may allocate.
    const auto mayAllocate = loadNow || juce::MessageManager::existsAndIsCurrentThread();

    selectedIR.store (value);
    writeLine (mayAllocate, "entering setSelectedIR with value: ", value);

    // Every value except 1 asks for the bypass to end, even an unknown one, which then leaves the
    // convolvers on their last response.
    setBypassed (value == 1);

    const auto slot = slotForChoice (value);
    if (slot < 0)
        return;

    // Both convolvers are given the same responses, so the left one's refusal stands for both and
    // the right is left alone, which keeps the channels on the same response. The choice and the
    // bypass request have already changed by then.
    if (!leftConvolver.setIR (slot, loadNow))
    {
        writeLine (mayAllocate, "Trying to select an IR with sampleRate 0.0!!!");
        return;
    }

    rightConvolver.setIR (slot, loadNow);
}

void CabProcessor::setExternalImpulseResponse (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    juce::Logger::writeToLog ("entering setExternalImpulseResponse at "
                              + juce::Time::getCurrentTime().toISO8601 (true));
    juce::Logger::writeToLog ("irBuffer.getNumChannels() = " + juce::String (buffer.getNumChannels()));
    juce::Logger::writeToLog ("irBuffer.getNumSamples() = " + juce::String (buffer.getNumSamples()));
    juce::Logger::writeToLog ("sampleRate = " + juce::String (sampleRate));

    // Nothing is selected here; to make the new response heard, a caller follows with
    // setSelectedIR (2, ...).
    storeExternalImpulseResponse (buffer, sampleRate);

    juce::Logger::writeToLog ("====================================");
}

void CabProcessor::clearExternalImpulseResponse()
{
    // The kept copy and both convolver slots are emptied together so that they agree. selectedIR
    // stays as it is, even at 2.
    customIR = ImpulseResponse();
    leftConvolver.clearIR (slotCustom);
    rightConvolver.clearIR (slotCustom);
}

const ImpulseResponse& CabProcessor::getImpulseResponse (int value) const noexcept
{
    // Static, so the returned reference stays valid after the call.
    static const ImpulseResponse empty;

    switch (value)
    {
        case 0:
            return irA;
        case 2:
            return customIR;
        case 3:
            return irB;
        default:
            return empty;
    }
}

//==============================================================================
int CabProcessor::slotForChoice (int value) noexcept
{
    // Choice numbers aren't slot numbers: 2 maps to slot 1 and 3 to slot 2. Choice 1 and unknown
    // values have no slot and give -1, which must not reach a convolver.
    switch (value)
    {
        case 0:
            return slotA;
        case 2:
            return slotCustom;
        case 3:
            return slotB;
        default:
            return -1;
    }
}

void CabProcessor::initialiseIR (
    ImpulseResponse& slot, int convolverSlot, const char* data, int size, double sampleRate)
{
    if (!(sampleRate > 0.0))
    {
        juce::Logger::writeToLog ("Trying to initialize an IR with sampleRate 0.0!!!");
        return;
    }

    std::unique_ptr<juce::AudioFormatReader> reader;

    if (data != nullptr && size > 0)
        reader.reset (
            formatManager.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, (size_t)size, false)));

    if (reader == nullptr)
    {
        // The built-in files always decode; anything else leaves the slot as it was.
        juce::Logger::writeToLog ("Unable to read impulse response data");
        return;
    }

    juce::AudioBuffer<float> samples ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);

    // The given rate counts, not the file's own.
    slot = ImpulseResponse (samples, sampleRate);
    storeInConvolvers (convolverSlot, slot);
}

void CabProcessor::storeExternalImpulseResponse (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // A negative or NaN rate is refused the same way as 0.
    if (!(sampleRate > 0.0))
    {
        juce::Logger::writeToLog ("Trying to initialize an IR with sampleRate 0.0!!!");
        return;
    }

    // Reached only with a usable rate; a refused call leaves the previous custom response in
    // place.
    customIR = ImpulseResponse (buffer, sampleRate);
    storeInConvolvers (slotCustom, customIR);
}

void CabProcessor::storeInConvolvers (int convolverSlot, const ImpulseResponse& response)
{
    leftConvolver.storeIR (convolverSlot, response);
    rightConvolver.storeIR (convolverSlot, response);
}

void CabProcessor::timerCallback()
{
    // Called on the message thread, where preparing new copies can't hold up a block.
    leftConvolver.refill();
    rightConvolver.refill();
}
