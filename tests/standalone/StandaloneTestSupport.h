/*
 * Doubles that let tests run a plug-in holder without a sound card or the product's processor. A
 * ScopedPluginFactory first puts the test's function in the holder's factory slot; a holder made
 * after that can run a PassThroughProcessor, which passThrough() hands back. The test makes the
 * device callbacks itself, with FakeAudioDevice as the device, and reads what happened from the
 * processor's public fields. Those written in processBlock are atomic; the stored state and the
 * list of restores are plain, so they need one thread at a time.
 */
#pragma once

#include "standalone/HalvaneStandaloneFilterWindow.h"
#include "standalone/HalvaneStandalonePluginHolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace testing_support
{
    /** An audio device that does nothing by itself: tests start it by hand and call the callbacks. */
    struct FakeAudioDevice : juce::AudioIODevice
    {
        FakeAudioDevice (int bufferSizeIn, int activeInputs, int activeOutputs)
            : juce::AudioIODevice ("Fake", "Fake")
            , bufferSize (bufferSizeIn)
        {
            // The counts become masks filled from bit 0: 1 input and 2 outputs give the masks 1
            // and 3. The name lists stay at two channels each, so a count above 2 would switch on
            // channels without a name.
            ins.setRange (0, activeInputs, true);
            outs.setRange (0, activeOutputs, true);
        }

        juce::StringArray getOutputChannelNames() override { return { "Output 1", "Output 2" }; }
        juce::StringArray getInputChannelNames() override { return { "Input 1", "Input 2" }; }
        juce::Array<double> getAvailableSampleRates() override { return { 44100.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { bufferSize }; }
        int getDefaultBufferSize() override { return bufferSize; }
        // An empty string is how a device reports success here, so any channels, rate or size
        // asked for are accepted and change none of the getters' answers.
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
        void close() override {}
        bool isOpen() override { return true; }
        // The callback is dropped, so nothing tells it that a device is about to start: a test
        // makes that call itself before it sends blocks.
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return true; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return bufferSize; }
        double getCurrentSampleRate() override { return 44100.0; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return outs; }
        juce::BigInteger getActiveInputChannels() const override { return ins; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

        int bufferSize;
        juce::BigInteger ins, outs;
    };

    /** Stereo in and out: passes the input through and adds a fixed offset, so a silent input
        still gives a recognisable output. Keeps its state as plain bytes and records every
        restore. Its editor, when asked for one, is the given size and resizable within limits. */
    struct PassThroughProcessor : juce::AudioProcessor
    {
        static constexpr float outputOffset = 0.25f;

        PassThroughProcessor()
            : juce::AudioProcessor (BusesProperties()
                                        .withInput ("In", juce::AudioChannelSet::stereo())
                                        .withOutput ("Out", juce::AudioChannelSet::stereo()))
        {
        }

        using juce::AudioProcessor::processBlock;

        const juce::String getName() const override { return "PassThrough"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            // Measured before the offset goes in, or silence would read as 0.25. Samples of -0.5
            // and 0.3 give a peak of 0.5, and the buffer needs at least as many channels as the
            // processor has inputs.
            auto peak = 0.0f;
            for (int ch = 0; ch < getTotalNumInputChannels(); ++ch)
                peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
            inputPeak.store (peak);
            // Counted after the peak is stored, so a thread that sees the count rise finds the
            // peak of that block or a later one. The samples are not offset yet at this point.
            blocks.fetch_add (1);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.getWritePointer (ch)[i] += outputOffset;
        }

        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        bool hasEditor() const override { return editorSize.has_value(); }

        juce::AudioProcessorEditor* createEditor() override;

        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}

        void getStateInformation (juce::MemoryBlock& data) override { data = state; }
        void setStateInformation (const void* data, int size) override
        {
            // An empty block is made, not copied: copying one hands memcpy a null pointer.
            restored.emplace_back();
            if (size > 0)
                restored.back().append (data, (size_t)size);
            // A restore of size 0 still adds an entry to the list, and leaves the state empty
            // rather than back at its default bytes.
            state = size > 0 ? restored.back() : juce::MemoryBlock();
        }

        /** Tells instances apart where the allocator hands out the same address again. */
        static inline std::atomic<int> instances { 0 };
        // The counter is shared by the whole test program: the first instance gets 1, the second
        // 2, and a deletion gives no number back.
        const int serial = ++instances;

        // Seven letters without the closing zero byte, so a comparison with a saved state must use
        // that length.
        juce::MemoryBlock state { "default", 7 };
        std::vector<juce::MemoryBlock> restored;
        // No magnitude is negative, so -1 means that no block has come yet, while a silent block
        // leaves 0.
        std::atomic<float> inputPeak { -1.0f };
        std::atomic<int> blocks { 0 };

        struct EditorSize
        {
            int width, height, minWidth, minHeight, maxWidth, maxHeight;
        };
        // Empty means no editor, and hasEditor says so. It must be filled before createEditor is
        // called.
        std::optional<EditorSize> editorSize;
    };

    struct SizedEditor : juce::AudioProcessorEditor
    {
        SizedEditor (juce::AudioProcessor& p, const PassThroughProcessor::EditorSize& size)
            : juce::AudioProcessorEditor (p)
        {
            setResizable (true, false);
            setResizeLimits (size.minWidth, size.minHeight, size.maxWidth, size.maxHeight);
            setSize (size.width, size.height);
        }
    };

    // Defined down here because it needs SizedEditor complete, which in turn needs the processor's
    // EditorSize.
    inline juce::AudioProcessorEditor* PassThroughProcessor::createEditor()
    {
        return new SizedEditor (*this, *editorSize);
    }

    /** While alive, every holder makes its processor with this function instead of the product's. */
    struct ScopedPluginFactory
    {
        explicit ScopedPluginFactory (std::function<juce::AudioProcessor*()> f)
            : previous (juce::HalvaneStandalonePluginHolder::pluginFactory())
        {
            // The old function is already copied into previous when the slot is overwritten.
            // Nested scopes must end in reverse order, or an outer one's function would come back
            // after its scope is gone.
            juce::HalvaneStandalonePluginHolder::pluginFactory() = std::move (f);
        }

        ~ScopedPluginFactory() { juce::HalvaneStandalonePluginHolder::pluginFactory() = previous; }

        std::function<juce::AudioProcessor*()> previous;
    };

    /** The pass-through processor a holder runs. */
    inline PassThroughProcessor& passThrough (juce::HalvaneStandalonePluginHolder& holder)
    {
        // Holds only for a holder whose processor was made while a factory returning a
        // PassThroughProcessor was in place; the reference lasts as long as that processor.
        return *dynamic_cast<PassThroughProcessor*> (holder.processor.get());
    }
} // namespace testing_support
