#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <map>
#include <memory>

namespace hv
{
    /** What a dummy device plays into its inputs and where it records its outputs. */
    struct DummyAudioOptions
    {
        /** Looped into the inputs when it names a readable audio file; otherwise the inputs carry a sine. */
        juce::File inputFile;
        /** When set, the active outputs are written to this WAV file, replaced at each open. */
        juce::File outputFile;
        /** While this file exists the device is out of order, as a device whose server went away: it
            does not open, and a running device stops within a tenth of a second, reporting an error
            to its callback (audioDeviceError) and no longer playing. */
        juce::File failFile;
        double toneFrequency = 440.0;
        float toneLevel = 0.25f;
        /** The devices the type offers; every one is the same device under another name. */
        juce::StringArray deviceNames { "Dummy" };
        /** Devices with fewer inputs than two, by name: 0 or 1. */
        std::map<juce::String, int> inputCounts;

        /** How many inputs the named device has. */
        int numInputsOf (const juce::String& deviceName) const;

        /** Files from TONEDIAL_DUMMY_INPUT, TONEDIAL_DUMMY_OUTPUT and TONEDIAL_DUMMY_FAIL_FILE (relative
            paths are taken from the working folder), and devices from TONEDIAL_DUMMY_DEVICES: names separated by
           commas, each with ":1" or ":0" when it has fewer inputs ("Dummy,Mono:1,No inputs:0"); the rest as above. */
        static DummyAudioOptions fromEnvironment();

        /** Reads a device list of the form TONEDIAL_DUMMY_DEVICES takes into the options. Nothing
            changes when the list names no device. */
        void readDeviceList (const juce::String& list);
    };

    /** An audio device without hardware, for machines without a sound card and for tests.

        Two inputs (fewer where the options say so) and two outputs, 44100 or 48000 Hz, blocks of 256 or 512 samples.
       Once started, a thread of its own calls the callback one block at a time at real-time pace. The inputs carry a
        sine or a looped audio file (resampled once, when the device opens); the outputs can be recorded
        to a WAV file, which a background thread writes so the callback never waits on the disk. The file
        is complete once the device closes.
    */
    class DummyAudioIODevice : public juce::AudioIODevice
    {
    public:
        static constexpr int numChannels = 2;

        /** A device opened with an input name offers input channels; one opened with an output name,
            output channels. It is named after its output, or its input when it has no output. */
        DummyAudioIODevice (const juce::String& outputName,
                            const juce::String& inputName,
                            const juce::String& typeName,
                            DummyAudioOptions options);
        ~DummyAudioIODevice() override;

        juce::StringArray getOutputChannelNames() override;
        juce::StringArray getInputChannelNames() override;
        juce::Array<double> getAvailableSampleRates() override;
        juce::Array<int> getAvailableBufferSizes() override;
        int getDefaultBufferSize() override;

        /** Rates and sizes it does not offer are replaced by the nearest it does (44100 Hz and 512
            samples for 0). Channels it does not have are ignored. */
        juce::String open (const juce::BigInteger& inputChannels,
                           const juce::BigInteger& outputChannels,
                           double sampleRate,
                           int bufferSizeSamples) override;
        void close() override;
        bool isOpen() override;
        void start (juce::AudioIODeviceCallback* callback) override;
        void stop() override;
        /** False once the device failed (see DummyAudioOptions::failFile). */
        bool isPlaying() override;
        /** Why the device failed; empty while it works. */
        juce::String getLastError() override;

        int getCurrentBufferSizeSamples() override;
        double getCurrentSampleRate() override;
        int getCurrentBitDepth() override;
        juce::BigInteger getActiveOutputChannels() const override;
        juce::BigInteger getActiveInputChannels() const override;
        int getOutputLatencyInSamples() override;
        int getInputLatencyInSamples() override;

        const juce::String& getInputName() const noexcept { return inputName; }
        const juce::String& getOutputName() const noexcept { return outputName; }

        /** Output blocks the recording had no room for since the device opened (the disk fell behind). */
        int getNumDroppedOutputBlocks() const noexcept { return droppedBlocks.load(); }

    private:
        class Clock;

        void loadInputFile();
        void openRecording();
        void renderBlock();
        void fillInputs();
        /** Clock thread: true when the fail file has appeared (looked at every few blocks). */
        bool isOutOfOrder();

        const juce::String outputName, inputName;
        const DummyAudioOptions options;
        const int numInputs;

        bool opened = false;
        double sampleRate = 44100.0;
        int bufferSize = 512;
        juce::BigInteger activeInputs, activeOutputs;

        // Prepared at open, used only by the clock thread while it runs.
        juce::AudioBuffer<float> inputBuffer, outputBuffer;
        juce::Array<const float*> inputPointers;
        juce::Array<float*> outputPointers;
        juce::Array<int> inputChannelNumbers;
        juce::AudioBuffer<float> inputSource;
        int sourcePosition = 0;
        double tonePhase = 0.0;

        juce::TimeSliceThread writerThread { "Dummy audio recording" };
        std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> recording;
        std::atomic<int> droppedBlocks { 0 };

        juce::AudioIODeviceCallback* callback = nullptr;
        std::unique_ptr<Clock> clock;

        // Made at open, so that the clock thread only hands it on; set before failed.
        juce::String failureReason;
        std::atomic<bool> failed { false };
        double msSinceFailCheck = 0.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DummyAudioIODevice)
    };
} // namespace hv
