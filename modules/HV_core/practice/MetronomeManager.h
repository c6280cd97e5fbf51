#pragma once

#include "MetronomeEngine.h"

#include <juce_events/juce_events.h>

#include <functional>

/** The editor's way to the metronome engine: forwards the window's requests, answers its questions
    (with defaults when there is no engine, as in a plug-in host) and, on a 60 Hz timer, turns the
    engine's event flags into calls on the message thread. It also ends a tap-tempo sequence after
    about two seconds without a tap. Message thread only. */
class MetronomeManager : public juce::Timer
{
public:
    MetronomeManager();
    ~MetronomeManager() override;

    /** Called with the dot of the last beat played since the previous timer call. */
    std::function<void (int dot)> onMetronomeClick = [] (int) {};
    std::function<void (int dot)> onMetronomeClickAccent = [] (int) {};

    /** Called with the new tempo when tap tempo or the speed trainer changed it. */
    std::function<void (int bpm)> onBpmUpdate = [] (int) {};

    /** The processor's engine (standalone only); it outlives the manager. */
    void setEngine (MetronomeEngine* newEngine) noexcept { engine = newEngine; }
    MetronomeEngine* getEngine() const noexcept { return engine; }

    //==============================================================================
    // Forwarded to the engine; nothing happens without one.
    void start();
    void stop();
    void setBpm (int newBpm);
    void setNumBeats (int newNumBeats);
    void cycleNoteValue();
    void toggleAccent (int dot);
    void cycleSound();
    void setTrainerJump (int newJump);
    void setTrainerInterval (int newInterval);
    void setTrainerOn (bool shouldBeOn);
    void setGainDecibels (float newGainDb);
    void tapTempo();

    //==============================================================================
    // The engine's values, or these defaults without one.
    static constexpr int defaultBpm = 120;
    static constexpr int defaultNumBeats = 4;
    static constexpr int defaultTrainerJump = 2;
    static constexpr int defaultTrainerInterval = 2;

    bool isPlaying() const;
    int getBpm() const;
    int getNumBeats() const;
    int getNoteValue() const;
    bool isAccented (int dot) const;
    int getSoundId() const;
    float getGainDecibels() const;
    int getTrainerJump() const;
    int getTrainerInterval() const;
    bool isTrainerOn() const;

    //==============================================================================
    /** Timer calls without a tap after which the tap sequence ends (about 1.9 s). */
    static constexpr int tapIdleLimit = 120;

    /** Polls the engine; tests call it directly. */
    void timerCallback() override;

private:
    MetronomeEngine* engine = nullptr;
    int idleTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeManager)
};
