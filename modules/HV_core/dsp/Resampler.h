#pragma once

#include "BiquadCascade.h"
#include "SincInterpolationTable.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace hv
{
    /** Runs a mono process at a fixed model rate (96 kHz here) whatever the host rate.

        process() converts one channel's host block up (or down) to the model rate, hands the converted
        block to a callback that processes it in place, converts the result back and writes it over the
        host block. Both directions interpolate with an 8-tap windowed sinc; an 8th-order Butterworth
        low-pass guards whichever direction lowers the rate. When the rates are equal the callback runs
        on the host block itself, with no delay.

        The FIFOs keep their history from block to block, so the conversion is continuous across blocks
        of any size up to the prepared maximum. Positions are absolute sample counts, carried exactly
        from block to block, so the callback's block sizes add up to the rate ratio over time.

        One resampler serves one channel. prepare() runs off the audio thread; process() allocates
        nothing, takes no lock and never throws (as long as the callback doesn't).
    */
    class Resampler
    {
    public:
        Resampler() = default;

        //==============================================================================
        /** Sets the resampler up and returns the capacity of the callback's block: N96 + 1, with
            N96 = ceil (modelRate × maximumHostBlockSize / hostRate). No block exceeds N96 (positions
            are exact); the spare sample is room that callers must keep, since a converter with rounded
            positions gives N96 + 1 now and then. Size every model-rate buffer with this value.

            The rates are taken as whole numbers (the fractional part is dropped). A rate that is not
            finite, below 1 Hz or above 16,777,216 Hz, a negative block size, or sizes too large to
            index are refused: one diagnostic line is logged, 0 is returned and the resampler stays
            unprepared until the next successful prepare(). A maximum block size of 0 is taken as 1.
            Positions, history and filter state start from zero.
        */
        int prepare (int maximumHostBlockSize, double hostSampleRate, double modelSampleRate);

        /** Returns a prepared resampler to the state prepare() left it in: positions, history and
            filter state from zero. Allocates nothing. */
        void reset() noexcept;

        /** True when prepare() would take these rates and this block size, sizes too large to index
            aside: both rates finite and within 1 Hz to 16,777,216 Hz, the block size not negative. */
        static bool canPrepare (int maximumHostBlockSize, double hostSampleRate, double modelSampleRate) noexcept;

        //==============================================================================
        /** Audio thread: converts channel 0 of the block, calls callback (juce::dsp::AudioBlock<float>&)
            once with the one-channel model-rate block to process in place, and writes the result back.

            An unprepared resampler (or an empty callback) leaves the block untouched and does not call
            the callback. A block longer than the prepared maximum is processed in slices of the
            maximum, with one callback per slice.
        */
        template <typename Callback>
        void process (const juce::dsp::AudioBlock<float>& block, Callback&& callback)
        {
            if (!prepared || block.getNumChannels() == 0 || !isCallable (callback))
                return;

            auto* samples = block.getChannelPointer (0);
            auto remaining = (int)block.getNumSamples();

            do
            {
                const auto n = std::min (remaining, maximumHostBlockSize);

                if (passThrough)
                {
                    juce::dsp::AudioBlock<float> hostBlock (&samples, 1, (size_t)n);
                    callback (hostBlock);
                }
                else
                {
                    auto modelBlock = convertToModelRate (samples, n);
                    callback (modelBlock);
                    convertToHostRate (samples, n);
                }

                samples += n;
                remaining -= n;
            } while (remaining > 0);
        }

        //==============================================================================
        bool isPrepared() const noexcept { return prepared; }

        /** True when the host and model rates are equal and the callback runs on the host block. */
        bool isPassThrough() const noexcept { return passThrough; }

        /** What the last successful prepare() returned (N96 + 1); 0 when unprepared. */
        int getMaximumCallbackBlockSize() const noexcept { return prepared ? nominalModelBlockSize + 1 : 0; }

        /** N96: ceil (modelRate × maximum host block / hostRate); 0 when unprepared. */
        int getNominalModelBlockSize() const noexcept { return prepared ? nominalModelBlockSize : 0; }

        int getHostSampleRate() const noexcept { return hostRate; }
        int getModelSampleRate() const noexcept { return modelRate; }

        /** The number of model-rate samples of history kept for the way back (K). */
        int getModelHistoryLength() const noexcept { return outputHistory; }

    private:
        template <typename Callback>
        static bool isCallable (const Callback& callback) noexcept
        {
            if constexpr (std::is_constructible_v<bool, const Callback&>)
                return static_cast<bool> (callback);
            else
                return true;
        }

        juce::dsp::AudioBlock<float> convertToModelRate (float* samples, int numSamples) noexcept;
        void convertToHostRate (float* samples, int numSamples) noexcept;
        void runAntiAliasFilter (float* samples, int numSamples) noexcept;
        void refuse (const juce::String& reason);

        //==============================================================================
        static constexpr int inputHistory = 8;

        SincInterpolationTable table;

        bool prepared = false;
        bool passThrough = false;
        int hostRate = 0;
        int modelRate = 0;
        int maximumHostBlockSize = 0;
        int nominalModelBlockSize = 0;

        // Host-rate samples; inputStart is the absolute index of inputFifo[0].
        std::vector<float> inputFifo;
        int inputFill = 0;
        std::int64_t inputStart = 0;

        // Model-rate samples; outputStart is the absolute index of outputFifo[0].
        std::vector<float> outputFifo;
        int outputFill = 0;
        std::int64_t outputStart = 0;
        int outputHistory = 0;
        int newModelSamples = 0;
        float* outputChannel = nullptr;

        // The 8th-order Butterworth as four second-order sections.
        static constexpr int antiAliasOrder = 8;
        BiquadCascade<antiAliasOrder / 2> antiAliasFilter;

        JUCE_DECLARE_NON_COPYABLE (Resampler)
    };
} // namespace hv
