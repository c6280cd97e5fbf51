#pragma once

#include <memory>

namespace hv
{
    /** The echo engine of the ping-pong delay: a 65536-stage bucket-brigade line per channel with a
        soft saturation on its output, a moving low-pass and a high-pass in the feedback loop, a
        static low-pass on the way out, a stereo road (one loop per channel) and a ping-pong road (the
        two lines feed each other) with a fade between them, and a constant-power dry/wet mix.

        Setters only store: they may be called from any thread, and each value is taken at the start
        of the next block, through its smoother where it has one. Unusable values (NaN, and zero or
        negative frequencies) are ignored; a delay time is held to what the line can do.
        prepareToPlay() allocates; the process calls don't, and they take no lock.
    */
    class DravinDelayDSP
    {
    public:
        DravinDelayDSP();
        ~DravinDelayDSP();

        DravinDelayDSP (const DravinDelayDSP&) = delete;
        DravinDelayDSP& operator= (const DravinDelayDSP&) = delete;

        //==============================================================================
        /** Two channels, or one after setMonoOnly (true). Empties the lines; the first block after
            it starts every smoothed setting and the road at what is requested then, with no ramp or
            fade. */
        void prepareToPlay (double sampleRate, int maximumBlockSize);

        /** Empties the lines and filters and ends every ramp where it stands. Audio thread safe. */
        void reset() noexcept;

        /** Audio thread, in place. Blocks longer than the prepared maximum are split. */
        void processStereo (float* left, float* right, int numSamples) noexcept;
        void processMono (float* samples, int numSamples) noexcept;

        //==============================================================================
        /** Delay time in ms, glided over 0.08 s; held to the line's range (about 27 ms at 48 kHz up
            to 10 s), so 0 gives the shortest delay and infinity the longest. */
        void setDelayTime (float milliseconds) noexcept;

        /** The moving low-pass in the loop, glided over 0.02 s. */
        void setCutoff (float hz) noexcept;
        /** The low-pass on the stereo and ping-pong outputs. */
        void setStaticCutoff (float hz) noexcept;
        /** The high-pass in the loop. */
        void setHighPass (float hz) noexcept;

        /** Ping-pong spread, 0..1: 1 gives each line its own side. */
        void setWidth (float width) noexcept;
        /** Gain of the echo fed back, held to -1..1 (the module uses 0..0.81). */
        void setFeedback (float feedback) noexcept;
        /** Dry/wet balance 0..1 with constant power. */
        void setMix (float mix) noexcept;

        /** The road taken at the next stereo block, after a fade out and in. */
        void setPingPong (bool shouldUsePingPong) noexcept;

        /** Levels in dB; -100 dB and below is silence. */
        void setDryLevelDecibels (float decibels) noexcept;
        void setWetLevelDecibels (float decibels) noexcept;
        void setPingPongOffsetDecibels (float decibels) noexcept;
        void setPingPongRightOffsetDecibels (float decibels) noexcept;

        /** Pan position 0..1 of the ping-pong input when pan is enabled: gain 1 / (√p + √(1 - p)). */
        void setPan (float position) noexcept;
        void setPanEnabled (bool shouldPan) noexcept;

        /** Length of each half of a road fade; taken at the next prepare. */
        void setTransitionTime (float seconds) noexcept;
        /** One channel instead of two; taken at the next prepare. */
        void setMonoOnly (bool shouldBeMonoOnly) noexcept;

        /** Fades the input out, empties the lines and fades back in on the same road. */
        void fadeOutAndClear() noexcept;
        /** False while a road fade or a fadeOutAndClear() runs. */
        bool isTransitionDone() const noexcept;

        class Impl;

    private:
        std::unique_ptr<Impl> impl;
    };
} // namespace hv
