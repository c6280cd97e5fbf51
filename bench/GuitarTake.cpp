#include "GuitarTake.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace bench_support
{
    namespace
    {
        // Open strings E2 A2 D3 G3 B3 E4, as MIDI note numbers.
        constexpr std::array<int, 6> openStrings { 40, 45, 50, 55, 59, 64 };

        double noteToHz (int note) noexcept
        {
            return 440.0 * std::pow (2.0, (note - 69) / 12.0);
        }

        /** A Karplus-Strong string: a delay line fed back through a two-point average. */
        class PluckedString
        {
        public:
            void
            pluck (double sampleRate, double hz, float amplitude, float brightness, float decay, juce::Random& random)
            {
                const auto length = juce::jmax (2, (int)std::lround (sampleRate / hz));
                line.assign ((size_t)length, 0.0f);

                // A low-passed noise burst: darker plucks for a softer attack.
                float previous = 0.0f;
                for (auto& s : line)
                {
                    const auto noise = 2.0f * random.nextFloat() - 1.0f;
                    previous += brightness * (noise - previous);
                    s = amplitude * previous;
                }

                position = 0;
                feedback = decay;
            }

            void mute() noexcept { feedback = 0.9f; }

            float next() noexcept
            {
                if (line.empty())
                    return 0.0f;

                const auto size = line.size();
                const auto nextPosition = (position + 1) % size;
                const auto out = line[position];
                line[position] = feedback * 0.5f * (out + line[nextPosition]);
                position = nextPosition;
                return out;
            }

        private:
            std::vector<float> line;
            size_t position = 0;
            float feedback = 0.0f;
        };

        struct Event
        {
            double time;
            int string;
            int fret; // -1 mutes the string
            float amplitude;
            float brightness;
            float decay;
        };

        void addChord (std::vector<Event>& events, double time, std::array<int, 6> frets, float amplitude, bool up)
        {
            // A strum sweeps across the strings in about 40 ms.
            for (int i = 0; i < 6; ++i)
            {
                const auto s = up ? 5 - i : i;
                if (frets[(size_t)s] >= 0)
                    events.push_back ({ time + 0.008 * i, s, frets[(size_t)s], amplitude, 0.7f, 0.9985f });
            }
        }

        std::vector<Event> makeScore (double seconds)
        {
            std::vector<Event> events;
            const std::array<std::pair<int, int>, 8> melody {
                { { 3, 2 }, { 3, 4 }, { 4, 3 }, { 4, 5 }, { 5, 3 }, { 5, 5 }, { 4, 5 }, { 3, 4 } }
            };

            // 0-12 s: a single-note line in eighths at 120 bpm.
            for (int i = 0; i * 0.25 < 12.0; ++i)
            {
                const auto& [string, fret] = melody[(size_t)i % melody.size()];
                events.push_back ({ i * 0.25, string, fret + 12 * ((i / 16) % 2), 0.25f, 0.5f, 0.9990f });
            }

            // 12-24 s: loud strummed chords, down and up.
            const std::array<std::array<int, 6>, 4> chords {
                { { 0, 2, 2, 0, 0, 0 }, { 3, 2, 0, 0, 3, 3 }, { -1, 0, 2, 2, 2, 0 }, { -1, -1, 0, 2, 3, 2 } }
            };
            for (int i = 0; i * 0.5 < 12.0; ++i)
                addChord (events, 12.0 + i * 0.5, chords[(size_t)(i / 4) % chords.size()], 0.45f, i % 2 == 1);

            // 24-30 s: a last chord rings into the rest; the noise floor and the digital silence are
            // added below.
            addChord (events, 24.0, chords[0], 0.45f, false);
            for (int s = 0; s < 6; ++s)
                events.push_back ({ 26.0, s, -1, 0.0f, 0.0f, 0.0f });

            // 30-45 s: palm-muted chugs on the low strings in sixteenths, accents on the beat.
            for (int i = 0; i * 0.125 < 15.0; ++i)
            {
                const auto accent = i % 4 == 0;
                events.push_back (
                    { 30.0 + i * 0.125, 0, accent ? 0 : (i % 8 == 6 ? 3 : 0), accent ? 0.6f : 0.4f, 0.8f, 0.9900f });
                events.push_back ({ 30.0 + i * 0.125 + 0.004, 1, 2, accent ? 0.5f : 0.3f, 0.8f, 0.9900f });
            }

            // 45-60 s: arpeggios over the chords, each string left to ring.
            for (int i = 0; 45.0 + i * 0.2 < seconds; ++i)
            {
                const auto& chord = chords[(size_t)(i / 12) % chords.size()];
                const auto s = std::array<int, 6> { 0, 2, 3, 4, 5, 4 }[(size_t)i % 6];
                const auto fret = chord[(size_t)s] < 0 ? 0 : chord[(size_t)s];
                events.push_back ({ 45.0 + i * 0.2, s, fret, 0.3f, 0.6f, 0.9993f });
            }

            std::stable_sort (
                events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.time < b.time; });
            return events;
        }
    } // namespace

    juce::AudioBuffer<float> makeGuitarTake (double sampleRate, double seconds, int numChannels)
    {
        const auto numSamples = (int)(sampleRate * seconds);
        juce::AudioBuffer<float> take (numChannels, numSamples);
        const auto score = makeScore (seconds);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            juce::Random random (1 + ch);
            std::array<PluckedString, 6> strings;
            auto* out = take.getWritePointer (ch);
            size_t next = 0;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = i / sampleRate;
                while (next < score.size() && score[next].time <= t)
                {
                    const auto& e = score[next++];
                    auto& string = strings[(size_t)e.string];
                    if (e.fret < 0)
                        string.mute();
                    else
                        string.pluck (sampleRate,
                                      noteToHz (openStrings[(size_t)e.string] + e.fret),
                                      e.amplitude,
                                      e.brightness,
                                      e.decay,
                                      random);
                }

                float sum = 0.0f;
                for (auto& string : strings)
                    sum += string.next();

                // The rest: a pickup's hum and hiss near -80 dBFS from 27 s, then digital silence from
                // 28.5 s until the playing starts again at 30 s.
                if (t >= 27.0 && t < 28.5)
                    sum += 1.0e-4f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 50.0 * t)
                           + 5.0e-5f * (2.0f * random.nextFloat() - 1.0f);
                else if (t >= 28.5 && t < 30.0)
                    sum = 0.0f;

                out[i] = juce::jlimit (-0.9f, 0.9f, sum);
            }
        }

        return take;
    }
} // namespace bench_support
