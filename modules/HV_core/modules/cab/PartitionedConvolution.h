#pragma once

#include "FftwPlans.h"
#include "SpectrumKernels.h"

#include <cstddef>
#include <memory>

/** Zero-latency uniformly partitioned convolution of one channel on FFTW.

    The response is cut into partitions as long as the largest block (rounded up to a power of
    two) and each is kept as a spectrum. Every call transforms the partition being filled,
    zero-padded, multiplies it with the first partition's spectrum, adds the older partitions'
    products and transforms back, so each output sample leaves in the call its input arrived in.
    The older products are summed while the partition before fills, in step with its samples, so
    every call does a share of that work in proportion to its length, whatever the block sizes:
    per partition's worth of samples, one product per response partition.

    Built off the audio thread (it allocates and may plan); reset() and process() allocate
    nothing, take no lock and only execute planned transforms.
*/
class PartitionedConvolution
{
public:
    /** response: the samples to convolve with, already prepared for the processing rate. */
    PartitionedConvolution (const float* response, int responseLength, int maximumBlockSize);
    ~PartitionedConvolution();

    /** Clears the history. */
    void reset() noexcept;

    /** Convolves numSamples of input into output (which may be the same memory). Any numSamples. */
    void process (const float* input, float* output, int numSamples) noexcept;

    int getPartitionSize() const noexcept { return partitionSize; }
    int getNumPartitions() const noexcept { return numPartitions; }

private:
    struct FftwDeleter
    {
        void operator() (void* memory) const noexcept;
    };

    using Buffer = std::unique_ptr<float[], FftwDeleter>;

    static Buffer allocate (size_t numFloats);

    void processPart (const float* input, float* output, int numSamples) noexcept;
    void startPartition() noexcept;
    void sumForNextPartition (int filled) noexcept;
    void clearSums() noexcept;

    float* spectrumAt (float* base, int index) const noexcept { return base + (size_t)index * spectrumFloats; }

    const int partitionSize;
    const int fftSize;
    const int numBins;
    const int binStride;         // numBins rounded up to whole vectors
    const size_t spectrumFloats; // real parts, then imaginary parts
    const int numPartitions;
    const FftwPlans::Pair& plans;

    Buffer frame;          // the last full partition, then the one being filled
    Buffer timeOut;        // the inverse transform's output
    Buffer complexScratch; // interleaved, as FFTW reads and writes it
    Buffer responseSpectra;
    Buffer inputSpectra; // a ring: `newest` holds the partition being filled
    Buffer olderSum;     // products of all older partitions for the partition being filled
    Buffer nextSum;      // the same for the next partition, as far as it can be known yet
    const SpectrumKernels::MultiplyAccumulate multiplyAccumulate;

    int fill = 0;
    int newest = 0;

    // Once the input has been silent for longer than the response and the history it keeps,
    // every buffer is zero and silent blocks can skip the transforms.
    long long silentRun = 0;
    long long silenceToForget = 0;
    int nextSumTerms = 0;
    bool sumsAreZero = false;
};
