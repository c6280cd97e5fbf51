/*
 * Simulates an audio device without hardware: a thread paced by the system clock asks the callback
 * for blocks, feeds it a looped file or a sine, and can record what it returns. The options name
 * the files and the devices' input counts. Opening picks the format, lays out the buffers, loads
 * the input and starts the recording; starting hands over the callback and runs the clock, which
 * renders block after block until it is stopped or the fail file appears. The buffers, pointers
 * and callback are shared with the clock thread without a lock, so they change only while that
 * thread is not running.
 */
#include "DummyAudioIODevice.h"

#include "processor/OutsideAudio.h"

#include <cmath>
#include <filesystem>

namespace hv
{
    namespace
    {
        // The only formats on offer; open() moves any other request to the nearest of them.
        constexpr double sampleRates[] = { 44100.0, 48000.0 };
        constexpr int bufferSizes[] = { 256, 512 };
        constexpr double defaultSampleRate = 44100.0;
        constexpr int defaultBufferSize = 512;

        // A loaded input file is cut to this length; it loops anyway.
        constexpr double longestInputSeconds = 600.0;
        // Samples of the file's other end put before and after it while it is resampled.
        constexpr int wrapSamples = 16;
        // Room for this much recorded output while the disk catches up.
        constexpr double recordingBufferSeconds = 4.0;
        // A clock that fell this far behind (a stopped debugger, a starved machine) starts afresh instead of
        // rushing through the backlog.
        constexpr double largestBacklogMs = 1000.0;
        // How often a running device looks for its fail file.
        constexpr double failCheckIntervalMs = 50.0;

        // The comparison is strict, so a tie goes to the earlier choice: 384 lies 128 from both
        // 256 and 512 and gives 256. Zero or less means no wish and gives the fallback.
        template <typename T, size_t n>
        T nearest (const T (&choices)[n], T wanted, T fallback)
        {
            if (wanted <= T {})
                return fallback;
            auto best = choices[0];
            for (auto choice : choices)
                if (std::abs ((double)choice - (double)wanted) < std::abs ((double)best - (double)wanted))
                    best = choice;
            return best;
        }

        // A relative path starts at the working directory and an absolute one is taken as it is.
        // Unset or blank gives an empty File, which the device takes as that feature being off.
        juce::File fileFromEnvironment (const char* variable)
        {
            const auto value = juce::SystemStats::getEnvironmentVariable (variable, {}).trim();
            if (value.isEmpty())
                return {};
            return juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
    } // namespace

    DummyAudioOptions DummyAudioOptions::fromEnvironment()
    {
        DummyAudioOptions options;
        options.inputFile = fileFromEnvironment ("TONEDIAL_DUMMY_INPUT");
        options.outputFile = fileFromEnvironment ("TONEDIAL_DUMMY_OUTPUT");
        options.failFile = fileFromEnvironment ("TONEDIAL_DUMMY_FAIL_FILE");
        options.readDeviceList (juce::SystemStats::getEnvironmentVariable ("TONEDIAL_DUMMY_DEVICES", {}));
        return options;
    }

    // Reads comma-separated names, each with an optional input count. A repeated name is listed
    // once and its last count holds: "A:1, B, A:0" gives A and B, with no inputs on A. A colon
    // followed by anything but digits stays part of the name, and an entry with a count but no
    // name is dropped.
    void DummyAudioOptions::readDeviceList (const juce::String& list)
    {
        juce::StringArray names;
        std::map<juce::String, int> counts;

        for (auto entry : juce::StringArray::fromTokens (list, ",", {}))
        {
            entry = entry.trim();
            // "Name:1": the part after the last colon is an input count only when it is all digits.
            const auto count = entry.fromLastOccurrenceOf (":", false, false).trim();
            if (entry.containsChar (':') && count.isNotEmpty() && count.containsOnly ("0123456789"))
            {
                const auto name = entry.upToLastOccurrenceOf (":", false, false).trim();
                if (name.isNotEmpty())
                    counts[name] = count.getIntValue();
                entry = name;
            }

            if (entry.isNotEmpty())
                names.addIfNotAlreadyThere (entry);
        }

        // A list that names nothing leaves the names and counts that were there before.
        if (names.isEmpty())
            return;

        deviceNames = names;
        inputCounts = counts;
    }

    // A device without a count of its own gets numChannels inputs, and a larger count is cut to
    // that.
    int DummyAudioOptions::numInputsOf (const juce::String& deviceName) const
    {
        const auto found = inputCounts.find (deviceName);
        return found == inputCounts.end() ? DummyAudioIODevice::numChannels
                                          : juce::jlimit (0, DummyAudioIODevice::numChannels, found->second);
    }

    //==============================================================================
    /** Calls the device's callback one block at a time, each block due a block's duration after the one
        before, measured from the start so that rounding never accumulates. */
    class DummyAudioIODevice::Clock : public juce::Thread
    {
    public:
        explicit Clock (DummyAudioIODevice& deviceToRun)
            : juce::Thread ("Dummy audio device")
            , device (deviceToRun)
        {
        }

        void run() override
        {
            // 512 samples at 44100 Hz make a block of about 11.6 ms.
            const auto blockMs = 1000.0 * device.bufferSize / device.sampleRate;
            auto due = juce::Time::getMillisecondCounterHiRes();

            while (!threadShouldExit())
            {
                // Looked at before each block. The flag is set before the callback hears of the
                // error, so isPlaying() and getLastError() already agree with it. The thread then
                // ends by itself, but the callback stays set until stop(), which still tells it
                // that the device stopped.
                if (device.isOutOfOrder())
                {
                    // As a device whose server went away: the callback hears why, and no more blocks.
                    device.failed.store (true);
                    device.callback->audioDeviceError (device.failureReason);
                    return;
                }

                device.renderBlock();

                // Moves on from the time the block was due, not from the time it finished. A late
                // block or a wait rounded up to a whole millisecond therefore shortens the next
                // wait instead of shifting every later block.
                due += blockMs;
                const auto now = juce::Time::getMillisecondCounterHiRes();
                if (now - due > largestBacklogMs)
                    due = now;
                // wait() wakes early when the thread is asked to stop.
                if (due > now)
                    wait ((int)std::ceil (due - now));
            }
        }

    private:
        // Not owned: the device owns this clock and ends its thread in stop() before deleting it.
        DummyAudioIODevice& device;
    };

    //==============================================================================
    DummyAudioIODevice::DummyAudioIODevice (const juce::String& outputNameToUse,
                                            const juce::String& inputNameToUse,
                                            const juce::String& deviceTypeName,
                                            DummyAudioOptions optionsToUse)
        : juce::AudioIODevice (outputNameToUse.isNotEmpty() ? outputNameToUse : inputNameToUse, deviceTypeName)
        , outputName (outputNameToUse)
        , inputName (inputNameToUse)
        , options (std::move (optionsToUse))
        , numInputs (inputNameToUse.isEmpty() ? 0 : options.numInputsOf (inputNameToUse))
    {
    }

    // Ends the clock thread and completes the recording while the members they use still exist.
    DummyAudioIODevice::~DummyAudioIODevice()
    {
        close();
    }

    juce::StringArray DummyAudioIODevice::getOutputChannelNames()
    {
        // A device made with only an input name has no outputs.
        if (outputName.isEmpty())
            return {};
        return { "Output 1", "Output 2" };
    }

    juce::StringArray DummyAudioIODevice::getInputChannelNames()
    {
        juce::StringArray names;
        for (int channel = 0; channel < numInputs; ++channel)
            names.add ("Input " + juce::String (channel + 1));
        return names;
    }

    juce::Array<double> DummyAudioIODevice::getAvailableSampleRates()
    {
        return { sampleRates, (int)std::size (sampleRates) };
    }

    juce::Array<int> DummyAudioIODevice::getAvailableBufferSizes()
    {
        return { bufferSizes, (int)std::size (bufferSizes) };
    }

    int DummyAudioIODevice::getDefaultBufferSize()
    {
        return defaultBufferSize;
    }

    // Returns an empty string on success, else the reason, with the device left closed so that
    // start() does nothing.
    juce::String DummyAudioIODevice::open (const juce::BigInteger& inputChannels,
                                           const juce::BigInteger& outputChannels,
                                           double newSampleRate,
                                           int newBufferSize)
    {
        // Comes first because the clock thread must be gone before the buffers and pointers it
        // uses are replaced; it also completes the previous recording.
        close();

        failed.store (false);
        msSinceFailCheck = 0.0;
        if (options.failFile != juce::File())
        {
            // Put together here, before any clock runs, so that the clock thread can pass it on
            // without building a string.
            failureReason = "it is out of order while " + options.failFile.getFullPathName() + " exists";
            if (options.failFile.exists())
                return failureReason;
        }

        // The format may differ from the one asked for: 96000 Hz and 1024 samples give 48000 Hz
        // and 512. The current rate and size report what was chosen.
        sampleRate = nearest (sampleRates, newSampleRate, defaultSampleRate);
        bufferSize = nearest (bufferSizes, newBufferSize, defaultBufferSize);

        activeInputs = inputChannels;
        // Clears the channels the device lacks. With two inputs and bits 0 to 2 set, the highest
        // bit is 2, so 2 + 1 - 2 = 1 bit is cleared from bit 2 on. An empty set has highest bit
        // -1, and the negative length becomes 0.
        activeInputs.setRange (numInputs, juce::jmax (0, activeInputs.getHighestBit() + 1 - numInputs), false);
        activeOutputs = outputName.isEmpty() ? juce::BigInteger() : outputChannels;
        activeOutputs.setRange (numChannels, juce::jmax (0, activeOutputs.getHighestBit() + 1 - numChannels), false);

        const auto numIns = activeInputs.countNumberOfSetBits();
        const auto numOuts = activeOutputs.countNumberOfSetBits();
        // Sized for the active channels only, but never for fewer than one. The pointers below are
        // taken afterwards, since resizing may move the samples.
        inputBuffer.setSize (juce::jmax (1, numIns), bufferSize);
        outputBuffer.setSize (juce::jmax (1, numOuts), bufferSize);
        inputBuffer.clear();
        outputBuffer.clear();

        inputPointers.clearQuick();
        inputChannelNumbers.clearQuick();
        // The callback gets the active channels packed together, so the number on the device is
        // kept beside each one. With only the second input active, buffer channel 0 belongs to
        // device channel 1.
        for (int channel = 0, index = 0; channel < numInputs; ++channel)
            if (activeInputs[channel])
            {
                inputPointers.add (inputBuffer.getReadPointer (index++));
                inputChannelNumbers.add (channel);
            }

        outputPointers.clearQuick();
        for (int index = 0; index < numOuts; ++index)
            outputPointers.add (outputBuffer.getWritePointer (index));

        // Each opening starts its input from the beginning. Loading needs the sample rate chosen
        // above, and the recording needs the output pointers for its channel count.
        tonePhase = 0.0;
        sourcePosition = 0;
        loadInputFile();
        openRecording();

        opened = true;
        return {};
    }

    void DummyAudioIODevice::loadInputFile()
    {
        // Emptied first: each early return below then leaves no source, which makes fillInputs()
        // produce the sine.
        inputSource.setSize (0, 0);
        const auto file = options.inputFile;
        if (file == juce::File())
            return;

        // Turns down folders, pipes and the like before a stream is opened on them.
        if (!std::filesystem::is_regular_file (file.getFullPathName().toStdString()))
        {
            juce::Logger::writeToLog ("Dummy audio device: no input file at " + file.getFullPathName()
                                      + "; the inputs carry a sine.");
            return;
        }

        // A WAV file, as documented: what is read is then bounded by its size, whatever its header claims.
        juce::WavAudioFormat wav;
        const auto opened = OutsideAudio::open (
            file.createInputStream(), wav, "The dummy device's input file " + file.getFullPathName());
        const auto held = opened.reader != nullptr ? OutsideAudio::framesHeld (*opened.reader, file.getSize()) : 0;
        if (held <= 0)
        {
            // A refused file has said why.
            if (opened.refusal.isEmpty())
                juce::Logger::writeToLog ("Dummy audio device: cannot read " + file.getFullPathName()
                                          + " as audio; the inputs carry a sine.");
            return;
        }

        const auto& reader = opened.reader;

        // Input n takes the file's channel n, so channels past the device's own are never heard.
        const auto length = (int)juce::jmin (held, (juce::int64) (longestInputSeconds * reader->sampleRate));
        // At 48000 Hz the ten-minute limit is 28,800,000 frames, all held in memory.
        juce::AudioBuffer<float> read ((int)juce::jmin (reader->numChannels, (unsigned int)numChannels), length);
        if (!reader->read (&read, 0, length, 0, true, true))
        {
            juce::Logger::writeToLog ("Dummy audio device: reading " + file.getFullPathName()
                                      + " failed; the inputs carry a sine.");
            return;
        }

        // At equal rates the samples are taken over as they were read.
        if (juce::approximatelyEqual (reader->sampleRate, sampleRate))
        {
            inputSource = std::move (read);
            return;
        }

        // Resampled once here, so the clock thread only copies. The file is wrapped in a few samples of its
        // own other end, so the interpolator starts and ends on the loop instead of on silence.
        const auto ratio = reader->sampleRate / sampleRate;
        // A file at 96000 Hz on a device at 48000 Hz has ratio 2: 96000 frames become 48000, and
        // the 16 wrapped samples in front become a lead of 8. At least one sample is kept, however
        // short the file.
        const auto resampledLength = juce::jmax (1, (int)((double)length / ratio));
        const auto lead = (int)std::ceil (wrapSamples / ratio);
        juce::AudioBuffer<float> wrapped (read.getNumChannels(), length + 2 * wrapSamples);
        // One channel is enough, because the channels are resampled one after another.
        juce::AudioBuffer<float> resampled (1, lead + resampledLength);
        inputSource.setSize (read.getNumChannels(), resampledLength);

        for (int channel = 0; channel < read.getNumChannels(); ++channel)
        {
            // The remainder of a negative number is negative in C++, hence the added length and
            // second remainder. With 5 frames, i = 0 gives -16 % 5 = -1, then 4, the last frame;
            // this also holds for files shorter than the wrap.
            for (int i = 0; i < wrapped.getNumSamples(); ++i)
                wrapped.setSample (
                    channel, i, read.getSample (channel, ((i - wrapSamples) % length + length) % length));

            // New for each channel, since it carries past samples that must not leak from one
            // channel into the next.
            juce::LagrangeInterpolator interpolator;
            interpolator.process (ratio,
                                  wrapped.getReadPointer (channel),
                                  resampled.getWritePointer (0),
                                  resampled.getNumSamples(),
                                  wrapped.getNumSamples(),
                                  0);
            // Leaves out the lead, which only served to bring the interpolator up to the start of
            // the loop.
            inputSource.copyFrom (channel, 0, resampled, 0, lead, resampledLength);
        }
    }

    // Recording is optional: a failure here is logged and the device opens all the same.
    void DummyAudioIODevice::openRecording()
    {
        const auto file = options.outputFile;
        const auto numOuts = outputPointers.size();
        if (file == juce::File() || numOuts == 0)
            return;

        // A file output stream appends to an existing file, so an old recording has to go first.
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        if (stream->failedToOpen())
        {
            juce::Logger::writeToLog ("Dummy audio device: cannot write " + file.getFullPathName()
                                      + "; the output is not recorded.");
            return;
        }

        juce::WavAudioFormat wav;
        // The writer takes over the stream only when it is created. Until then the stream stays
        // owned here and is freed if there is no writer.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int)numOuts, 24, {}, 0));
        if (writer == nullptr)
        {
            juce::Logger::writeToLog ("Dummy audio device: cannot write a WAV file to " + file.getFullPathName()
                                      + "; the output is not recorded.");
            return;
        }
        stream.release(); // the writer owns it now

        // The thread runs from here until close(). The ring holds 4 seconds, which is 176400
        // samples a channel at 44100 Hz.
        droppedBlocks = 0;
        writerThread.startThread();
        recording = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (
            writer.release(), writerThread, (int)(recordingBufferSeconds * sampleRate));
    }

    void DummyAudioIODevice::close()
    {
        // The order matters: once the clock has ended, nobody writes to the recording, and only
        // then can it be deleted and its thread stopped. Closing a closed device does no harm.
        stop();
        // Deleting the writer flushes what is left and completes the file.
        recording.reset();
        writerThread.stopThread (5000);
        opened = false;
    }

    bool DummyAudioIODevice::isOpen()
    {
        return opened;
    }

    void DummyAudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
    {
        // The callback that is already set is not started twice, and a null one while none is set
        // ends here too.
        if (!opened || newCallback == callback)
            return;

        // Another callback replaces the current one, which is told that it stopped; null only
        // stops.
        stop();
        if (newCallback == nullptr)
            return;

        // The clock is not running, so the callback can be set without a lock.
        newCallback->audioDeviceAboutToStart (this);
        // Set before the thread starts, as the clock uses it without a check.
        callback = newCallback;
        clock = std::make_unique<Clock> (*this);
        clock->startThread (juce::Thread::Priority::high);
    }

    void DummyAudioIODevice::stop()
    {
        // Waits for the thread, which may be in the middle of a block, so that no block reaches
        // the callback after it heard that the device stopped.
        if (clock != nullptr)
        {
            clock->stopThread (5000);
            clock.reset();
        }

        // Taken out before it is called, so a second stop() finds nothing and the callback hears
        // of the stop once. This also runs after a failure, when the thread has already ended.
        if (auto* previous = std::exchange (callback, nullptr))
            previous->audioDeviceStopped();
    }

    bool DummyAudioIODevice::isPlaying()
    {
        // After a failure the callback is still set, so the flag, written by the clock thread, has
        // to be asked as well.
        return callback != nullptr && !failed.load();
    }

    juce::String DummyAudioIODevice::getLastError()
    {
        return failed.load() ? failureReason : juce::String();
    }

    int DummyAudioIODevice::getCurrentBufferSizeSamples()
    {
        return bufferSize;
    }

    double DummyAudioIODevice::getCurrentSampleRate()
    {
        return sampleRate;
    }

    int DummyAudioIODevice::getCurrentBitDepth()
    {
        // The callback's samples are 32-bit floats; the recording is written with 24 bits.
        return 32;
    }

    juce::BigInteger DummyAudioIODevice::getActiveOutputChannels() const
    {
        // The channels left after open() dropped those the device lacks, not the ones asked for.
        return activeOutputs;
    }

    juce::BigInteger DummyAudioIODevice::getActiveInputChannels() const
    {
        return activeInputs;
    }

    int DummyAudioIODevice::getOutputLatencyInSamples()
    {
        return 0;
    }

    int DummyAudioIODevice::getInputLatencyInSamples()
    {
        return 0;
    }

    //==============================================================================
    // Clock thread from here on: no allocation, no lock, and no file access but the look for the fail
    // file between blocks.

    bool DummyAudioIODevice::isOutOfOrder()
    {
        if (options.failFile == juce::File())
            return false;

        // Counts time in blocks, so the disk is not asked on each one: at 512 samples and 44100 Hz
        // four blocks make 46.4 ms, and the fifth passes 50 ms and looks.
        msSinceFailCheck += 1000.0 * bufferSize / sampleRate;
        if (msSinceFailCheck < failCheckIntervalMs)
            return false;

        msSinceFailCheck = 0.0;
        return options.failFile.exists();
    }

    void DummyAudioIODevice::fillInputs()
    {
        const auto numIns = inputPointers.size();
        if (numIns == 0)
            return;

        if (inputSource.getNumSamples() > 0)
        {
            const auto sourceLength = inputSource.getNumSamples();
            for (int done = 0; done < bufferSize;)
            {
                // Copies up to the end of the block or of the source, whichever is nearer, then
                // wraps. A source of 300 samples fills a block of 512 with 300 and then 212, and
                // the next block goes on at 212.
                const auto chunk = juce::jmin (bufferSize - done, sourceLength - sourcePosition);
                for (int index = 0; index < numIns; ++index)
                {
                    // The remainder lets a file with fewer channels feed each input: channel 1 of
                    // a mono file becomes 1 % 1 = 0.
                    const auto sourceChannel = inputChannelNumbers[index] % inputSource.getNumChannels();
                    inputBuffer.copyFrom (index, done, inputSource, sourceChannel, sourcePosition, chunk);
                }
                done += chunk;
                sourcePosition = (sourcePosition + chunk) % sourceLength;
            }
            return;
        }

        const auto step = juce::MathConstants<double>::twoPi * options.toneFrequency / sampleRate;
        auto* first = inputBuffer.getWritePointer (0);
        for (int i = 0; i < bufferSize; ++i)
        {
            first[i] = options.toneLevel * (float)std::sin (tonePhase);
            tonePhase += step;
            // Keeps the phase small, so that the sine loses no precision over a long run; it
            // carries on from block to block without a jump.
            if (tonePhase >= juce::MathConstants<double>::twoPi)
                tonePhase -= juce::MathConstants<double>::twoPi;
        }
        // The sine is worked out once and is the same on each active input.
        for (int index = 1; index < numIns; ++index)
            inputBuffer.copyFrom (index, 0, inputBuffer, 0, 0, bufferSize);
    }

    void DummyAudioIODevice::renderBlock()
    {
        // Inputs are filled and outputs cleared before the callback runs, so a channel it leaves
        // alone is silent instead of repeating the last block. The recording comes after it and
        // takes what it wrote.
        fillInputs();
        // Through the raw pointers: the callback writes through them too, so the buffer's own clear flag
        // cannot be trusted.
        for (auto* channel : outputPointers)
            juce::FloatVectorOperations::clear (channel, bufferSize);

        callback->audioDeviceIOCallbackWithContext (inputPointers.getRawDataPointer(),
                                                    inputPointers.size(),
                                                    outputPointers.getRawDataPointer(),
                                                    outputPointers.size(),
                                                    bufferSize,
                                                    {});

        // The threaded writer only copies into its ring here; its own thread writes the file.
        if (recording != nullptr && !recording->write (outputPointers.getRawDataPointer(), bufferSize))
            droppedBlocks.fetch_add (1);
    }
} // namespace hv
