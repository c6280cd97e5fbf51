#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>
#include <string>

namespace testing_support
{
    /** Records every diagnostic line written through juce::Logger while it is alive. */
    class ScopedLogCapture : private juce::Logger
    {
    public:
        ScopedLogCapture();
        ~ScopedLogCapture() override;

        juce::StringArray lines() const;
        bool contains (const juce::String& line) const;
        int count (const juce::String& line) const;
        void clear();

    private:
        void logMessage (const juce::String& message) override;

        juce::Logger* previous;
        mutable juce::CriticalSection lock;
        juce::StringArray captured;
    };

    /** Sets (or, given null, clears) one environment variable for its lifetime; the old value comes
        back after. */
    class ScopedEnvironmentVariable
    {
    public:
        ScopedEnvironmentVariable (const char* name, const char* value);
        ~ScopedEnvironmentVariable();

    private:
        std::string name;
        std::optional<std::string> previous;
    };

    /** Runs the message loop for a while so that timers and async calls are delivered. */
    void pumpMessages (int milliseconds);

    /** Runs the message loop until the condition holds or the time runs out; returns the condition.
        For results that arrive on a timer, which a busy machine can delay. */
    bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

    /** Keeps X errors from ending the test process, for tests that put windows on the desktop.
        Without a window manager some atoms JUCE asks for (WM_STATE among them) do not exist, and
        outside a standalone application JUCE leaves X errors to Xlib's default handler, which exits.
        Errors arrive late, so the handler stays for the process. */
    void ignoreXErrors();

    /** Writes the image as a PNG of that name into the build's test-artefacts folder, for a person
        to look at; false when it could not be written. */
    bool saveArtefact (const juce::Image& image, const juce::String& fileName);

    /** How many pixels of the area (all of it when empty) differ between two renderings by more than
        rounding (2 in any channel); -1 when the images differ in size. */
    int pixelMismatches (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area = {});

    /** Fills every channel with a sine of the given frequency and amplitude. */
    void fillSine (juce::AudioBuffer<float>& buffer, double sampleRate, double frequency, float amplitude);

    /** A guitar-like phrase: plucked strings (Karplus-Strong), one new note every half second, each
        decaying under the next. Every channel plays its own notes; the same arguments always give the
        same samples. */
    juce::AudioBuffer<float> pluckedPhrase (double sampleRate, int numChannels, int numSamples);

    /** A file in this test process's own scratch folder, so tests running side by side never share
        one. The folder lives in the per-run home and goes with it. */
    juce::File scratchFile (const juce::String& name);

    /** A WAV file that every user can find but its owner has made unreadable, in a fresh folder of its
        own under /tmp (the per-run home is closed to other users); delete the folder when done. */
    juce::File writeUnreadableWavFile (const juce::String& name);

    /** In a child process (a death test's statement): leaves root for an unprivileged user, so file
        permissions apply as they do to a user. False when that was refused. */
    bool becomeUnprivilegedUser();

    /** Whether becomeUnprivilegedUser() works here (a sandbox can forbid it), tried in a child. */
    bool canBecomeUnprivilegedUser();

    /** A file of the given size that takes no room on disk: the text at its start, zero bytes after
        it up to the size. */
    bool writeSparseFile (const juce::File& file, juce::int64 size, const juce::String& start = {});

    /** Every byte this process has had from read calls so far, files and pipes alike (rchar of
        /proc/self/io): the difference across a call shows whether it read a large file. -1 when
        the system does not say. */
    juce::int64 bytesReadByThisProcess();

    /** Writes a WAV file of the given shape filled with a decaying noise burst; returns the file. */
    juce::File
    writeWavFile (const juce::File& file, int numChannels, int numSamples, double sampleRate, int bitsPerSample = 24);

    /** Writes the samples as a WAV file (32 bits: floating point); returns the file. */
    juce::File writeWavFile (const juce::File& file,
                             const juce::AudioBuffer<float>& audio,
                             double sampleRate,
                             int bitsPerSample = 32);

    /** True when every sample of every channel is finite. */
    bool isFinite (const juce::AudioBuffer<float>& buffer);
} // namespace testing_support
