# The framework's ALSA device reads and writes in blocking calls. A stream whose device has gone
# (the JACK plug-in's stream once its server stopped) never returns from them: the device's thread
# then waits for ever, nothing says the device stopped, and the next reopen (a change of buffer size)
# closed the streams under the waiting call, which crashed in libasound. The device is compiled here
# from a copy whose streams are non-blocking and wait in short slices: a stream that fails or moves
# nothing for a few periods ends the thread, tells the callback (audioDeviceError) and reports itself
# not playing, with the reason as its last error; closing only ever waits for the thread.
# Everything else is the installed file; a different version stops the configuration.

set(_devices_dir "${JUCE_MODULES_DIR}/juce_audio_devices")
set(_alsa "${_devices_dir}/native/juce_linux_ALSA.cpp")
file(READ "${_alsa}" _source)

function(_mend_alsa what old new)
    string(FIND "${_source}" "${old}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "${_alsa} is not the version this build mends (${what})")
    endif()
    string(REPLACE "${old}" "${new}" _mended "${_source}")
    set(_source "${_mended}" PARENT_SCOPE)
endfunction()

# The stream's stall limit and non-blocking mode
_mend_alsa("the stream's stall limit and non-blocking mode" [=[
        numChannelsRunning = numChannels;

        return true;
    }
]=] [=[
        // A stream that moves nothing for three periods, and at least 1.5 s, has stalled.
        stallLimitMs = jmax (1500, (int) (3000.0 * (double) frames / (double) jmax (1u, sampleRate)));
        stallMessage = String (isInput ? "it sent no audio for " : "it took no audio for ")
                       + String ((double) stallLimitMs / 1000.0, 1) + " seconds";

        // Reads and writes wait in slices of their own (transfer): a blocking call may never return
        // once the device has gone (the JACK plug-in's waits for ever when its server stops), and
        // the thread inside it could then be neither stopped nor closed.
        if (JUCE_ALSA_FAILED (snd_pcm_nonblock (handle, 1)))
            return false;

        channelPointers.calloc ((size_t) numChannels);
        numChannelsRunning = numChannels;

        return true;
    }
]=])

# Reads and writes that wait in slices
_mend_alsa("reads and writes that wait in slices" [=[
    //==============================================================================
    bool writeToOutputDevice (AudioBuffer<float>& outputChannelBuffer, const int numSamples)
    {
        jassert (numChannelsRunning <= outputChannelBuffer.getNumChannels());
        float* const* const data = outputChannelBuffer.getArrayOfWritePointers();
        snd_pcm_sframes_t numDone = 0;

        if (isInterleaved)
        {
            scratch.ensureSize ((size_t) ((int) sizeof (float) * numSamples * numChannelsRunning), false);

            for (int i = 0; i < numChannelsRunning; ++i)
                converter->convertSamples (scratch.getData(), i, data[i], 0, numSamples);

            numDone = snd_pcm_writei (handle, scratch.getData(), (snd_pcm_uframes_t) numSamples);
        }
        else
        {
            for (int i = 0; i < numChannelsRunning; ++i)
                converter->convertSamples (data[i], data[i], numSamples);

            numDone = snd_pcm_writen (handle, (void**) data, (snd_pcm_uframes_t) numSamples);
        }

        if (numDone < 0)
        {
            if (numDone == -(EPIPE))
                underrunCount++;

            if (JUCE_ALSA_FAILED (snd_pcm_recover (handle, (int) numDone, 1 /* silent */)))
                return false;
        }

        if (numDone < numSamples)
            JUCE_ALSA_LOG ("Did not write all samples: numDone: " << numDone << ", numSamples: " << numSamples);

        return true;
    }

    bool readFromInputDevice (AudioBuffer<float>& inputChannelBuffer, const int numSamples)
    {
        jassert (numChannelsRunning <= inputChannelBuffer.getNumChannels());
        float* const* const data = inputChannelBuffer.getArrayOfWritePointers();

        if (isInterleaved)
        {
            scratch.ensureSize ((size_t) ((int) sizeof (float) * numSamples * numChannelsRunning), false);
            scratch.fillWith (0); // (not clearing this data causes warnings in valgrind)

            auto num = snd_pcm_readi (handle, scratch.getData(), (snd_pcm_uframes_t) numSamples);

            if (num < 0)
            {
                if (num == -(EPIPE))
                    overrunCount++;

                if (JUCE_ALSA_FAILED (snd_pcm_recover (handle, (int) num, 1 /* silent */)))
                    return false;
            }


            if (num < numSamples)
                JUCE_ALSA_LOG ("Did not read all samples: num: " << num << ", numSamples: " << numSamples);

            for (int i = 0; i < numChannelsRunning; ++i)
                converter->convertSamples (data[i], 0, scratch.getData(), i, numSamples);
        }
        else
        {
            auto num = snd_pcm_readn (handle, (void**) data, (snd_pcm_uframes_t) numSamples);

            if (num < 0)
            {
                if (num == -(EPIPE))
                    overrunCount++;

                if (JUCE_ALSA_FAILED (snd_pcm_recover (handle, (int) num, 1 /* silent */)))
                    return false;
            }

            if (num < numSamples)
                JUCE_ALSA_LOG ("Did not read all samples: num: " << num << ", numSamples: " << numSamples);

            for (int i = 0; i < numChannelsRunning; ++i)
                converter->convertSamples (data[i], data[i], numSamples);
        }

        return true;
    }

]=] [=[
    //==============================================================================
    bool writeToOutputDevice (AudioBuffer<float>& outputChannelBuffer, const int numSamples, Thread& thread)
    {
        jassert (numChannelsRunning <= outputChannelBuffer.getNumChannels());
        float* const* const data = outputChannelBuffer.getArrayOfWritePointers();

        if (isInterleaved)
        {
            scratch.ensureSize ((size_t) ((int) sizeof (float) * numSamples * numChannelsRunning), false);

            for (int i = 0; i < numChannelsRunning; ++i)
                converter->convertSamples (scratch.getData(), i, data[i], 0, numSamples);

            return transfer (numSamples, thread, [&] (int done, int count)
            {
                return snd_pcm_writei (handle, frameInScratch (done), (snd_pcm_uframes_t) count);
            });
        }

        for (int i = 0; i < numChannelsRunning; ++i)
            converter->convertSamples (data[i], data[i], numSamples);

        return transfer (numSamples, thread, [&] (int done, int count)
        {
            return snd_pcm_writen (handle, channelsFrom (data, done), (snd_pcm_uframes_t) count);
        });
    }

    bool readFromInputDevice (AudioBuffer<float>& inputChannelBuffer, const int numSamples, Thread& thread)
    {
        jassert (numChannelsRunning <= inputChannelBuffer.getNumChannels());
        float* const* const data = inputChannelBuffer.getArrayOfWritePointers();

        if (isInterleaved)
        {
            scratch.ensureSize ((size_t) ((int) sizeof (float) * numSamples * numChannelsRunning), false);
            scratch.fillWith (0); // (not clearing this data causes warnings in valgrind)

            const auto ok = transfer (numSamples, thread, [&] (int done, int count)
            {
                return snd_pcm_readi (handle, frameInScratch (done), (snd_pcm_uframes_t) count);
            });

            for (int i = 0; i < numChannelsRunning; ++i)
                converter->convertSamples (data[i], 0, scratch.getData(), i, numSamples);

            return ok;
        }

        const auto ok = transfer (numSamples, thread, [&] (int done, int count)
        {
            return snd_pcm_readn (handle, channelsFrom (data, done), (snd_pcm_uframes_t) count);
        });

        for (int i = 0; i < numChannelsRunning; ++i)
            converter->convertSamples (data[i], data[i], numSamples);

        return ok;
    }

    /** Moves numSamples frames through the stream with io (frames done, frames to go), which returns
        the frames it moved or an error. While the device has nothing ready this waits in short
        slices, and returns (true) as soon as the thread is asked to exit. False when the stream
        failed, or moved nothing for stallLimitMs (then stalled is set): error says why. */
    template <typename StreamCall>
    bool transfer (int numSamples, Thread& thread, StreamCall&& io)
    {
        auto lastProgress = Time::getMillisecondCounter();

        for (int done = 0; done < numSamples && ! thread.threadShouldExit();)
        {
            const auto moved = (snd_pcm_sframes_t) io (done, numSamples - done);

            if (moved > 0)
            {
                done += (int) moved;
                lastProgress = Time::getMillisecondCounter();
                continue;
            }

            if (moved < 0 && moved != -EAGAIN)
            {
                if (moved == -EPIPE)
                    ++(isInput ? overrunCount : underrunCount);

                if (JUCE_ALSA_FAILED (snd_pcm_recover (handle, (int) moved, 1 /* silent */)))
                    return false;

                continue;
            }

            // A capture stream starts by itself only for a read of a period or more.
            if (isInput && snd_pcm_state (handle) == SND_PCM_STATE_PREPARED)
                snd_pcm_start (handle);

            if (const auto ready = snd_pcm_wait (handle, waitSliceMs); ready < 0)
                if (JUCE_ALSA_FAILED (snd_pcm_recover (handle, ready, 1 /* silent */)))
                    return false;

            if (Time::getMillisecondCounter() - lastProgress >= (uint32) stallLimitMs)
            {
                stalled = true;
                error = stallMessage;
                return false;
            }
        }

        return true;
    }

    void* frameInScratch (int frame)
    {
        return addBytesToPointer (scratch.getData(), snd_pcm_frames_to_bytes (handle, frame));
    }

    void** channelsFrom (float* const* channels, int sample)
    {
        const auto offset = snd_pcm_samples_to_bytes (handle, sample);

        for (int i = 0; i < numChannelsRunning; ++i)
            channelPointers[i] = addBytesToPointer (channels[i], offset);

        return channelPointers.get();
    }

]=])

# The stall flag
_mend_alsa("the stall flag" [=[
    int underrunCount = 0, overrunCount = 0;
]=] [=[
    int underrunCount = 0, overrunCount = 0;
    bool stalled = false;
]=])

# The stream's own members
_mend_alsa("the stream's own members" [=[
    MemoryBlock scratch;
]=] [=[
    MemoryBlock scratch;
    HeapBlock<void*> channelPointers;
    String stallMessage;
    int stallLimitMs = 1500;
    static constexpr int waitSliceMs = 50;
]=])

# A new stream starts without a failure
_mend_alsa("a new stream starts without a failure" [=[
        close();

        error.clear();
        sampleRate = newSampleRate;
]=] [=[
        close();

        error.clear();
        streamFailed = false;
        streamError.clear();
        sampleRate = newSampleRate;
]=])

# Closing waits for the thread
_mend_alsa("closing waits for the thread" [=[
    void close()
    {
        if (isThreadRunning())
        {
            // problem: when pulseaudio is suspended (with pasuspend) , the ALSAThread::run is just stuck in
            // snd_pcm_writei -- no error, no nothing it just stays stuck. So the only way I found to exit "nicely"
            // (that is without the "killing thread by force" of stopThread) , is to just call snd_pcm_close from
            // here which will cause the thread to resume, and exit
            signalThreadShouldExit();

            const int callbacksToStop = numCallbacks;

            if ((! waitForThreadToExit (400)) && audioIoInProgress && numCallbacks == callbacksToStop)
            {
                JUCE_ALSA_LOG ("Thread is stuck in i/o.. Is pulseaudio suspended?");

                if (outputDevice != nullptr) outputDevice->closeNow();
                if (inputDevice != nullptr) inputDevice->closeNow();
            }
        }

]=] [=[
    void close()
    {
        // The streams wait in short slices (ALSADevice::transfer), so the thread ends within one. Closing
        // them under a thread that is still inside a call, as was done here for a stuck stream, frees
        // what that call goes on using.
]=])

# The thread reports a failed stream
_mend_alsa("the thread reports a failed stream" [=[
    void run() override
    {
        while (! threadShouldExit())
        {
            if (inputDevice != nullptr && inputDevice->handle != nullptr)
            {
                if (outputDevice == nullptr || outputDevice->handle == nullptr)
                {
                    JUCE_ALSA_FAILED (snd_pcm_wait (inputDevice->handle, 2000));

                    if (threadShouldExit())
                        break;

                    auto avail = snd_pcm_avail_update (inputDevice->handle);

                    if (avail < 0)
                        JUCE_ALSA_FAILED (snd_pcm_recover (inputDevice->handle, (int) avail, 0));
                }

                audioIoInProgress = true;

                if (! inputDevice->readFromInputDevice (inputChannelBuffer, bufferSize))
                {
                    JUCE_ALSA_LOG ("Read failure");
                    break;
                }

                audioIoInProgress = false;
            }

            if (threadShouldExit())
                break;

            {
                const ScopedLock sl (callbackLock);
                ++numCallbacks;

                if (callback != nullptr)
                {
                    callback->audioDeviceIOCallbackWithContext (inputChannelDataForCallback.getRawDataPointer(),
                                                                inputChannelDataForCallback.size(),
                                                                outputChannelDataForCallback.getRawDataPointer(),
                                                                outputChannelDataForCallback.size(),
                                                                bufferSize,
                                                                {});
                }
                else
                {
                    for (int i = 0; i < outputChannelDataForCallback.size(); ++i)
                        zeromem (outputChannelDataForCallback[i], (size_t) bufferSize * sizeof (float));
                }
            }

            if (outputDevice != nullptr && outputDevice->handle != nullptr)
            {
                JUCE_ALSA_FAILED (snd_pcm_wait (outputDevice->handle, 2000));

                if (threadShouldExit())
                    break;

                auto avail = snd_pcm_avail_update (outputDevice->handle);

                if (avail < 0)
                    JUCE_ALSA_FAILED (snd_pcm_recover (outputDevice->handle, (int) avail, 0));

                audioIoInProgress = true;

                if (! outputDevice->writeToOutputDevice (outputChannelBuffer, bufferSize))
                {
                    JUCE_ALSA_LOG ("write failure");
                    break;
                }

                audioIoInProgress = false;
            }
        }

        audioIoInProgress = false;
    }

]=] [=[
    bool hasStreamFailed() const noexcept   { return streamFailed.load(); }

    /** Why the stream stopped; read it once hasStreamFailed() is true. */
    String getStreamError() const           { return streamError; }

    void run() override
    {
        while (! threadShouldExit())
        {
            if (inputDevice != nullptr && inputDevice->handle != nullptr)
            {
                audioIoInProgress = true;

                if (! inputDevice->readFromInputDevice (inputChannelBuffer, bufferSize, *this))
                {
                    JUCE_ALSA_LOG ("Read failure");
                    reportStreamFailure (*inputDevice, "reading from it failed");
                    break;
                }

                audioIoInProgress = false;
            }

            if (threadShouldExit())
                break;

            {
                const ScopedLock sl (callbackLock);
                ++numCallbacks;

                if (callback != nullptr)
                {
                    callback->audioDeviceIOCallbackWithContext (inputChannelDataForCallback.getRawDataPointer(),
                                                                inputChannelDataForCallback.size(),
                                                                outputChannelDataForCallback.getRawDataPointer(),
                                                                outputChannelDataForCallback.size(),
                                                                bufferSize,
                                                                {});
                }
                else
                {
                    for (int i = 0; i < outputChannelDataForCallback.size(); ++i)
                        zeromem (outputChannelDataForCallback[i], (size_t) bufferSize * sizeof (float));
                }
            }

            if (outputDevice != nullptr && outputDevice->handle != nullptr)
            {
                audioIoInProgress = true;

                if (! outputDevice->writeToOutputDevice (outputChannelBuffer, bufferSize, *this))
                {
                    JUCE_ALSA_LOG ("write failure");
                    reportStreamFailure (*outputDevice, "writing to it failed");
                    break;
                }

                audioIoInProgress = false;
            }
        }

        audioIoInProgress = false;
    }

    /** Keeps why the stream stopped and tells the callback; the thread ends after this. */
    void reportStreamFailure (const ALSADevice& device, const char* whatFailed)
    {
        streamError = device.stalled ? device.error : String (whatFailed) + " (" + device.error + ")";
        streamFailed = true;

        const ScopedLock sl (callbackLock);

        if (callback != nullptr)
            callback->audioDeviceError (streamError);
    }

]=])

# The thread's failure
_mend_alsa("the thread's failure" [=[
    std::atomic<bool> audioIoInProgress { false };
]=] [=[
    std::atomic<bool> audioIoInProgress { false };

    // Set by the thread, after streamError, when its stream failed or stalled; cleared by open().
    std::atomic<bool> streamFailed { false };
    String streamError;
]=])

# A device whose stream failed is not playing
_mend_alsa("a device whose stream failed is not playing" [=[
    bool isPlaying() override                        { return isStarted && internal.error.isEmpty(); }
    String getLastError() override                   { return internal.error; }
]=] [=[
    bool isPlaying() override                        { return isStarted && internal.error.isEmpty() && ! internal.hasStreamFailed(); }
    String getLastError() override                   { return internal.hasStreamFailed() ? internal.getStreamError() : internal.error; }
]=])

# A copy of the module's source beside the mended device: its own includes ("native/...") look in the
# copy's folder first, and find the rest of the module through the installed folder.
set(_copy_dir "${CMAKE_BINARY_DIR}/alsa-device")
file(WRITE "${_copy_dir}/native/juce_linux_ALSA.cpp" "${_source}")
file(READ "${_devices_dir}/juce_audio_devices.cpp" _module)
file(WRITE "${_copy_dir}/juce_audio_devices.cpp" "${_module}")

get_target_property(_module_sources juce_audio_devices INTERFACE_SOURCES)
list(TRANSFORM _module_sources REPLACE ".*/juce_audio_devices\\.cpp$" "${_copy_dir}/juce_audio_devices.cpp")
set_target_properties(juce_audio_devices PROPERTIES INTERFACE_SOURCES "${_module_sources}")
set_source_files_properties("${_copy_dir}/juce_audio_devices.cpp" PROPERTIES INCLUDE_DIRECTORIES "${_devices_dir}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_alsa}" "${_devices_dir}/juce_audio_devices.cpp")
