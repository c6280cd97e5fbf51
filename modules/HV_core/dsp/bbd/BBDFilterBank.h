#pragma once

#include <array>
#include <complex>

namespace hv
{
    /** One filter bank at either end of a bucket-brigade line: a fourth-order filter written as four
        complex one-pole sections (two conjugate pairs), simulated exactly between clock events.

        The filter is H(s) = sum of r / (s - p) over the four sections. Only one section of each pair
        is kept: its input is real, so the other section holds the conjugate state and the bank's
        output is twice the real part of the two kept sections.

        At the line's input the bank is driven per host sample (pushSample) and sampled at the clock
        instants inside the following sample (writeTicks). At the output it is driven at the clock
        instants by the steps of the held bucket value (exciteTicks) and read at the host instant
        (advance); the held value itself reaches the output through getHoldGain().

        Poles and residues come from a prototype at a reference cut-off; setCutoff scales both by
        cutoff / reference, which slides the response along the frequency axis and keeps its DC gain.
        Times are in host samples, measured from the host instant before the clock events.
    */
    class BBDFilterBank
    {
    public:
        struct Prototype
        {
            double referenceHz;
            std::array<std::complex<double>, 2> residues; // one section of each conjugate pair
            std::array<std::complex<double>, 2> poles;    // rad/s
        };

        /** The prototypes of the published device model, at 9900 Hz (input) and 9500 Hz (output). */
        static const Prototype inputPrototype;
        static const Prototype outputPrototype;

        /** The most clock events of one kind (writes or reads) that one host sample can hold. */
        static constexpr int maxTicksPerSample = 64;

        /** Floats that vector reads may go past the end of their data (the widest vector). */
        static constexpr int vectorPadding = 16;

        /** exp (p × t) for both kept sections at one instant. */
        struct Phase
        {
            std::array<float, 2> re {}, im {};
        };

        explicit BBDFilterBank (const Prototype& prototype) noexcept;

        //==============================================================================
        void prepare (double sampleRate) noexcept;

        /** Clears the state and any excitation not yet applied. */
        void reset() noexcept;

        /** Cut-off in Hz, held to 10 Hz .. 200 kHz; values that are not finite and positive are
            ignored. */
        void setCutoff (float hz) noexcept;
        float getCutoff() const noexcept { return cutoffHz; }

        /** The interval in samples between two of this bank's clock events. It must leave at most
            maxTicksPerSample - 1 events in one sample. */
        void setTickInterval (double samples) noexcept;

        /** Both banks' phases at their instants in one vector call: input at inputTime, output at
            outputTime (in samples). */
        static void computePhases (const BBDFilterBank& input,
                                   float inputTime,
                                   const BBDFilterBank& output,
                                   float outputTime,
                                   Phase& inputPhase,
                                   Phase& outputPhase) noexcept;

        /** True when both banks' phases at any instant are the same: computePhases can serve both. */
        bool hasTheSameExponentsAs (const BBDFilterBank& other) const noexcept
        {
            return exponentRe == other.exponentRe && exponentIm == other.exponentIm;
        }

        //==============================================================================
        /** Input end, per host sample: takes the sample as an impulse at the host instant. */
        void pushSample (float x) noexcept
        {
            for (size_t m = 0; m < 2; ++m)
            {
                state[m] = multiply (perSample[m], state[m]);
                state[m].re += x;
            }
        }

        /** Input end: the filter's output at numTicks evenly spaced events, the first one where
            phase was computed. out needs room for numTicks rounded up to a whole vector (64 floats
            always do). */
        void writeTicks (const Phase& firstTick, int numTicks, float* out) const noexcept;

        //==============================================================================
        /** Output end: adds the response to numTicks reads of the held value, given oldest first,
            the newest where phase was computed; previousValue is the value held before them.
            Reads whole vectors: the buckets must stay readable (any finite values) up to
            vectorPadding floats beyond numTicks. */
        void exciteTicks (const float* bucketsOldestFirst,
                          int numTicks,
                          float previousValue,
                          const Phase& newestTick) noexcept;

        /** Output end, per host sample: moves the state to this host instant, takes in the pending
            excitation and returns the filtered steps (without the held value's share). */
        float advance() noexcept
        {
            float y = 0.0f;

            for (size_t m = 0; m < 2; ++m)
            {
                const auto moved = multiply (perSample[m], state[m]);
                state[m] = { moved.re + pending[m].re, moved.im + pending[m].im };
                pending[m] = {};
                y += outputGain[m].re * state[m].re - outputGain[m].im * state[m].im;
            }

            return y;
        }

        /** H0 = -sum of Re (r / p) over the four sections: at the output, the gain from the held
            bucket value to the output. It is also the bank's gain at DC. */
        float getHoldGain() const noexcept { return holdGain; }

    private:
        struct Complex
        {
            float re = 0.0f, im = 0.0f;
        };

        static Complex multiply (Complex a, Complex b) noexcept
        {
            return { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re };
        }

        void updateCoefficients() noexcept;
        void updateTickPowers() noexcept;

        Prototype prototype;
        double sampleRate = 48000.0;
        float cutoffHz;
        double tickInterval = 1.0;

        std::array<std::complex<double>, 2> polePerSample {}; // p × T
        std::array<float, 2> exponentRe {}, exponentIm {};    // the same in float, for the phases
        std::array<Complex, 2> perSample {};                  // exp (p × T)
        std::array<Complex, 2> inputGain {};                  // 2 × r × T: the pair's share of an impulse
        std::array<Complex, 2> outputGain {};                 // 2 × r / p: the pair's share of a step
        float holdGain = 0.0f;

        std::array<Complex, 2> state {};
        std::array<Complex, 2> pending {};

        // exp (p × k × tickInterval) for k = 0 .. maxTicksPerSample - 1, one row per section.
        alignas (64) float powerRe[2][maxTicksPerSample] {};
        alignas (64) float powerIm[2][maxTicksPerSample] {};

        // The weight of each read in the output's excitation: for the k-th newest read, 1 when k is
        // 0, else power[k] - power[k - 1]. Stored newest last, followed by zeros, so numTicks reads
        // taken oldest first meet their weights from index maxTicksPerSample - numTicks on.
        alignas (64) float readWeightRe[2][maxTicksPerSample + vectorPadding] {};
        alignas (64) float readWeightIm[2][maxTicksPerSample + vectorPadding] {};
        int numPowers = 0;
    };
} // namespace hv
