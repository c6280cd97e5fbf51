// The tuner's frame crosses from the audio thread to the message thread through one ready flag: the
// capture fills the frame and then raises the flag; the reader reads the flag, then the frame, and
// lowers the flag only once the analysis is done. Run it under ThreadSanitizer as well.
#include "ProcessorTestHelpers.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace testing_support;

TEST (TunerHandOver, EveryFrameTheReaderTakesIsWholeWhileARenderThreadRuns)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int blocks = 1500;     // eight seconds: about 90 frames
    constexpr int framesWanted = 20; // the renderer goes on until the reader has taken this many
    // The capture's ring holds 4096 samples and always starts at a multiple of it, so every whole frame
    // carries one of the two tones; a frame torn by the capture would mix them and read off both.
    constexpr int ringSize = 4096;
    constexpr double tones[] = { 110.0, 165.0 };

    ToneDialProcessor processor;
    setLayout (processor, 2, 2);
    bypassTheSoundingModules (processor);
    processor.prepareToPlay (rate, blockSize);
    processor.tunerActive = true;

    std::atomic<bool> rendering { true };
    std::atomic<int> framesTaken { 0 };
    std::thread renderer (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int b = 0; b < blocks || framesTaken.load() < framesWanted; ++b)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto n = b * blockSize + i;
                    const auto hz = tones[(n / ringSize) % 2];
                    const auto s = 0.25f * (float)std::sin (juce::MathConstants<double>::twoPi * hz * n / rate);
                    buffer.setSample (0, i, s);
                    buffer.setSample (1, i, s);
                }
                processor.processBlock (buffer, midi);
            }
            rendering = false;
        });

    // The editor's side of the protocol, as fast as it can go.
    std::vector<float> pitches;
    while (rendering.load())
    {
        if (processor.tunerBufferReady.load())
        {
            const auto* frame = processor.tunerAnalysisBuffer.getReadPointer (0);
            const std::vector<float> before (frame, frame + 2048);
            pitches.push_back (processor.pitchDetector.getPitch (frame));
            ++framesTaken;
            const std::vector<float> after (frame, frame + 2048);
            processor.tunerBufferReady.store (false);
            EXPECT_EQ (before, after) << "the frame changed while it was analysed";
        }
        else
        {
            std::this_thread::yield();
        }
    }
    renderer.join();

    ASSERT_GE (pitches.size(), (size_t)framesWanted);
    for (size_t i = 0; i < pitches.size(); ++i)
    {
        const auto f = (double)pitches[i];
        EXPECT_TRUE (std::abs (f - tones[0]) < 0.5 || std::abs (f - tones[1]) < 0.5) << "frame " << i << ": " << f;
    }
}
