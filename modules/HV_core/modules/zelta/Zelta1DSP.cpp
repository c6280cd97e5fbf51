#include "Zelta1DSP.h"

#include "neural/DenseModelReader.h"

#include <CabModelDataGenerated.h>

#include <cmath>
#include <utility>

//==============================================================================
const char* Zelta1DSP::getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes) noexcept
{
    dataSizeInBytes = 0;

    if (resourceNameUTF8 == nullptr || *resourceNameUTF8 == 0)
        return nullptr;

    return CabModelDataGenerated::getNamedResource (resourceNameUTF8, dataSizeInBytes);
}

//==============================================================================
Zelta1DSP::Zelta1DSP()
{
    setSimdPath (hv::neural::SimdSupport::getBestPath (hv::neural::DenseNetworkKernels::highestPath));

    int size = 0;
    const auto* data = getNamedResource (modelResourceName, size);
    loadModel (data, (std::size_t) (size > 0 ? size : 0));
    prepare (referenceSampleRate);
}

Zelta1DSP::Zelta1DSP (const char* modelDocument, std::size_t numBytes)
{
    setSimdPath (hv::neural::SimdSupport::getBestPath (hv::neural::DenseNetworkKernels::highestPath));

    loadModel (modelDocument, numBytes);
    prepare (referenceSampleRate);
}

void Zelta1DSP::loadModel (const char* modelDocument, std::size_t numBytes) noexcept
{
    // Read into a spare network, so a failed read leaves the zeroed one in place.
    hv::neural::DenseNetwork loaded;
    std::string problem;

    modelLoaded = hv::neural::DenseModelReader::read (modelDocument, numBytes, loaded, problem);

    if (modelLoaded)
    {
        network = loaded;
        loopWeights = hv::neural::DenseLoopWeights::from (network);
    }
    else
        loadProblem = std::move (problem);
}

//==============================================================================
void Zelta1DSP::prepare (double sampleRate) noexcept
{
    // A rate we can't use gets the reference rate's timing rather than an inf or NaN.
    const auto rate = sampleRate >= 1.0 && sampleRate <= 1.0e7 ? sampleRate : referenceSampleRate;

    ratio = (float)(referenceSampleRate / rate);

    // First-order bilinear low-pass, prewarped to its corner. The corner is a fixed share of
    // the rate, so the coefficients come out the same at every rate.
    const auto rateF = (float)rate;
    const auto w = 6.2831855f * (lowPassShare * rateF);
    const auto k = w / std::tan (w / (2.0f * rateF));
    const auto r = k / w;

    b0 = 1.0f / (1.0f + r);
    b1 = b0;
    a1 = (1.0f - r) / (1.0f + r);

    reset();
}

void Zelta1DSP::reset() noexcept
{
    state = 0.0f;
    lowPassMemory = 0.0f;
}

void Zelta1DSP::setSimdPath (hv::neural::SimdPath requested, hv::neural::DenseLoopArithmetic newArithmetic) noexcept
{
    simdPath = hv::neural::SimdSupport::resolve (requested, hv::neural::DenseNetworkKernels::highestPath);
    arithmetic = newArithmetic;
    kernel = hv::neural::DenseNetworkKernels::get (simdPath, arithmetic);
}

void Zelta1DSP::process (float* samples, int numSamples) noexcept
{
    if (!modelLoaded || numSamples <= 0)
        return;

    if (kernel != nullptr)
    {
        hv::neural::DenseLoopState loop { state, lowPassMemory };
        kernel (loopWeights, { ratio, b0, b1, a1, amount }, loop, samples, numSamples);
        state = loop.state;
        lowPassMemory = loop.memory;
        return;
    }

    auto s = state;
    auto z = lowPassMemory;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        const auto v = s + ratio * network.process (x, s);

        s = b0 * v + z;
        z = b1 * v - a1 * s;

        samples[i] = x + amount * (s - x);
    }

    state = s;
    lowPassMemory = z;
}
