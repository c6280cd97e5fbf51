/*
 * Gives tests control over their surroundings (log, environment variables, message loop, user
 * rights, X errors) and makes or judges the audio, files and images they work on. The two scoped
 * classes save the old state when constructed and put it back when destroyed, so nested objects
 * must end in reverse order. Noise comes from seeds derived from the arguments, which keeps
 * generated audio repeatable. becomeUnprivilegedUser() and ignoreXErrors() change the process for
 * good; canBecomeUnprivilegedUser() therefore tries the former in a forked child.
 */
#include "TestHelpers.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace testing_support
{
    ScopedLogCapture::ScopedLogCapture()
        : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }

    ScopedLogCapture::~ScopedLogCapture()
    {
        // The current logger must stop pointing here before the object's members go, or a later
        // message would reach a dead object.
        juce::Logger::setCurrentLogger (previous);
    }

    juce::StringArray ScopedLogCapture::lines() const
    {
        // Messages can come from any thread, so the copy is made under the lock and the caller may
        // walk it freely while logging goes on.
        const juce::ScopedLock sl (lock);
        return captured;
    }

    bool ScopedLogCapture::contains (const juce::String& line) const
    {
        // Only a whole, case-sensitive match counts, not a part of a line; the lock is taken
        // inside count().
        return count (line) > 0;
    }

    int ScopedLogCapture::count (const juce::String& line) const
    {
        const juce::ScopedLock sl (lock);
        int n = 0;
        for (auto& l : captured)
            if (l == line)
                ++n;
        return n;
    }

    void ScopedLogCapture::clear()
    {
        const juce::ScopedLock sl (lock);
        captured.clear();
    }

    void ScopedLogCapture::logMessage (const juce::String& message)
    {
        const juce::ScopedLock sl (lock);
        captured.add (message);
    }

    ScopedEnvironmentVariable::ScopedEnvironmentVariable (const char* nameToSet, const char* value)
        : name (nameToSet)
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv gave. An
        // empty optional means the variable was not set, which differs from set to an empty string
        // and is restored by unsetting it.
        if (const auto* old = std::getenv (nameToSet))
            previous = old;

        if (value != nullptr)
            ::setenv (nameToSet, value, 1);
        else
            ::unsetenv (nameToSet);
    }

    ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
    {
        if (previous.has_value())
            ::setenv (name.c_str(), previous->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }

    void pumpMessages (int milliseconds)
    {
        // Must run on the message thread, the one that owns the dispatch loop.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // The condition is tested before the clock, so one that already holds returns true without
    // running a message, and a timeout of 0 tests it exactly once.
    bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMilliseconds;
        while (!condition())
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;
            // Short slices bound the delay between a result arriving and the next look at the
            // condition.
            pumpMessages (10);
        }
        return true;
    }

    void fillSine (juce::AudioBuffer<float>& buffer, double sampleRate, double frequency, float amplitude)
    {
        // Each channel gets the same signal, starting at phase 0. At 48000 Hz a 1000 Hz sine
        // reaches its peak at sample 12, since 1000 * 12 / 48000 is a quarter turn.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (
                    ch,
                    i,
                    amplitude * (float)std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    }

    juce::AudioBuffer<float> pluckedPhrase (double sampleRate, int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> phrase (numChannels, numSamples);
        // A new AudioBuffer holds undefined samples, and the notes below are added to what is
        // there.
        phrase.clear();

        const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };
        const auto noteLength = juce::jmax (1, (int)(0.5 * sampleRate));

        for (int ch = 0; ch < numChannels; ++ch)
        {
            // A seed for each channel keeps the channels different from one another yet the same
            // on each run.
            juce::Random random (1234 + ch);

            // Starting at n = ch shifts the note order: channel 0 begins with 82.41 Hz, channel 1
            // with 110 Hz. At 48000 Hz a new note starts every 24000 samples, and after six the
            // list begins again.
            for (int start = 0, n = ch; start < numSamples; start += noteLength, ++n)
            {
                // The length of the loop sets the pitch: 48000 / 82.41 rounds to 582 samples. At
                // least 2 are kept so that a sample has a neighbour other than itself.
                const auto period = juce::jmax (2, (int)std::round (sampleRate / notes[n % 6]));
                std::vector<float> line ((size_t)period);
                for (auto& s : line)
                    s = random.nextFloat() - 0.5f;

                // Each pass round the loop averages two neighbours: the string's damping.
                for (int i = start, k = 0; i < numSamples; ++i, ++k)
                {
                    // Running to the end of the buffer, not to the next note, lets the notes
                    // overlap. The sample is played first and then replaced for the next pass; the
                    // factor 0.996 makes even a constant line die away.
                    auto& s = line[(size_t)(k % period)];
                    phrase.addSample (ch, i, 0.4f * s);
                    s = 0.996f * 0.5f * (s + line[(size_t)((k + 1) % period)]);
                }
            }
        }

        return phrase;
    }

    juce::File scratchFile (const juce::String& name)
    {
        // The home folder follows HOME, which the test's main function points at a folder made for
        // the run. Only the scratch folder is created here; the named entry may not exist yet.
        const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("scratch");
        folder.createDirectory();
        return folder.getChildFile (name);
    }

    juce::File writeUnreadableWavFile (const juce::String& name)
    {
        const auto folder = juce::File ("/tmp").getNonexistentChildFile ("tonedial-unreadable", "");
        folder.createDirectory();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        // The order matters: the folder is opened to other users first, and the file loses its
        // permissions only after it has been written. Root ignores these mode bits, so a test
        // running as root has to drop its rights to see the file refuse a read.
        const auto file = writeWavFile (folder.getChildFile (name), 1, 2000, 48000.0);
        ::chmod (file.getFullPathName().toRawUTF8(), 0);
        return file;
    }

    bool writeSparseFile (const juce::File& file, juce::int64 size, const juce::String& start)
    {
        file.getParentDirectory().createDirectory();
        // The null line ending keeps the text's own line breaks. truncate then extends the file
        // with a hole that reads as zeros; a size below the text's length would cut the text
        // short.
        return file.replaceWithText (start, false, false, nullptr)
               && ::truncate (file.getFullPathName().toRawUTF8(), (off_t)size) == 0;
    }

    juce::int64 bytesReadByThisProcess()
    {
        // Read with one small read, which the count then includes: a few hundred bytes.
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/self/io").loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith ("rchar:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        return -1;
    }

    bool becomeUnprivilegedUser()
    {
        // The id of "nobody" on Debian; it needs no entry in the user database.
        constexpr auto nobody = 65534;
        // The group has to change first, because after setuid the process no longer has the right
        // to change it. A process that is not root is left as it is and counts as success.
        return ::getuid() != 0 || (::setgid (nobody) == 0 && ::setuid (nobody) == 0);
    }

    bool canBecomeUnprivilegedUser()
    {
        const auto child = ::fork();
        // _exit ends the child without running the exit handlers or flushing the output buffers it
        // inherited from the parent.
        if (child == 0)
            ::_exit (becomeUnprivilegedUser() ? 0 : 1);
        if (child < 0)
            return false;

        int status = 0;
        // A child ended by a signal has no exit status, so WIFEXITED is asked before the status is
        // read.
        return ::waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    juce::File
    writeWavFile (const juce::File& file, int numChannels, int numSamples, double sampleRate, int bitsPerSample)
    {
        juce::AudioBuffer<float> audio (numChannels, numSamples);
        // The seed depends on the shape, so 1 channel of 2000 samples always starts from 9919. The
        // noise stays within half of full scale and falls to about 37% after 0.05 s, which is 2400
        // samples at 48000 Hz.
        juce::Random random (numChannels * 7919 + numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                audio.setSample (
                    ch, i, (random.nextFloat() - 0.5f) * std::exp (-(float)i / (0.05f * (float)sampleRate)));

        return writeWavFile (file, audio, sampleRate, bitsPerSample);
    }

    juce::File
    writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
    {
        // An output stream on an existing file would append to it, so the old file goes first.
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                              sampleRate,
                                                                              (unsigned int)audio.getNumChannels(),
                                                                              bitsPerSample,
                                                                              {},
                                                                              0));
        // The writer owns the stream and completes the WAV header when it is destroyed on return.
        // Without a writer nothing is written, and the path is returned all the same.
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }

    bool isFinite (const juce::AudioBuffer<float>& buffer)
    {
        // A buffer without channels or samples passes.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (!std::isfinite (buffer.getSample (ch, i)))
                    return false;
        return true;
    }

    void ignoreXErrors()
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        // The static initialiser runs once however often this is called. Loading Xlib by name
        // avoids linking to it, and where it is not found nothing happens. The library is never
        // closed, since the handler is registered inside it.
        static const bool installed = []
        {
            auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY);
            auto* set = x11 != nullptr ? reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")) : nullptr;
            if (set != nullptr)
                set ([] (void*, void*) { return 0; });
            return set != nullptr;
        }();
        juce::ignoreUnused (installed);
    }

    bool saveArtefact (const juce::Image& image, const juce::String& fileName)
    {
        const auto folder = juce::File (TONEDIAL_BINARY_DIR).getChildFile ("test-artefacts");
        folder.createDirectory();
        const auto file = folder.getChildFile (fileName);
        // Otherwise the new PNG would be appended after the old one's bytes.
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }

    int pixelMismatches (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        if (a.getBounds() != b.getBounds())
            return -1;
        if (area.isEmpty())
            area = a.getBounds();

        // Widened to int so that the difference can be negative. Values 100 and 102 count as
        // equal, 100 and 103 do not.
        const auto far = [] (juce::uint8 u, juce::uint8 v) { return std::abs ((int)u - (int)v) > 2; };
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                // A pixel counts once, however many of its channels differ.
                if (far (p.getAlpha(), q.getAlpha()) || far (p.getRed(), q.getRed()) || far (p.getGreen(), q.getGreen())
                    || far (p.getBlue(), q.getBlue()))
                    ++count;
            }
        }
        return count;
    }
} // namespace testing_support
