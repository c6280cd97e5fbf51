/*
 * Convolves a stream with a long response by overlap-save. The constructor stores the response as
 * scaled spectra; process() cuts its input at partition boundaries, and processPart() transforms
 * the partly filled partition afresh and adds what the older partitions contribute. That
 * contribution is built ahead in nextSum and moves to olderSum when a partition starts. fill,
 * newest and nextSumTerms tie these steps together, so they have to change in step.
 */
#include "PartitionedConvolution.h"
#include "SpectrumKernels.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
    // Shorter partitions would make tiny blocks multiply every partition far too often.
    constexpr int minimumPartitionSize = 64;
    constexpr int binsPerVector = 16;

    // A block size of 480 gives 512, while 32 or 0 gives the minimum of 64.
    int partitionSizeFor (int maximumBlockSize)
    {
        return juce::jmax (minimumPartitionSize, juce::nextPowerOfTwo (juce::jmax (1, maximumBlockSize)));
    }

    // Exact zeros alone count, of either sign; a very quiet signal still takes the full path.
    bool isSilent (const float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            if (samples[i] != 0.0f)
                return false;
        return true;
    }

} // namespace

void PartitionedConvolution::FftwDeleter::operator() (void* memory) const noexcept
{
    fftwf_free (memory);
}

PartitionedConvolution::Buffer PartitionedConvolution::allocate (size_t numFloats)
{
    // At least one float is requested, so that a null result can only mean failure.
    auto* memory = fftwf_alloc_real (juce::jmax ((size_t)1, numFloats));
    if (memory == nullptr)
        throw std::bad_alloc();

    std::fill (memory, memory + numFloats, 0.0f);
    return Buffer (memory);
}

// For blocks of 512 and a response of 2000 samples: fftSize 1024, numBins 513, binStride 528,
// spectrumFloats 1056, numPartitions 4 and silenceToForget 3072. Members initialise in declaration
// order, so the sizes must stay declared ahead of the buffers that use them.
PartitionedConvolution::PartitionedConvolution (const float* response, int responseLength, int maximumBlockSize)
    : partitionSize (partitionSizeFor (maximumBlockSize))
    , fftSize (2 * partitionSize)
    , numBins (partitionSize + 1)
    , binStride ((numBins + binsPerVector - 1) / binsPerVector * binsPerVector)
    , spectrumFloats (2 * (size_t)binStride)
    , numPartitions (juce::jmax (1, (responseLength + partitionSize - 1) / partitionSize))
    , plans (FftwPlans::get (fftSize))
    , frame (allocate ((size_t)fftSize))
    , timeOut (allocate ((size_t)fftSize))
    , complexScratch (allocate (2 * (size_t)numBins))
    , responseSpectra (allocate ((size_t)numPartitions * spectrumFloats))
    , inputSpectra (allocate ((size_t)numPartitions * spectrumFloats))
    , olderSum (allocate (spectrumFloats))
    , nextSum (allocate (spectrumFloats))
    , multiplyAccumulate (SpectrumKernels::getBest())
    , silenceToForget ((long long)(numPartitions + 2) * partitionSize)
{
    // The inverse transform is unscaled: its 1 / fftSize goes into the response.
    const auto scale = 1.0f / (float)fftSize;
    auto* complex = reinterpret_cast<fftwf_complex*> (complexScratch.get());

    for (int p = 0; p < numPartitions; ++p)
    {
        // The second half stays zero, which keeps the circular product's wrap-around out of the
        // half that is read back. An empty response leaves one all-zero partition, hence silent
        // output.
        std::fill (frame.get(), frame.get() + fftSize, 0.0f);

        const auto start = p * partitionSize;
        const auto length = juce::jmin (partitionSize, responseLength - start);
        if (length > 0)
            std::copy (response + start, response + start + length, frame.get());

        fftwf_execute_dft_r2c (plans.forward, frame.get(), complex);

        auto* re = spectrumAt (responseSpectra.get(), p);
        auto* im = re + binStride;

        for (int bin = 0; bin < numBins; ++bin)
        {
            re[bin] = complex[bin][0] * scale;
            im[bin] = complex[bin][1] * scale;
        }
    }

    // frame still holds the last piece of the response, which would otherwise be taken for past
    // input.
    reset();
}

PartitionedConvolution::~PartitionedConvolution() = default;

void PartitionedConvolution::reset() noexcept
{
    std::fill (frame.get(), frame.get() + fftSize, 0.0f);
    std::fill (inputSpectra.get(), inputSpectra.get() + (size_t)numPartitions * spectrumFloats, 0.0f);
    clearSums();
    fill = 0;
    newest = 0;
    silentRun = silenceToForget;
}

void PartitionedConvolution::clearSums() noexcept
{
    if (sumsAreZero)
        return;

    std::fill (olderSum.get(), olderSum.get() + spectrumFloats, 0.0f);
    std::fill (nextSum.get(), nextSum.get() + spectrumFloats, 0.0f);
    // Zero sums are already complete, since the input partitions they cover are silent. Marking
    // the terms as done keeps a block that arrives mid-partition from working through them.
    nextSumTerms = juce::jmax (0, numPartitions - 2);
    sumsAreZero = true;
}

void PartitionedConvolution::process (const float* input, float* output, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        // With partitions of 64, fill at 48 and 100 samples, the parts are 16, 64 and 20.
        const auto part = juce::jmin (numSamples - done, partitionSize - fill);
        processPart (input + done, output + done, part);
        done += part;
    }
}

void PartitionedConvolution::processPart (const float* input, float* output, int numSamples) noexcept
{
    const auto silent = isSilent (input, numSamples);

    if (silent && silentRun >= silenceToForget)
    {
        // Every buffer already holds zeros, and would again after this part.
        std::fill (output, output + numSamples, 0.0f);
        clearSums();
    }
    else
    {
        silentRun = silent ? silentRun + numSamples : 0;
        sumsAreZero = false;

        if (fill == 0)
            startPartition();

        // Has to follow startPartition(), which empties nextSum. Passing the fill level after this
        // part completes the sum exactly when the partition is full.
        sumForNextPartition (fill + numSamples);

        std::copy (input, input + numSamples, frame.get() + partitionSize + fill);

        auto* complex = reinterpret_cast<fftwf_complex*> (complexScratch.get());
        fftwf_execute_dft_r2c (plans.forward, frame.get(), complex);

        auto* xRe = spectrumAt (inputSpectra.get(), newest);
        auto* xIm = xRe + binStride;
        const auto* hRe = responseSpectra.get();
        const auto* hIm = hRe + binStride;
        const auto* sRe = olderSum.get();
        const auto* sIm = sRe + binStride;

        for (int bin = 0; bin < numBins; ++bin)
        {
            const auto re = complex[bin][0];
            const auto im = complex[bin][1];
            // Each transform overwrites the slot, so a full partition leaves its complete spectrum
            // there for the partitions that follow.
            xRe[bin] = re;
            xIm[bin] = im;
            complex[bin][0] = sRe[bin] + (re * hRe[bin] - im * hIm[bin]);
            complex[bin][1] = sIm[bin] + (re * hIm[bin] + im * hRe[bin]);
        }

        fftwf_execute_dft_c2r (plans.inverse, complex, timeOut.get());
        // Only the second half is free of wrap-around. With partitionSize 64, fill 16 and 32
        // samples, the output comes from indices 80 to 111.
        std::copy (timeOut.get() + partitionSize + fill, timeOut.get() + partitionSize + fill + numSamples, output);
    }

    fill += numSamples;

    if (fill == partitionSize)
    {
        // The full partition becomes the past half. The zeros behind it stand for samples that
        // have not arrived when a part-filled frame is transformed.
        std::copy (frame.get() + partitionSize, frame.get() + fftSize, frame.get());
        std::fill (frame.get() + partitionSize, frame.get() + fftSize, 0.0f);
        // Stepping backwards makes (newest + j) % numPartitions the partition j steps in the past.
        // The slot reached holds the oldest spectrum and is reused.
        newest = newest == 0 ? numPartitions - 1 : newest - 1;
        fill = 0;
    }
}

void PartitionedConvolution::startPartition() noexcept
{
    // The older partitions' products were summed while the last partition filled, all but the
    // one of the partition that has just been completed.
    std::copy (nextSum.get(), nextSum.get() + spectrumFloats, olderSum.get());

    if (numPartitions > 1)
        multiplyAccumulate (spectrumAt (inputSpectra.get(), (newest + 1) % numPartitions),
                            spectrumAt (responseSpectra.get(), 1),
                            olderSum.get(),
                            1,
                            binStride);

    std::fill (nextSum.get(), nextSum.get() + spectrumFloats, 0.0f);
    nextSumTerms = 0;
}

void PartitionedConvolution::sumForNextPartition (int filled) noexcept
{
    // The next partition meets input partition j (counted back from this one) with response
    // partition j + 1. Those products are summed in step with the samples that arrive, so every
    // block does a like share whatever its length.
    const auto numTerms = juce::jmax (0, numPartitions - 2);
    // With 10 partitions of 64 samples there are 8 terms, and after 24 samples the target is 3; a
    // full partition gives all 8. The product is taken in 64 bits to keep it from overflowing.
    const auto target = (int)((long long)numTerms * filled / partitionSize);

    while (nextSumTerms < target)
    {
        const auto first = nextSumTerms + 1;
        const auto slot = (newest + first) % numPartitions;
        // A run stops at the end of the ring. With newest at 7 of 10 and 3 terms due, slots 8 and
        // 9 meet response partitions 2 and 3, then slot 0 meets partition 4.
        const auto run = juce::jmin (target - nextSumTerms, numPartitions - slot);

        multiplyAccumulate (spectrumAt (inputSpectra.get(), slot),
                            spectrumAt (responseSpectra.get(), first + 1),
                            nextSum.get(),
                            run,
                            binStride);
        nextSumTerms += run;
    }
}
