#pragma once

#include "ImpulseResponse.h"
#include "ImpulseResponseHandoff.h"

#include <juce_dsp/juce_dsp.h>

#if TONEDIAL_HAS_FFTW
#include "ConvolutionLoader.h"
#include "PartitionedConvolution.h"
#endif

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

/** One channel of impulse-response convolution, without latency.

    With FFTW, a uniformly partitioned convolution of our own: a background loader prepares a
    handed-over response for the processing rate (trimmed, resampled and normalised as the
    framework's convolution does), and a later block swaps it in and crossfades to it over 50 ms.
    Without FFTW, the framework's non-uniform partitioned convolution (256-sample head), which
    does the same on its own loader.

    Responses are stored under small numbers and chosen by number, so that the audio thread can
    switch responses without copying, allocating or freeing one: storing keeps a ready-made copy
    per number, the next block hands that copy over to the loader, and refill() makes the next
    copy on the message thread.

    Threads: prepare, storeIR, refill and setIR with loadNow run off the audio thread, and loadNow
    only while process() is not running (construction, prepare, a suspended restore). setIR
    without loadNow is wait-free and may run on any thread; process runs on the audio thread.
*/
class IRConvolver
{
public:
    static constexpr int maximumNumIRs = 4;

#if TONEDIAL_HAS_FFTW
    using Loader = ConvolutionLoader;
#else
    using Loader = juce::dsp::ConvolutionMessageQueue;
#endif

    /** loaderQueue: a background loader to share with other convolvers that are processed on
        the same thread, or null for one of its own. It must outlive this convolver. */
    explicit IRConvolver (Loader* loaderQueue = nullptr);
    ~IRConvolver();

    //==============================================================================
    /** Prepares for mono blocks at this rate. A response selected since the last block is loaded
        here, and the one in use is redone for the new rate before this returns. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Clears the convolution's history. */
    void reset() noexcept;

    //==============================================================================
    /** Keeps a copy of response under number index and readies a copy for the audio thread.
        What is being convolved changes only through setIR. An empty response is refused. */
    bool storeIR (int index, const ImpulseResponse& response);

    /** Forgets the response stored under index and its ready copy; a selection of it that waits
        for the next block is dropped. What is being convolved does not change. */
    void clearIR (int index);

    /** True when a response is stored under index. Any thread. */
    bool hasIR (int index) const noexcept;

    /** Selects response number index. With loadNow it is loaded on the calling thread and is in
        use at once if the convolver is prepared; otherwise the next process() hands it over and
        the convolution crossfades to it once its loader has prepared it. Returns false when
        nothing is stored under index. */
    bool setIR (int index, bool loadNow);

    /** Replaces the copies that blocks have handed over. Message thread, from a timer. */
    void refill();

    //==============================================================================
    /** Audio thread: convolves channel 0 of block in place. */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** The number of the response handed over last, or -1. */
    int getLoadedIR() const noexcept { return loadedIR.load (std::memory_order_acquire); }

    /** True while a selected response waits for the next block. */
    bool isReloadPending() const noexcept { return pendingIR.load (std::memory_order_acquire) != none; }

    /** The recording rate of the response handed over last; 0 while there is none. */
    double getIRSampleRate() const noexcept { return irSampleRate.load (std::memory_order_acquire); }

private:
    static constexpr int none = -1;

    static bool isValidIndex (int index) noexcept { return juce::isPositiveAndBelow (index, maximumNumIRs); }

    /** Audio thread: hands the ready copy of index to the convolution; false when there is none yet. */
    bool reloadIR (int index) noexcept;

    /** Off the audio thread: hands a fresh copy of the stored response to the convolution. */
    void loadStoredCopy (int index);

    ImpulseResponseHandoff::Copy makeCopy (int index) const;

#if TONEDIAL_HAS_FFTW
    /** A response in use: its engine (none before preparing) and what it was made from. */
    struct Loaded
    {
        std::unique_ptr<PartitionedConvolution> engine;
        ImpulseResponseCopy source;
    };

    struct EngineCopy
    {
        std::unique_ptr<Loaded> loaded;
    };

    class LoaderClient : public ConvolutionLoader::Client
    {
    public:
        explicit LoaderClient (IRConvolver& c) : owner (c) {}
        void runLoaderWork() override { owner.runLoaderWork(); }

    private:
        IRConvolver& owner;
    };

    /** On the loader: makes an engine for the newest handed-over response. */
    void runLoaderWork();

    /** Under engineLock: makes the engine for copy at the prepared rate and block size. */
    std::unique_ptr<PartitionedConvolution> makeEngine (const ImpulseResponseCopy& copy) const;

    /** Under engineLock, off the audio thread: copy is in use from the next block, without a
        crossfade. An empty copy changes nothing. */
    void install (ImpulseResponseCopy&& copy);

    /** Under engineLock, off the audio thread: drops what waits for the loader or for a block,
        and gives the newest of it, if any, to copy. */
    bool takeWaiting (ImpulseResponseCopy& copy);

    /** Audio thread: swaps in an engine the loader has made, crossfading from the current one. */
    void swapInReadyEngine() noexcept;

    void convolve (float* samples, int numSamples) noexcept;

    std::unique_ptr<ConvolutionLoader> ownLoader;
    ConvolutionLoader* loader = nullptr;
    LoaderClient loaderClient { *this };

    // Off the audio thread, the loader's work, prepare and loadNow take turns under this lock.
    mutable std::mutex engineLock;

    // Hand-overs: blocks to the loader, the loader to blocks.
    LatestCopyHandoff<ImpulseResponseCopy> requests;
    LatestCopyHandoff<EngineCopy> readyEngines;

    // The audio thread's: the response in use, the one faded out, and one done with, which goes
    // back with the next swap so that the loader frees it.
    std::unique_ptr<Loaded> current, previous, retired;
    juce::LinearSmoothedValue<float> crossfade;
    juce::HeapBlock<float> crossfadeGains, previousOutput;

    double preparedRate = 0.0;
    int preparedBlockSize = 0;
    std::atomic<bool> isPrepared { false };
#else
    void load (juce::AudioBuffer<float>&& samples, double sampleRate, int index);

    juce::dsp::Convolution convolution;
    juce::dsp::ProcessSpec spec { 0.0, 0, 1 };
    bool isPrepared = false;
#endif

    // Off the audio thread only: storeIR, refill and loadNow may come from the message thread and
    // a host's set-up thread, so they take turns.
    mutable std::mutex storeLock;
    std::array<ImpulseResponse, maximumNumIRs> heldIRs;

    // Filled under storeLock, taken by process().
    std::array<ImpulseResponseHandoff, maximumNumIRs> readyCopies;

    std::array<std::atomic<double>, maximumNumIRs> storedRates {};
    std::atomic<int> pendingIR { none };
    std::atomic<int> loadedIR { none };
    std::atomic<double> irSampleRate { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRConvolver)
};
