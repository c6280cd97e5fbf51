#include "IRConvolver.h"

#if TONEDIAL_HAS_FFTW
#include "ImpulseResponsePreparation.h"
#endif

namespace
{
#if TONEDIAL_HAS_FFTW
    // As the framework's convolution fades from one response to the next.
    constexpr double crossfadeSeconds = 0.05;

    bool isUsable (const ImpulseResponseCopy& copy) noexcept
    {
        return copy.samples.getNumSamples() > 0 && copy.sampleRate > 0.0;
    }
#else
    constexpr int headSize = 256;

    juce::dsp::Convolution makeConvolution (juce::dsp::ConvolutionMessageQueue* loaderQueue)
    {
        if (loaderQueue != nullptr)
            return juce::dsp::Convolution (juce::dsp::Convolution::NonUniform { headSize }, *loaderQueue);

        return juce::dsp::Convolution (juce::dsp::Convolution::NonUniform { headSize });
    }
#endif
} // namespace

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

void IRConvolver::refill()
{
    const std::lock_guard<std::mutex> lock (storeLock);

    for (int index = 0; index < maximumNumIRs; ++index)
        if (!heldIRs[(size_t)index].isEmpty() && !readyCopies[(size_t)index].hasWaitingCopy())
            readyCopies[(size_t)index].publish (makeCopy (index));
}

ImpulseResponseHandoff::Copy IRConvolver::makeCopy (int index) const
{
    const auto& response = heldIRs[(size_t)index];
    return { response.toAudioBuffer(), response.getSampleRate() };
}

#if TONEDIAL_HAS_FFTW
//==============================================================================
IRConvolver::IRConvolver (Loader* loaderQueue)
{
    if (loaderQueue == nullptr)
        ownLoader = std::make_unique<ConvolutionLoader>();

    loader = loaderQueue != nullptr ? loaderQueue : ownLoader.get();
    loader->add (loaderClient);
}

IRConvolver::~IRConvolver()
{
    loader->remove (loaderClient);
}

void IRConvolver::prepare (double sampleRate, int maximumBlockSize)
{
    {
        const std::lock_guard<std::mutex> lock (engineLock);

        preparedRate = sampleRate;
        preparedBlockSize = juce::jmax (1, maximumBlockSize);
        crossfade.reset (sampleRate, crossfadeSeconds);
        crossfadeGains.allocate ((size_t)preparedBlockSize, true);
        previousOutput.allocate ((size_t)preparedBlockSize, true);
        isPrepared.store (true, std::memory_order_release);

        // The newest response wins: one selected since the last block, else one handed over
        // whose engine isn't in use yet, else the one in use, remade for the new rate.
        ImpulseResponseCopy copy;
        auto found = takeWaiting (copy);

        if (const auto pending = pendingIR.exchange (none, std::memory_order_acq_rel); pending != none)
        {
            {
                const std::lock_guard<std::mutex> store (storeLock);
                copy = makeCopy (pending);
            }

            if (isUsable (copy))
            {
                found = true;
                irSampleRate.store (copy.sampleRate, std::memory_order_release);
                loadedIR.store (pending, std::memory_order_release);
            }
        }

        if (!found && current != nullptr)
            copy = std::move (current->source);

        install (std::move (copy));
    }

    refill();
}

void IRConvolver::reset() noexcept
{
    crossfade.setCurrentAndTargetValue (1.0f);

    if (current != nullptr && current->engine != nullptr)
        current->engine->reset();

    if (previous != nullptr)
        retired = std::move (previous);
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
    return true;
}

void IRConvolver::loadStoredCopy (int index)
{
    auto copy = [this, index]
    {
        const std::lock_guard<std::mutex> lock (storeLock);
        return makeCopy (index);
    }();

    // A cleared slot leaves an empty copy behind; what is in use stays.
    if (!isUsable (copy))
        return;

    const auto sampleRate = copy.sampleRate;

    {
        const std::lock_guard<std::mutex> lock (engineLock);

        // Anything still on its way is older than this.
        ImpulseResponseCopy older;
        takeWaiting (older);

        install (std::move (copy));
    }

    irSampleRate.store (sampleRate, std::memory_order_release);
    loadedIR.store (index, std::memory_order_release);
}

//==============================================================================
void IRConvolver::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (!isPrepared.load (std::memory_order_acquire) || block.getNumChannels() == 0)
        return;

    const auto pending = pendingIR.exchange (none, std::memory_order_acq_rel);

    // No copy ready yet (refill hasn't caught up): try again next block, unless another
    // response has been selected meanwhile.
    if (pending != none && !reloadIR (pending))
    {
        auto expected = none;
        pendingIR.compare_exchange_strong (expected, pending, std::memory_order_acq_rel);
    }

    // As the framework does: a response made ready during a crossfade waits for its end.
    if (!crossfade.isSmoothing())
        swapInReadyEngine();

    auto* samples = block.getChannelPointer (0);
    const auto numSamples = (int)block.getNumSamples();

    for (int start = 0; start < numSamples; start += preparedBlockSize)
        convolve (samples + start, juce::jmin (preparedBlockSize, numSamples - start));
}

bool IRConvolver::reloadIR (int index) noexcept
{
    // The samples go to the loader by swapping, so nothing is freed here: what comes back (a
    // request the loader never took, or an empty one) goes back to the store with this copy.
    return readyCopies[(size_t)index].take (
        [this, index] (ImpulseResponseCopy& copy)
        {
            if (!isUsable (copy))
                return;

            const auto sampleRate = copy.sampleRate;
            requests.publishBySwap (copy);

            irSampleRate.store (sampleRate, std::memory_order_release);
            loadedIR.store (index, std::memory_order_release);
        });
}

void IRConvolver::swapInReadyEngine() noexcept
{
    readyEngines.take (
        [this] (EngineCopy& copy)
        {
            if (copy.loaded == nullptr)
                return;

            // Only pointers move: the one done with goes back for the loader to free.
            auto incoming = std::move (copy.loaded);
            copy.loaded = std::move (retired);
            previous = std::move (current);
            current = std::move (incoming);

            crossfade.setCurrentAndTargetValue (1.0f);
            crossfade.setTargetValue (0.0f);
        });
}

void IRConvolver::convolve (float* samples, int numSamples) noexcept
{
    if (current == nullptr || current->engine == nullptr)
        return;

    if (!crossfade.isSmoothing())
    {
        current->engine->process (samples, samples, numSamples);
        return;
    }

    // The framework's crossfade: old × g + new × (1 - g), g falling linearly from 1 to 0.
    auto* gains = crossfadeGains.get();
    auto* old = previousOutput.get();

    for (int i = 0; i < numSamples; ++i)
        gains[i] = crossfade.getNextValue();

    if (previous != nullptr && previous->engine != nullptr)
        previous->engine->process (samples, old, numSamples);
    else
        juce::FloatVectorOperations::copy (old, samples, numSamples);

    juce::FloatVectorOperations::multiply (old, gains, numSamples);
    juce::FloatVectorOperations::multiply (gains, -1.0f, numSamples);
    juce::FloatVectorOperations::add (gains, 1.0f, numSamples);

    current->engine->process (samples, samples, numSamples);
    juce::FloatVectorOperations::multiply (samples, gains, numSamples);
    juce::FloatVectorOperations::add (samples, old, numSamples);

    if (!crossfade.isSmoothing() && previous != nullptr)
        retired = std::move (previous);
}

//==============================================================================
void IRConvolver::runLoaderWork()
{
    const std::lock_guard<std::mutex> lock (engineLock);

    if (!isPrepared.load (std::memory_order_acquire))
        return;

    ImpulseResponseCopy request;
    if (!requests.take ([&request] (ImpulseResponseCopy& copy) { request = std::move (copy); }) || !isUsable (request))
        return;

    auto loaded = std::make_unique<Loaded>();
    loaded->engine = makeEngine (request);
    loaded->source = std::move (request);

    // Frees an engine never taken, and whatever the audio thread gave back.
    readyEngines.publish ({ std::move (loaded) });
}

std::unique_ptr<PartitionedConvolution> IRConvolver::makeEngine (const ImpulseResponseCopy& copy) const
{
    const auto response = ImpulseResponsePreparation::prepare (copy.samples, copy.sampleRate, preparedRate);
    return std::make_unique<PartitionedConvolution> (
        response.getReadPointer (0), response.getNumSamples(), preparedBlockSize);
}

void IRConvolver::install (ImpulseResponseCopy&& copy)
{
    if (!isUsable (copy))
        return;

    auto loaded = std::make_unique<Loaded>();
    if (isPrepared.load (std::memory_order_acquire))
        loaded->engine = makeEngine (copy);
    loaded->source = std::move (copy);

    current = std::move (loaded);
    previous.reset();
    retired.reset();
    crossfade.setCurrentAndTargetValue (1.0f);
}

bool IRConvolver::takeWaiting (ImpulseResponseCopy& copy)
{
    auto found = false;

    // An engine waiting was made from an older hand-over than a request waiting.
    readyEngines.take (
        [&] (EngineCopy& waiting)
        {
            if (waiting.loaded != nullptr && isUsable (waiting.loaded->source))
            {
                copy = std::move (waiting.loaded->source);
                found = true;
            }
            waiting.loaded.reset();
        });

    requests.take (
        [&] (ImpulseResponseCopy& waiting)
        {
            if (isUsable (waiting))
            {
                copy = std::move (waiting);
                found = true;
            }
        });

    return found;
}

#else
IRConvolver::IRConvolver (Loader* loaderQueue)
    : convolution (makeConvolution (loaderQueue))
{
}

IRConvolver::~IRConvolver() = default;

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
#endif
