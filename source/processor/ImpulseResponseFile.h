#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Reading and writing impulse responses as WAV images, as the plug-in state carries them. */

/** Writes the first channel of ir as a 32-bit mono WAV file image into dest (replacing it). Does
    nothing for a buffer without samples. */
void writeIrAsWav (const juce::AudioBuffer<float>& ir,
                   juce::MemoryBlock& dest,
                   juce::WavAudioFormat& format,
                   double sampleRate);

/** Reads a WAV image into dest at wantedSampleRate, resampling when the file's rate differs. The
    result holds at most maxSamples samples at the wanted rate: a longer response is cut there, with
    a diagnostic line. Never more than the data really holds is read, and never more than two
    channels. Returns false, leaving dest unchanged, when the image is not a usable WAV file (no
    reader, no channels, no samples, no valid rate, samples that are not finite), its header is refused
    (see hv::OutsideAudio), the wanted rate is not usable or maxSamples is not above 0. */
bool readIrFromWav (const void* data,
                    size_t size,
                    juce::AudioBuffer<float>& dest,
                    juce::WavAudioFormat& format,
                    int maxSamples,
                    double wantedSampleRate);

/** Resamples every channel of source with its own 5-point Lagrange interpolator: dest gets
    floor(n / ratio) samples but at most maxSamples, none when ratio is not a positive finite
    number. */
void resampleIr (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& dest, double ratio, int maxSamples);

/** True when the reader describes audio at all: channels, samples and a finite rate above 0. */
bool describesReadableAudio (const juce::AudioFormatReader& reader) noexcept;

/** Reads the first numSamples frames of the reader's first one or two channels into dest (resized).
    False when the read fails or a sample is NaN or infinite: a float file can hold such samples,
    which would turn a whole convolution into noise. */
bool readFiniteIr (juce::AudioFormatReader& reader, int numSamples, juce::AudioBuffer<float>& dest);

/** True when no sample of the buffer is NaN or infinite. */
bool hasOnlyFiniteSamples (const juce::AudioBuffer<float>& buffer) noexcept;

/** True for a rate a response can sensibly be stored at. */
bool isUsableIrSampleRate (double sampleRate) noexcept;
