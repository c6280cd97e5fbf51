/*
 * Passes calls through to a borrowed engine and polls it for events. Requests go straight down
 * through the engine pointer, while news comes back up only when timerCallback asks for it and
 * hands it to the std::function callbacks. The pointer starts null and is tested before each use,
 * so the timer may run before setEngine is called. tapTempo and timerCallback share idleTicks, the
 * count of timer calls since the last tap.
 */
#include "MetronomeManager.h"

namespace
{
    constexpr int pollRateHz = 60; // a 16 ms period
} // namespace

MetronomeManager::MetronomeManager()
{
    startTimerHz (pollRateHz);
}

MetronomeManager::~MetronomeManager()
{
    // Ends the polling while the callbacks still exist; the base class destructor runs only after
    // they are destroyed.
    stopTimer();
}

//==============================================================================
void MetronomeManager::start()
{
    if (engine != nullptr)
        engine->start();
}

void MetronomeManager::stop()
{
    if (engine != nullptr)
        engine->stop();
}

void MetronomeManager::setBpm (int newBpm)
{
    // No range check here: the value reaches the engine as given.
    if (engine != nullptr)
        engine->setBpm (newBpm);
}

void MetronomeManager::setNumBeats (int newNumBeats)
{
    if (engine != nullptr)
        engine->setNumBeats (newNumBeats);
}

void MetronomeManager::cycleNoteValue()
{
    if (engine != nullptr)
        engine->cycleNoteValue();
}

void MetronomeManager::toggleAccent (int dot)
{
    if (engine != nullptr)
        engine->toggleAccent (dot);
}

void MetronomeManager::cycleSound()
{
    if (engine != nullptr)
        engine->cycleSound();
}

void MetronomeManager::setTrainerJump (int newJump)
{
    if (engine != nullptr)
        engine->setTrainerJump (newJump);
}

void MetronomeManager::setTrainerInterval (int newInterval)
{
    if (engine != nullptr)
        engine->setTrainerInterval (newInterval);
}

void MetronomeManager::setTrainerOn (bool shouldBeOn)
{
    if (engine != nullptr)
        engine->setTrainerOn (shouldBeOn);
}

void MetronomeManager::setGainDecibels (float newGainDb)
{
    if (engine != nullptr)
        engine->setGainDecibels (newGainDb);
}

void MetronomeManager::tapTempo()
{
    if (engine == nullptr)
        return;
    // A tap restarts the count, so only an unbroken run of idle timer calls ends the sequence.
    idleTicks = 0;
    engine->tap();
}

//==============================================================================
bool MetronomeManager::isPlaying() const
{
    return engine != nullptr && engine->isPlaying();
}

int MetronomeManager::getBpm() const
{
    return engine != nullptr ? engine->getBpm() : defaultBpm;
}

int MetronomeManager::getNumBeats() const
{
    return engine != nullptr ? engine->getNumBeats() : defaultNumBeats;
}

int MetronomeManager::getNoteValue() const
{
    // Without an engine the answer is a plain 0; the class has no named default for it.
    return engine != nullptr ? engine->getNoteValue() : 0;
}

bool MetronomeManager::isAccented (int dot) const
{
    return engine != nullptr && engine->isAccented (dot);
}

int MetronomeManager::getSoundId() const
{
    return engine != nullptr ? engine->getSoundId() : 0;
}

float MetronomeManager::getGainDecibels() const
{
    return engine != nullptr ? engine->getGainDecibels() : 0.0f;
}

int MetronomeManager::getTrainerJump() const
{
    return engine != nullptr ? engine->getTrainerJump() : defaultTrainerJump;
}

int MetronomeManager::getTrainerInterval() const
{
    return engine != nullptr ? engine->getTrainerInterval() : defaultTrainerInterval;
}

bool MetronomeManager::isTrainerOn() const
{
    return engine != nullptr && engine->isTrainerOn();
}

//==============================================================================
void MetronomeManager::timerCallback()
{
    if (engine == nullptr)
        return;

    // Flags are taken only while playing: what a stopped engine raised last stays unreported.
    if (engine->isPlaying())
    {
        // Both callbacks can run in one timer call, the plain click first. They must stay
        // callable, since invoking an empty std::function throws.
        if (engine->pollClick())
            onMetronomeClick (engine->getLastDot());
        if (engine->pollAccentClick())
            onMetronomeClickAccent (engine->getLastDot());
    }

    if (engine->isTapTempoActive())
    {
        // The old count is compared, then raised: from 0, the 120th call sees 119 and ends the
        // sequence.
        if (idleTicks++ >= tapIdleLimit - 1)
        {
            engine->resetTapTempo();
            idleTicks = 0;
        }
    }

    // Outside the playing check, so a tempo change is reported while stopped too.
    if (engine->pollBpmChanged())
        onBpmUpdate (engine->getBpm());
}
