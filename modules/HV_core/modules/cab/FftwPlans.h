#pragma once

#include <fftw3.h>

#include <mutex>

/** Process-wide FFTW plans for the convolution: one real forward and one inverse transform per
    size, made once and kept for the life of the process.

    FFTW's planner is not thread-safe, so every plan is made under one lock, and only while
    preparing. Sharing one plan per size also makes every convolver of a process run the same
    arithmetic, so two of them render the same bits. Executing a plan (with the new-array
    functions) needs no lock.
*/
class FftwPlans
{
public:
    struct Pair
    {
        fftwf_plan forward = nullptr; // real fftSize -> fftSize / 2 + 1 complex, out of place
        fftwf_plan inverse = nullptr; // the reverse, unscaled; it overwrites its input
    };

    /** Off the audio thread: the plans for a power-of-two fftSize, made on first use. */
    static const Pair& get (int fftSize);

    /** The lock every FFTW planner call of the process takes. */
    static std::mutex& plannerLock() noexcept;
};
