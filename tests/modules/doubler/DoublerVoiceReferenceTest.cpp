// The doubler's modulated delay and pitch-shifter tap against the plain forms they were first
// written in (JUCE's oscillator and delay line, fmod for the ramp): the same samples bit for bit
// through long renders with their settings moving.
#include "modules/doubler/ModulatedDelay.h"
#include "modules/doubler/PitcherTap.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{
    using JuceLine = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;

    // Comparing bits is stricter than ==: 0.0f and -0.0f are equal as floats but differ here, and
    // a NaN matches a NaN with the same bits. memcpy reads the representation without breaking the
    // aliasing rules.
    std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return bits;
    }

    /** The modulated delay as first written: JUCE's oscillator and delay line. */
    struct ReferenceModulatedDelay
    {
        explicit ReferenceModulatedDelay (float lfoPhaseOffset)
        {
            // No table size is given, so the oscillator calls std::sin for each sample. A lookup
            // table would interpolate and could not agree bit for bit.
            lfo.initialise ([lfoPhaseOffset] (float x) { return std::sin (x + lfoPhaseOffset); });
            lfo.setFrequency (lfoFrequency, true);
        }

        void prepare (double newSampleRate, int maximumBlockSize)
        {
            // Stored first, because usableLfoFrequency and the sizes below are worked out from it.
            sampleRate = newSampleRate;
            delayLine.prepare ({ newSampleRate, (juce::uint32)maximumBlockSize, 2 });
            lfo.prepare ({ newSampleRate, (juce::uint32)maximumBlockSize, 1 });
            lfo.setFrequency (usableLfoFrequency());
            maximumDelay = (int)(newSampleRate * hv::ModulatedDelay::maximumDelaySeconds);
            // One sample more than the longest delay that process asks for.
            delayLine.setMaximumDelayInSamples (maximumDelay + 1);
            // Depth changes glide over a tenth of a second: 4410 steps at 44.1 kHz, 4800 at 48
            // kHz, 9600 at 96 kHz. Resetting also puts the current value on its target.
            modulationDepth.reset ((int)std::floor (newSampleRate * 0.1));
            reset();
        }

        // Clears the audio and restarts the LFO, but a depth glide under way goes on. Use
        // jumpToTargets to end that.
        void reset()
        {
            delayLine.reset();
            lfo.reset();
            restartLfoWhenIdle = false;
        }

        // Ends the glides of depth and LFO frequency; the stored audio and the LFO's phase stay as
        // they are.
        void jumpToTargets()
        {
            modulationDepth.setCurrentAndTargetValue (modulationDepth.getTargetValue());
            lfo.setFrequency (usableLfoFrequency(), true);
        }

        void setMaxDelay (double milliseconds)
        {
            // NaN and infinity are ignored and the former delay is kept. The value is not
            // smoothed: it applies from the next sample. The limit in samples is enforced later,
            // in process.
            if (std::isfinite (milliseconds))
                maxDelayMs = juce::jlimit (0.0, 1.0e6, milliseconds);
        }

        void setLfoFrequency (float hertz)
        {
            // The request is kept uncapped, so a later prepare at a higher rate can use more of
            // it.
            lfoFrequency = hertz;
            lfo.setFrequency (usableLfoFrequency());
        }

        void setDepth (double newDepth)
        {
            modulationDepth.setTargetValue (juce::jlimit (0.0, 1.0, newDepth));
            // Only arms the restart. The LFO is reset once the gliding depth has really fallen
            // below idleDepth, so its phase does not jump while the sweep can still be heard.
            // Raising the depth again does not disarm it.
            if (newDepth < hv::ModulatedDelay::idleDepth)
                restartLfoWhenIdle = true;
        }

        float process (float x)
        {
            // Drawn for every sample, idle or not, or the depth would never glide back up.
            const auto d = modulationDepth.getNextValue();
            // While idle the input passes unchanged, and neither the LFO nor the delay line
            // advances. The line keeps its old contents, so the form under test has to stand still
            // in the same way to match afterwards.
            if (d < hv::ModulatedDelay::idleDepth)
            {
                if (restartLfoWhenIdle)
                {
                    lfo.reset();
                    restartLfoWhenIdle = false;
                }
                return x;
            }

            const auto l = (double)lfo.processSample (0.0f);
            // Maps the LFO from -1..1 to 0..1 and scales it. With depth 0.44, 16.2 ms and 48 kHz
            // the delay sweeps from 0 to 0.44 * 16.2 * 48 = 342.1 samples. Reordering the factors
            // could change the rounding and so the bits.
            const auto delay = d * ((l + 1.0) * 0.5) * maxDelayMs * sampleRate * 0.001;
            delayLine.setDelay ((float)juce::jlimit (0.0, (double)maximumDelay, delay));
            // Pushed before the read, so a delay of 0 returns the present sample and not an older
            // one.
            delayLine.pushSample (0, x);
            return delayLine.popSample (0);
        }

        // Keeps the LFO below half the sample rate: at 48 kHz the cap is 23520 Hz, which is what a
        // request for 1.0e5 Hz turns into.
        float usableLfoFrequency() const { return juce::jlimit (0.0f, (float)(0.49 * sampleRate), lfoFrequency); }

        // Must stay declared above delayLine, whose initialiser reads it; members are initialised
        // in the order of declaration.
        int maximumDelay = 48000;
        JuceLine delayLine { maximumDelay + 1 };
        double maxDelayMs = 10.0;
        juce::dsp::Oscillator<float> lfo;
        float lfoFrequency = 0.05f;
        double sampleRate = 44100.0;
        bool restartLfoWhenIdle = false;
        // Starts at full depth, so the first setDepth (0.44) in the test is a glide down from 1.0.
        juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> modulationDepth { 1.0 };
    };

    /** The pitch-shifter tap as first written: JUCE's delay line, the ramp wrapped by fmod. */
    struct ReferencePitcherTap
    {
        explicit ReferencePitcherTap (float offset)
            : phaseOffset (offset)
        {
        }

        void prepare (double newSampleRate, int maximumBlockSize)
        {
            sampleRate = newSampleRate;
            delayLine.prepare ({ newSampleRate, (juce::uint32)maximumBlockSize, 1 });
            // A negative maxDelayMs means none has been set, and the whole line is used. Otherwise
            // the length is worked out again, since setMaxDelayMs may have run at another rate: 30
            // ms is 1323 samples at 44.1 kHz but 1440 at 48 kHz.
            const auto length = maxDelayMs < 0.0f ? (float)maximumDelaySamples : lengthFor (maxDelayMs);
            maxDelaySamples.reset ((int)std::floor (newSampleRate * 0.1));
            // Starts at the full length; the glide is for changes made later, through
            // setMaxDelayMs.
            maxDelaySamples.setCurrentAndTargetValue (length);
        }

        void setMaxDelayMs (float milliseconds)
        {
            maxDelayMs = milliseconds;
            maxDelaySamples.setTargetValue (lengthFor (milliseconds));
        }

        float process (float x, float rampPhase)
        {
            const auto length = maxDelaySamples.getNextValue();
            // Wraps the offset phase into one turn: 0.75 + 0.5 becomes 0.25, and exactly 1 becomes
            // 0. With a length of 1440 samples, 0.25 reads 360 samples back. The same wrapped
            // phase picks the window weight, so delay and fade stay in step.
            const auto c = std::fmod (rampPhase + phaseOffset, 1.0f);
            delayLine.setDelay (juce::jlimit (0.0f, (float)maximumDelaySamples, length * c));
            delayLine.pushSample (0, x);
            const auto y = delayLine.popSample (0);
            return y * hv::PitcherTap::windowWeight (window, c);
        }

        float lengthFor (float milliseconds) const
        {
            const auto samples = sampleRate * (double)milliseconds / 1000.0;
            // Written as a negation so that NaN ends here too, along with zero and negative
            // lengths.
            if (!(samples > 0.0))
                return 0.0f;
            return (float)juce::jmin ((double)maximumDelaySamples, samples);
        }

        static constexpr int maximumDelaySamples = hv::PitcherTap::maximumDelaySamples;
        JuceLine delayLine { maximumDelaySamples + 1 };
        float phaseOffset;
        // Negative until a length is set; prepare relies on this.
        float maxDelayMs = -1.0f;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> maxDelaySamples { 0.0f };
        int window = hv::PitcherTap::hann;
        double sampleRate = 44100.0;
    };

    /** Counts samples whose bits differ, reporting the first few. */
    struct BitComparison
    {
        int mismatches = 0;

        void check (float expected, float actual, int n)
        {
            // The count goes up only on a mismatch, because && stops at equal bits. Three reports
            // show where the forms part without a line for each of the many samples that may
            // follow.
            if (bitsOf (expected) != bitsOf (actual) && ++mismatches <= 3)
                ADD_FAILURE() << "sample " << n << ": " << actual << " instead of " << expected;
        }
    };

    struct QuietLogger final : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };

    //==============================================================================
    TEST (DoublerVoiceReference, ModulatedDelayMatchesTheJuceFormThroughMovingSettings)
    {
        // Settings applied to both at the given sample; the product voicing first.
        struct Event
        {
            // Events must be listed in ascending order: the loop waits for an exact match with the
            // next one, so one listed too late would never match and would hold back all after it.
            int sample;
            std::function<void (hv::ModulatedDelay&, ReferenceModulatedDelay&)> apply;
        };

        // Both forms get the same calls in the same order. The 20000 samples between going idle at
        // 70000 and waking at 90000 outlast the longest depth glide, 9600 samples at 96 kHz, so
        // the armed restart takes place at every rate.
        const std::vector<Event> events {
            { 0,
              [] (auto& m, auto& r)
              {
                  m.setMaxDelay (16.2);
                  r.setMaxDelay (16.2);
                  m.setDepth (0.44);
                  r.setDepth (0.44);
              } },
            { 9000,
              [] (auto& m, auto& r)
              {
                  m.setLfoFrequency (3.7f);
                  r.setLfoFrequency (3.7f);
              } },
            { 30000,
              [] (auto& m, auto& r)
              {
                  m.setDepth (1.0);
                  r.setDepth (1.0);
              } },
            { 52000,
              [] (auto& m, auto& r)
              {
                  m.setMaxDelay (100.0);
                  r.setMaxDelay (100.0);
              } },
            { 70000,
              [] (auto& m, auto& r)
              {
                  m.setDepth (0.0005);
                  r.setDepth (0.0005);
              } }, // idle, restart armed
            { 90000,
              [] (auto& m, auto& r)
              {
                  m.setDepth (0.7);
                  r.setDepth (0.7);
                  m.setLfoFrequency (1.0e5f);
                  r.setLfoFrequency (1.0e5f);
              } },
            { 100000,
              [] (auto& m, auto& r)
              {
                  m.setLfoFrequency (0.8f);
                  r.setLfoFrequency (0.8f);
                  m.setMaxDelay (3.0);
                  r.setMaxDelay (3.0);
              } },
            { 120000,
              [] (auto& m, auto& r)
              {
                  m.jumpToTargets();
                  r.jumpToTargets();
              } },
            { 130000,
              [] (auto& m, auto& r)
              {
                  m.reset();
                  r.reset();
                  m.setMaxDelay (25.0);
                  r.setMaxDelay (25.0);
              } },
        };

        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        {
            // In phase and a quarter turn ahead.
            for (const auto offset : { 0.0f, 1.5707964f })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, LFO offset " << offset);

                // A fresh pair for each rate and offset, so no delay contents or LFO phase carry
                // over from the run before.
                hv::ModulatedDelay modulator (offset);
                ReferenceModulatedDelay reference (offset);
                modulator.prepare (rate, 128, 2);
                reference.prepare (rate, 128);

                // Seeded anew for each pair, so every combination hears the same noise and a
                // failure can be repeated.
                std::mt19937 random (3);
                std::normal_distribution<float> noise (0.0f, 0.3f);
                BitComparison comparison;
                size_t next = 0;

                for (int n = 0; n < 160000; ++n)
                {
                    // Events act before the sample they name is processed, and the loop allows
                    // several to share one sample.
                    while (next < events.size() && events[next].sample == n)
                        events[next++].apply (modulator, reference);

                    const auto x = noise (random);
                    // Each form keeps its own state, so it does not matter which of the two calls
                    // the compiler evaluates first.
                    comparison.check (reference.process (x), modulator.process (x), n);
                }
            }
        }
    }

    TEST (DoublerVoiceReference, PitcherTapMatchesTheJuceFormForEveryWindowAndRamp)
    {
        QuietLogger quiet;
        // JUCE keeps only a plain pointer to the current logger, so the former one is remembered
        // here and put back at the end.
        auto* previousLogger = juce::Logger::getCurrentLogger();
        juce::Logger::setCurrentLogger (&quiet);

        // Ramps as the pitcher makes them, rising and falling, and phases that sit exactly on 0 and 1.
        struct Ramp
        {
            const char* name;
            std::function<float (int)> phaseAt;
        };

        // The rising ramp wraps about every 137 samples and the falling one about every 240,
        // starting at exactly 1. The last ramp holds 1 and 0 for 50 samples each; both must wrap
        // to the same phase, 0 without the offset and 0.5 with it.
        const Ramp ramps[] = {
            { "rising", [] (int n) { return std::fmod (0.00731f * (float)n, 1.0f); } },
            { "falling", [] (int n) { return 1.0f - std::fmod (0.00417f * (float)n, 1.0f); } },
            { "stopped at zero", [] (int) { return 0.0f; } },
            { "on the ends", [] (int n) { return (n / 50) % 2 == 0 ? 1.0f : 0.0f; } },
        };

        for (const auto window :
             { 0, (int)hv::PitcherTap::hann, (int)hv::PitcherTap::welch, (int)hv::PitcherTap::sine })
        {
            for (const auto offset : { 0.0f, 0.5f })
            {
                for (const auto& ramp : ramps)
                {
                    SCOPED_TRACE (testing::Message()
                                  << "window " << window << ", offset " << offset << ", " << ramp.name);

                    hv::PitcherTap tap (offset);
                    ReferencePitcherTap reference (offset);
                    tap.setWindowFunction (window);
                    reference.window = window;
                    // Set before prepare on purpose: both forms have to convert 30 ms again at 48
                    // kHz and start at that length without a glide.
                    tap.setMaxDelayMs (30.0f);
                    reference.setMaxDelayMs (30.0f);
                    tap.prepare (48000.0, 128);
                    reference.prepare (48000.0, 128);

                    std::mt19937 random (5);
                    std::normal_distribution<float> noise (0.0f, 0.3f);
                    BitComparison comparison;

                    for (int n = 0; n < 60000; ++n)
                    {
                        // Late enough for a steady stretch at 30 ms first. The new length then
                        // glides in over 4800 samples, which leaves 35200 at the limit.
                        if (n == 20000)
                        {
                            tap.setMaxDelayMs (500.0f); // beyond the line: held there
                            reference.setMaxDelayMs (500.0f);
                        }

                        const auto x = noise (random);
                        const auto phase = ramp.phaseAt (n);
                        comparison.check (reference.process (x, phase), tap.process (x, phase), n);
                    }
                }
            }
        }

        // Has to happen before quiet goes out of scope, or JUCE would be left pointing at a
        // destroyed logger. The comparisons report without leaving the test, so this line is
        // reached even when samples differ.
        juce::Logger::setCurrentLogger (previousLogger);
    }
} // namespace
