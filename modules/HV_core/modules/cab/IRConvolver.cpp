#include "IRConvolver.h"

namespace
{
    constexpr int headSize = 256;

    juce::dsp::Convolution makeConvolution (juce::dsp::ConvolutionMessageQueue* loaderQueue)
    {
        if (loaderQueue != nullptr)
            return juce::dsp::Convolution (juce::dsp::Convolution::NonUniform { headSize }, *loaderQueue);

        return juce::dsp::Convolution (juce::dsp::Convolution::NonUniform { headSize });
    }
} // namespace

IRConvolver::IRConvolver (juce::dsp::ConvolutionMessageQueue* loaderQueue)
    : convolution (makeConvolution (loaderQueue))
{
}

//==============================================================================
void IRConvolver::prepare (double sampleRate, int maximumBlockSize)
{
    spec = { sampleRate, (juce::uint32)juce::jmax (1, maximumBlockSize), 1 };

    // Loaded before preparing, so that the framework builds it for the new rate right here.
    const auto pending = pendingIR.exchange (none, std::memory_order_acq_rel);
    if (pending != none)
        loadStoredCopy (pending);

    // The framework keeps the response it was given and remakes its engine from it.
    convolution.prepare (spec);
    isPrepared = true;

    refill();
}

void IRConvolver::reset() noexcept
{
    convolution.reset();
}

//==============================================================================
bool IRConvolver::storeIR (int index, const ImpulseResponse& response)
{
    if (!isValidIndex (index) || response.isEmpty())
        return false;

    const std::lock_guard<std::mutex> lock (storeLock);
    heldIRs[(size_t)index] = response;
    readyCopies[(size_t)index].publish (makeCopy (index));
    storedRates[(size_t)index].store (response.getSampleRate(), std::memory_order_release);
    return true;
}

void IRConvolver::clearIR (int index)
{
    if (!isValidIndex (index))
        return;

    auto expected = index;
    pendingIR.compare_exchange_strong (expected, none, std::memory_order_acq_rel);

    const std::lock_guard<std::mutex> lock (storeLock);
    storedRates[(size_t)index].store (0.0, std::memory_order_release);
    heldIRs[(size_t)index] = ImpulseResponse();
    readyCopies[(size_t)index].publish ({}); // frees a copy still waiting
}

bool IRConvolver::hasIR (int index) const noexcept
{
    return isValidIndex (index) && storedRates[(size_t)index].load (std::memory_order_acquire) != 0.0;
}

bool IRConvolver::setIR (int index, bool loadNow)
{
    if (!hasIR (index))
        return false;

    if (!loadNow)
    {
        pendingIR.store (index, std::memory_order_release);
        return true;
    }

    pendingIR.store (none, std::memory_order_release);
    loadStoredCopy (index);

    // Preparing again makes the framework build the new engine on this thread, so the response
    // is in use from the next block on rather than after a crossfade.
    if (isPrepared)
        convolution.prepare (spec);

    return true;
}

void IRConvolver::refill()
{
    const std::lock_guard<std::mutex> lock (storeLock);

    for (int index = 0; index < maximumNumIRs; ++index)
        if (!heldIRs[(size_t)index].isEmpty() && !readyCopies[(size_t)index].hasWaitingCopy())
            readyCopies[(size_t)index].publish (makeCopy (index));
}

//==============================================================================
void IRConvolver::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (!isPrepared || block.getNumChannels() == 0)
        return;

    const auto pending = pendingIR.exchange (none, std::memory_order_acq_rel);

    // No copy ready yet (refill hasn't caught up): try again next block, unless another
    // response has been selected meanwhile.
    if (pending != none && !reloadIR (pending))
    {
        auto expected = none;
        pendingIR.compare_exchange_strong (expected, pending, std::memory_order_acq_rel);
    }

    auto channel = block.getSingleChannelBlock (0);
    const auto numSamples = channel.getNumSamples();
    const auto maximumBlockSize = (size_t)spec.maximumBlockSize;

    for (size_t start = 0; start < numSamples; start += maximumBlockSize)
    {
        auto part = channel.getSubBlock (start, juce::jmin (maximumBlockSize, numSamples - start));
        convolution.process (juce::dsp::ProcessContextReplacing<float> (part));
    }
}

//==============================================================================
bool IRConvolver::reloadIR (int index) noexcept
{
    // The framework's load request shares unguarded state with its processing, so while blocks
    // run only the block itself may make it. The samples move into the convolution, whose loader
    // frees them on its own thread.
    return readyCopies[(size_t)index].take ([this, index] (ImpulseResponseHandoff::Copy& copy)
                                            { load (std::move (copy.samples), copy.sampleRate, index); });
}

void IRConvolver::loadStoredCopy (int index)
{
    auto copy = [this, index]
    {
        const std::lock_guard<std::mutex> lock (storeLock);
        return makeCopy (index);
    }();

    load (std::move (copy.samples), copy.sampleRate, index);
}

void IRConvolver::load (juce::AudioBuffer<float>&& samples, double sampleRate, int index)
{
    // A cleared slot leaves an empty copy behind; the convolution keeps what it has.
    if (samples.getNumSamples() == 0 || !(sampleRate > 0.0))
        return;

    convolution.loadImpulseResponse (std::move (samples),
                                     sampleRate,
                                     juce::dsp::Convolution::Stereo::no,
                                     juce::dsp::Convolution::Trim::yes,
                                     juce::dsp::Convolution::Normalise::yes);

    irSampleRate.store (sampleRate, std::memory_order_release);
    loadedIR.store (index, std::memory_order_release);
}

ImpulseResponseHandoff::Copy IRConvolver::makeCopy (int index) const
{
    const auto& response = heldIRs[(size_t)index];
    return { response.toAudioBuffer(), response.getSampleRate() };
}
