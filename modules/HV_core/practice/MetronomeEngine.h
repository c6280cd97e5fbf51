#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>

/** The metronome's audio side: renders sample-accurate clicks into a buffer that the standalone
    application mixes into its output, and runs the audio-thread half of tap tempo.

    The message thread (the editor, through MetronomeManager) only stores single atomic values and
    request flags; the audio thread takes them over at the start of its next block, so a block never
    sees a half-applied change. The three click sounds are decoded once at construction and
    resampled for the host rate in setSampleRate(); process() only switches between prepared pairs,
    so nothing on the audio thread allocates, locks or decodes. */
class MetronomeEngine
{
public:
    /** One sound: its click and its accent, each the bytes of a WAV file. */
    struct SoundData
    {
        const void* clickData = nullptr;
        int clickSize = 0;
        const void* accentData = nullptr;
        int accentSize = 0;
    };

    static constexpr int numSounds = 3;
    static constexpr int maxBeats = 13;
    static constexpr int minBeats = 2;
    static constexpr int numNoteValues = 4;
    static constexpr int minBpm = 40;
    static constexpr int maxBpm = 300;

    using SoundTable = std::array<SoundData, numSounds>;

    /** The embedded sounds. */
    MetronomeEngine();

    /** Other sounds (tests). A sound that cannot be decoded stays silent; one line says so. */
    explicit MetronomeEngine (const SoundTable& sounds);

    ~MetronomeEngine();

    //==============================================================================
    /** Message thread, audio stopped: resamples every sound for the new rate; the tick interval
        follows at the next block. A rate of 0 or below is ignored. The block size is not used. */
    void setSampleRate (double newSampleRate, int maximumBlockSize = 0);

    double getSampleRate() const noexcept { return sampleRate; }

    //==============================================================================
    // Message thread. Each change writes one "metronome - " line.

    /** Requests a fresh start: the next processed block plays the first beat on its last sample and
        nothing before it, not even the rest of a click cut by stop(). */
    void start();

    /** Stops at once; the block being rendered is the last. */
    void stop();

    /** Clamped to 40..300. */
    void setBpm (int newBpm);

    /** Clamped to 2..13. */
    void setNumBeats (int newNumBeats);

    /** Quarter, eighth, sixteenth, triplet, then quarter again. */
    void cycleNoteValue();

    /** Flips the accent of one of the 13 beat dots; other indices are ignored. */
    void toggleAccent (int dotIndex);

    /** The next of the three sounds; the audio thread switches at its next block. */
    void cycleSound();

    void setTrainerJump (int newJump);
    void setTrainerInterval (int newInterval);

    /** Switches the speed trainer; its bar count starts again at the next block. */
    void setTrainerOn (bool shouldBeOn);

    /** −100 dB or less is silence. */
    void setGainDecibels (float newGainDb);

    /** One tap of tap tempo; the audio thread measures the time since the previous one. */
    void tap();

    /** Ends the tap sequence; the next tap starts a new average. */
    void resetTapTempo();

    //==============================================================================
    bool isPlaying() const noexcept { return playing.load(); }
    int getBpm() const noexcept { return bpm.load(); }
    int getNumBeats() const noexcept { return numBeats.load(); }

    /** 0 quarter, 1 eighth, 2 sixteenth, 3 triplet. */
    int getNoteValue() const noexcept { return noteValue.load(); }

    bool isAccented (int dotIndex) const noexcept;
    int getSoundId() const noexcept { return soundId.load(); }
    int getTrainerJump() const noexcept { return trainerJump.load(); }
    int getTrainerInterval() const noexcept { return trainerInterval.load(); }
    bool isTrainerOn() const noexcept { return trainerOn.load(); }
    bool isTapTempoActive() const noexcept { return tapActive.load(); }

    /** The dot of the last tick (beat or subdivision). */
    int getLastDot() const noexcept { return lastDot.load(); }

    /** The gain the audio thread last took over, not the one last requested. */
    float getGainDecibels() const noexcept { return currentGainDb.load(); }

    /** Event flags raised by the audio thread; each returns true once per event. */
    bool pollClick() noexcept { return clickFlag.exchange (false); }
    bool pollAccentClick() noexcept { return accentFlag.exchange (false); }

    /** True once after tap tempo or the speed trainer changed the tempo. */
    bool pollBpmChanged() noexcept { return bpmChanged.exchange (false); }

    //==============================================================================
    // Audio thread: no allocation, no lock.

    /** Takes over a pending tap and counts the block's samples; only the length is used. */
    void processTapTempo (const juce::AudioBuffer<float>& buffer) noexcept;

    /** Adds the block's clicks to a buffer that arrives cleared, then applies the gain. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    struct Sound
    {
        juce::AudioBuffer<float> source; // as decoded, at the file's rate
        double fileRate = 44100.0;
        juce::AudioBuffer<float> playing; // resampled for the host rate
    };

    struct SoundPair
    {
        Sound click, accent;
    };

    void decodeSounds (const SoundTable& sounds);
    bool decode (const void* data, int size, Sound& sound);
    void resampleAll();
    static void
    resampleBuffer (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source, double ratio);

    void applyRequests() noexcept;
    void recalculateInterval() noexcept;
    /** The offset of the block's next tick, or false when there is none (or it falls on the next
        block's first sample). */
    bool nextTick (int numSamples, int& offset) noexcept;
    /** Advances beat, subdivision and trainer counts for one tick; true when it plays the accent. */
    bool countTick() noexcept;
    void playTick (juce::AudioBuffer<float>& buffer, bool accent, int offset, int end) noexcept;
    void playTails (juce::AudioBuffer<float>& buffer, int end) noexcept;
    void applyGain (juce::AudioBuffer<float>& buffer) noexcept;
    static void addSound (juce::AudioBuffer<float>& buffer,
                          const juce::AudioBuffer<float>& sound,
                          int soundStart,
                          int destStart,
                          int count) noexcept;

    std::array<SoundPair, numSounds> sounds;
    const juce::AudioBuffer<float>* clickBuffer = nullptr;
    const juce::AudioBuffer<float>* accentBuffer = nullptr;

    double sampleRate = 44100.0;
    std::atomic<bool> playing { false };
    bool recalculate = true;
    std::atomic<bool> bpmChanged { false };
    int currentNoteValue = 0;
    std::atomic<int> noteValue { 0 };
    std::array<std::atomic<bool>, maxBeats> accents {};
    int currentBpm = 60;
    int currentBeats = 4;
    std::atomic<int> bpm { 60 };
    std::atomic<int> numBeats { 4 };
    int clickPosition = 0;
    int accentPosition = 0;
    int intervalSamples = 44100;
    float intervalFraction = 0.0f;
    int sampleCounter = 0;
    float fractionAccumulator = 0.0f;
    int currentSoundId = 0;
    std::atomic<int> soundId { 0 };
    std::atomic<int> trainerJump { 10 };
    std::atomic<int> trainerInterval { 1 };
    std::atomic<bool> trainerOn { false };
    std::atomic<float> currentGainDb { 0.0f };
    std::atomic<float> gainDb { 0.0f };
    float previousGainDb = 0.0f;
    int dot = 0;
    std::atomic<int> lastDot { 0 };
    std::atomic<int> trainerBars { 0 };
    std::atomic<int> trainerTicks { 0 };
    int tickOffset = 0;
    bool tickPending = false;
    std::atomic<bool> startNow { false };

    // Resets the message thread asks for; the audio thread applies them at its next block.
    std::atomic<bool> trainerResetRequested { false };
    std::atomic<bool> tapResetRequested { false };

    static constexpr int tapHistorySize = 5;
    std::array<int, tapHistorySize> tapIntervals {};
    static constexpr int minTaps = 2;
    int intervalCount = 1;
    int samplesSinceTap = 0;
    std::atomic<int> tapCount { 0 };
    std::atomic<bool> tapActive { false };
    std::atomic<bool> tapPending { false };
    std::atomic<bool> tapCounting { false };
    std::array<int, 3> subdivisionCounters {};
    bool soundsReloaded = false;
    std::atomic<bool> clickFlag { false };
    std::atomic<bool> accentFlag { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeEngine)
};
