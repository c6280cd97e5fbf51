#pragma once

#include "neural/DenseNetwork.h"
#include "neural/DenseNetworkKernels.h"

#include <cstddef>
#include <string>

/** The neural cabinet engine of one channel.

    A small dense network, fed with the sample x and its own state s, gives the state's change
    per 96 kHz sample; the engine integrates it with the step 96000 / rate, smooths the state
    with a first-order low-pass at 0.42 × rate and mixes it with the input:

        s = lowPass (s + ratio · net (x, s)),   out = x + amount · (s - x)

    The model document is read once, at construction. A document that can't be read leaves the
    engine without a model; it then passes its input unchanged (see isModelLoaded).

    The loop runs in a wide kernel on CPUs that have one (see setSimdPath); the baseline path
    runs the network one sample at a time.
*/
class Zelta1DSP
{
public:
    /** Reads the built-in model from the catalogue. */
    Zelta1DSP();

    /** Reads the model from a document given as text. */
    Zelta1DSP (const char* modelDocument, std::size_t numBytes);

    //==============================================================================
    /** Sets the ratio and the low-pass for the rate and clears the state. */
    void prepare (double sampleRate) noexcept;

    /** Audio thread: processes the samples in place. */
    void process (float* samples, int numSamples) noexcept;

    /** Share of the state in the output, 0 (input only) to 1 (state only). */
    void setAmount (float newAmount) noexcept { amount = newAmount; }

    /** Clears the state and the low-pass memory. */
    void reset() noexcept;

    /** Chooses the kernel; a path this CPU lacks falls back to the best one it has. Not while
        process runs. */
    void setSimdPath (hv::neural::SimdPath requested,
                      hv::neural::DenseLoopArithmetic arithmetic = hv::neural::DenseLoopArithmetic::fused) noexcept;

    hv::neural::SimdPath getSimdPath() const noexcept { return simdPath; }
    hv::neural::DenseLoopArithmetic getArithmetic() const noexcept { return arithmetic; }

    //==============================================================================
    bool isModelLoaded() const noexcept { return modelLoaded; }

    /** Why the model couldn't be read; empty when it was. */
    const std::string& getLoadProblem() const noexcept { return loadProblem; }

    float getAmount() const noexcept { return amount; }
    float getRatio() const noexcept { return ratio; }
    float getState() const noexcept { return state; }

    /** The low-pass coefficients b0 (= b1) and a1. */
    float getLowPassB0() const noexcept { return b0; }
    float getLowPassA1() const noexcept { return a1; }

    const hv::neural::DenseNetwork& getNetwork() const noexcept { return network; }

    //==============================================================================
    /** The name of the built-in model in the catalogue. */
    static constexpr const char* modelResourceName = "Cab1960Vintage_best_data_2x16_json";

    /** The engine's one-entry model catalogue: the named resource's data and size, or null and
        size 0 for any other, empty or null name. Names are matched by hash only. */
    static const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes) noexcept;

    static constexpr double referenceSampleRate = 96000.0;

    /** The low-pass corner as a share of the rate. */
    static constexpr float lowPassShare = 0.42f;

private:
    void loadModel (const char* modelDocument, std::size_t numBytes) noexcept;

    hv::neural::DenseNetwork network;
    hv::neural::DenseLoopWeights loopWeights {};
    hv::neural::SimdPath simdPath = hv::neural::SimdPath::sse;
    hv::neural::DenseLoopArithmetic arithmetic = hv::neural::DenseLoopArithmetic::fused;
    hv::neural::DenseLoopKernel kernel = nullptr;
    bool modelLoaded = false;
    std::string loadProblem;

    float ratio = 1.0f;
    float state = 0.0f;
    float amount = 0.4f;

    // Transposed direct form II with a0 = 1.
    float a1 = 0.0f, b0 = 1.0f, b1 = 0.0f;
    float lowPassMemory = 0.0f;
};
