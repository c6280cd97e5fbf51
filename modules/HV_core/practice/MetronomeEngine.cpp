/*
 * Mixes metronome ticks into audio blocks at exact sample positions. Setters store atomic
 * requests; at each block process() takes them over in applyRequests(), adds the block to the
 * count of samples since the last tick, and lets nextTick() place every tick that falls inside.
 * countTick() then decides beat, accent and trainer step, while playTick() and playTails() mix the
 * sound, so a click can run across several blocks. The gain comes last, over the whole block.
 * process() does not read the playing flag itself. processTapTempo() only measures time and stores
 * a tempo, which the next process() turns into an interval.
 */
#include "MetronomeEngine.h"

#include "diagnostics/AudioThreadLog.h"
#include "resources/BinaryData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
    // Interval multiplier and trainer ticks per beat, by note value: quarter, eighth, sixteenth,
    // triplet.
    constexpr float intervalMultipliers[] = { 1.0f, 2.0f, 4.0f, 3.0f };
    constexpr int ticksPerBeat[] = { 1, 2, 4, 3 };

    // Ticks from one beat to the next, by note value 1..3 (one beat and its subdivisions).
    constexpr int subdivisionLimits[] = { 2, 4, 3 };

    constexpr float silenceDb = -100.0f;

    // A decoded sound longer than this is refused: the embedded ones last about a quarter second.
    constexpr double maxSoundSeconds = 10.0;

    const char* const noteValueNames[] = { "quarter", "eighth", "sixteenth", "triplet" };

    // For the message thread only, since building the string can allocate. Audio-thread code
    // formats into a stack array and posts to AudioThreadLog instead.
    void writeLine (const juce::String& text)
    {
        juce::Logger::writeToLog ("metronome - " + text);
    }

    // Amplitude is 10^(dB/20), so -20 dB gives 0.1 and 0 dB gives 1. At -100 dB or below the
    // result is exactly 0 rather than a tiny remainder.
    float gainFor (float decibels) noexcept
    {
        return decibels > silenceDb ? std::pow (10.0f, 0.05f * decibels) : 0.0f;
    }

    MetronomeEngine::SoundTable embeddedSounds()
    {
        return { { { BinaryData::Metronome1_click_wav,
                     BinaryData::Metronome1_click_wavSize,
                     BinaryData::Metronome1_accent_wav,
                     BinaryData::Metronome1_accent_wavSize },
                   { BinaryData::Metronome2_click_wav,
                     BinaryData::Metronome2_click_wavSize,
                     BinaryData::Metronome2_accent_wav,
                     BinaryData::Metronome2_accent_wavSize },
                   { BinaryData::Metronome3_click_wav,
                     BinaryData::Metronome3_click_wavSize,
                     BinaryData::Metronome3_accent_wav,
                     BinaryData::Metronome3_accent_wavSize } } };
    }
} // namespace

MetronomeEngine::MetronomeEngine()
    : MetronomeEngine (embeddedSounds())
{
}

MetronomeEngine::MetronomeEngine (const SoundTable& soundTable)
{
    // Created here, on the message thread, so that the audio thread only ever posts to it.
    hv::AudioThreadLog::getInstance();

    // The first beat of the bar starts accented; the other dots start plain.
    accents[0].store (true);
    decodeSounds (soundTable);
    // Runs at the default rate of 44100, so the sounds are playable even before setSampleRate() is
    // called.
    resampleAll();
    // These point at the buffer objects, not at their samples. A later resampleAll() refills the
    // same objects, so the pointers stay valid across rate changes.
    clickBuffer = &sounds[0].click.playing;
    accentBuffer = &sounds[0].accent.playing;
}

MetronomeEngine::~MetronomeEngine()
{
    playing.store (false);
}

//==============================================================================
void MetronomeEngine::decodeSounds (const SoundTable& soundTable)
{
    for (int i = 0; i < numSounds; ++i)
    {
        const auto& data = soundTable[(size_t)i];
        auto& pair = sounds[(size_t)i];
        if (!decode (data.clickData, data.clickSize, pair.click))
            writeLine ("sound " + juce::String (i + 1) + " click could not be decoded; it stays silent");
        if (!decode (data.accentData, data.accentSize, pair.accent))
            writeLine ("sound " + juce::String (i + 1) + " accent could not be decoded; it stays silent");
    }
}

// Leaves the source with zero channels on every failure. resampleBuffer() passes that on as an
// empty playing buffer and addSound() skips it, so a bad sound needs no special case later.
bool MetronomeEngine::decode (const void* data, int size, Sound& sound)
{
    sound.source.setSize (0, 0);
    if (data == nullptr || size <= 0)
        return false;

    juce::WavAudioFormat wavFormat;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wavFormat.createReaderFor (new juce::MemoryInputStream (data, (size_t)size, true), true));
    if (reader == nullptr || reader->numChannels == 0 || reader->sampleRate <= 0.0 || reader->lengthInSamples <= 0
        || (double)reader->lengthInSamples > maxSoundSeconds * reader->sampleRate)
        return false;

    // The cast cannot overflow at ordinary file rates, because the length was just limited to ten
    // seconds: 441000 samples at 44100 Hz.
    const auto length = (int)reader->lengthInSamples;
    sound.source.setSize ((int)reader->numChannels, length);
    sound.source.clear();
    if (!reader->read (&sound.source, 0, length, 0, true, true))
    {
        sound.source.setSize (0, 0);
        return false;
    }
    sound.fileRate = reader->sampleRate;
    return true;
}

void MetronomeEngine::resampleAll()
{
    for (auto& pair : sounds)
        for (auto* sound : { &pair.click, &pair.accent })
            resampleBuffer (sound->playing, sound->source, sound->fileRate / sampleRate);
}

// The ratio is source samples per output sample. A file at 44100 Hz played at 88200 Hz has ratio
// 0.5, so 11025 samples become 22050.
void MetronomeEngine::resampleBuffer (juce::AudioBuffer<float>& destination,
                                      const juce::AudioBuffer<float>& source,
                                      double ratio)
{
    const int sourceLength = source.getNumSamples();
    const int newLength = ratio > 0.0 ? (int)(sourceLength / ratio) : 0;
    destination.setSize (source.getNumChannels(), newLength);
    destination.clear();

    // The interpolator answers two input samples late; it is fed those two first so that the
    // resampled sound starts on its first sample, exactly where a tick places it.
    constexpr int lead = (int)juce::LagrangeInterpolator::getBaseLatency();
    if (newLength == 0 || sourceLength <= lead)
        return;

    for (int ch = 0; ch < source.getNumChannels(); ++ch)
    {
        // The interpolator keeps the last input samples as history, so each channel needs a fresh
        // one; sharing it would bleed the end of one channel into the start of the next.
        juce::LagrangeInterpolator interpolator;
        const float* input = source.getReadPointer (ch);
        float discarded[lead];
        interpolator.process (1.0, input, discarded, lead);
        // Input starts after the samples already fed in. The available count is shortened to
        // match, and with a wrap of 0 the interpolator is fed silence once the source runs out
        // instead of reading past its end.
        interpolator.process (ratio, input + lead, destination.getWritePointer (ch), newLength, sourceLength - lead, 0);
    }
}

void MetronomeEngine::setSampleRate (double newSampleRate, int maximumBlockSize)
{
    juce::ignoreUnused (maximumBlockSize);
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (!(newSampleRate > 0.0))
    {
        writeLine ("sample rate " + juce::String (newSampleRate) + " ignored");
        return;
    }

    sampleRate = newSampleRate;
    resampleAll();
    recalculate = true;
    writeLine ("sample rate " + juce::String (newSampleRate));
}

//==============================================================================
void MetronomeEngine::start()
{
    // The request is stored before the playing flag, so a thread that sees playing as true also
    // finds the request waiting.
    startNow.store (true);
    playing.store (true);
    writeLine ("start");
}

void MetronomeEngine::stop()
{
    // The counters restart with the next start's request; nothing else needs the audio thread.
    playing.store (false);
    writeLine ("stop");
}

void MetronomeEngine::setBpm (int newBpm)
{
    newBpm = juce::jlimit (minBpm, maxBpm, newBpm);
    // exchange() returns the old value, so setting the same tempo again writes no line. The audio
    // thread notices the change by comparing with its own copy in applyRequests().
    if (bpm.exchange (newBpm) != newBpm)
        writeLine ("bpm " + juce::String (newBpm));
}

void MetronomeEngine::setNumBeats (int newNumBeats)
{
    newNumBeats = juce::jlimit (minBeats, maxBeats, newNumBeats);
    if (numBeats.exchange (newNumBeats) != newNumBeats)
        writeLine ("beats " + juce::String (newNumBeats));
}

void MetronomeEngine::cycleNoteValue()
{
    const int next = (noteValue.load() + 1) % numNoteValues;
    noteValue.store (next);
    writeLine ("note value " + juce::String (noteValueNames[next]));
}

void MetronomeEngine::toggleAccent (int dotIndex)
{
    if (dotIndex < 0 || dotIndex >= maxBeats)
        return;
    const bool accented = !accents[(size_t)dotIndex].load();
    accents[(size_t)dotIndex].store (accented);
    writeLine ("accent " + juce::String (dotIndex) + (accented ? " on" : " off"));
}

bool MetronomeEngine::isAccented (int dotIndex) const noexcept
{
    return dotIndex >= 0 && dotIndex < maxBeats && accents[(size_t)dotIndex].load();
}

void MetronomeEngine::cycleSound()
{
    const int next = (soundId.load() + 1) % numSounds;
    soundId.store (next);
    writeLine ("sound " + juce::String (next + 1));
}

void MetronomeEngine::setTrainerJump (int newJump)
{
    trainerJump.store (newJump);
    writeLine ("trainer jump " + juce::String (newJump));
}

void MetronomeEngine::setTrainerInterval (int newInterval)
{
    trainerInterval.store (newInterval);
    writeLine ("trainer interval " + juce::String (newInterval));
}

void MetronomeEngine::setTrainerOn (bool shouldBeOn)
{
    trainerResetRequested.store (true);
    trainerOn.store (shouldBeOn);
    writeLine (shouldBeOn ? "trainer on" : "trainer off");
}

void MetronomeEngine::setGainDecibels (float newGainDb)
{
    gainDb.store (newGainDb);
    writeLine ("gain " + juce::String (newGainDb, 1) + " dB");
}

// Only counts the tap and raises a flag. The time is taken when the audio thread picks the flag
// up, so intervals are measured in whole blocks.
void MetronomeEngine::tap()
{
    tapActive.store (true);
    if (tapCount.load() < tapHistorySize)
        tapCount.store (tapCount.load() + 1);
    tapPending.store (true);
    writeLine ("tap");
}

void MetronomeEngine::resetTapTempo()
{
    // The intervals belong to the audio thread; it clears them before it takes the next tap.
    tapResetRequested.store (true);
    tapPending.store (false);
    tapCounting.store (false);
    tapCount.store (0);
    tapActive.store (false);
    writeLine ("tap tempo ended");
}

//==============================================================================
void MetronomeEngine::processTapTempo (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (!tapActive.load())
        return;

    // While no tap sequence is active the method returns above, so a reset request waits here
    // until the next tap and is applied before that tap is stored.
    if (tapResetRequested.exchange (false))
    {
        tapIntervals.fill (0);
        intervalCount = 1;
        samplesSinceTap = 0;
    }

    if (tapPending.exchange (false))
    {
        // Shifts the history by one, dropping the oldest entry, so index 0 is the newest interval.
        // The first tap of a sequence stores 0, which is never averaged because a tempo needs two
        // taps.
        std::copy_backward (tapIntervals.begin(), tapIntervals.end() - 1, tapIntervals.end());
        tapIntervals[0] = samplesSinceTap;
        tapCounting.store (true);
        samplesSinceTap = 0;

        if (tapCount.load() >= minTaps)
        {
            double sum = 0.0;
            // intervalCount starts at 1 and grows with each measured interval up to 5, so only
            // real intervals are summed. Two taps 22050 samples apart at 44100 Hz give 44100 * 60
            // / 22050 = 120 bpm.
            for (int i = 0; i < intervalCount; ++i)
                sum += tapIntervals[(size_t)i];
            const double mean = sum / intervalCount;
            intervalCount = std::min (intervalCount + 1, tapHistorySize);

            const double tempo = mean > 0.0 ? sampleRate * 60.0 / mean : 0.0;
            const int newBpm = (int)juce::jlimit ((double)minBpm, (double)maxBpm, tempo);
            bpm.store (newBpm);
            bpmChanged.store (true);
            recalculate = true;

            char line[64];
            std::snprintf (line, sizeof (line), "metronome - tap tempo %d bpm", newBpm);
            hv::AudioThreadLog::getInstance().post (line);
        }
    }

    if (tapCounting.load())
        samplesSinceTap = std::min (samplesSinceTap + buffer.getNumSamples(), (int)(2.0 * sampleRate));
}

//==============================================================================
void MetronomeEngine::recalculateInterval() noexcept
{
    recalculate = false;
    const int requestedNoteValue = noteValue.load();
    // A new note value restarts its subdivision count, so the next tick is a beat.
    if (requestedNoteValue != currentNoteValue)
        subdivisionCounters.fill (0);

    currentNoteValue = requestedNoteValue;
    const float multiplier =
        (currentNoteValue >= 1 && currentNoteValue <= 3) ? intervalMultipliers[currentNoteValue] : 1.0f;
    currentBpm = bpm.load();

    const float ticksPerMinute = (float)std::max (currentBpm, 1) * multiplier;
    // At 44100 Hz, 120 bpm in sixteenths is 480 ticks a minute, or 5512.5 samples each.
    // intervalSamples becomes 5512 and intervalFraction 0.5; nextTick() adds up the fraction so
    // that the tempo does not drift.
    const double interval = 60.0 / (double)ticksPerMinute * sampleRate;
    // At least one sample, so that a block always ends however short the interval.
    intervalSamples = std::max (1, (int)interval);
    intervalFraction = intervalSamples == (int)interval ? (float)(interval - intervalSamples) : 0.0f;
    fractionAccumulator = 0.0f;
}

void MetronomeEngine::applyRequests() noexcept
{
    if (trainerResetRequested.exchange (false))
    {
        trainerBars.store (0);
        trainerTicks.store (0);
    }

    if (currentBpm != bpm.load() || currentNoteValue != noteValue.load() || recalculate)
        recalculateInterval();

    currentBeats = numBeats.load();

    const int requestedSound = soundId.load();
    if (requestedSound != currentSoundId)
    {
        currentSoundId = (requestedSound >= 0 && requestedSound < numSounds) ? requestedSound : 0;
        clickBuffer = &sounds[(size_t)currentSoundId].click.playing;
        accentBuffer = &sounds[(size_t)currentSoundId].accent.playing;
        soundsReloaded = true;
    }

    const float requestedGain = gainDb.load();
    if (requestedGain != currentGainDb.load())
        currentGainDb.store (requestedGain);

    if (soundsReloaded)
    {
        soundsReloaded = false;
        clickPosition = 0;
        accentPosition = 0;
    }
}

// sampleCounter holds the samples from the last tick to the end of this block. With a block of
// 512, an interval of 5512 and a counter of 5600, the tick falls at 512 - 5600 + 5512 = 424. A
// counter equal to the interval means the tick belongs to the next block's first sample, hence the
// strict comparison.
bool MetronomeEngine::nextTick (int numSamples, int& offset) noexcept
{
    // A tick carried over had its fraction added when it was first placed, so it returns here
    // before the accumulator is touched again.
    if (tickPending)
    {
        if (sampleCounter <= intervalSamples)
            return false;
        tickPending = false;
        offset = tickOffset;
        return true;
    }

    if (sampleCounter <= intervalSamples)
        return false;

    fractionAccumulator += intervalFraction;
    tickOffset = numSamples - sampleCounter + intervalSamples;
    // With a fraction of 0.5 the sum runs 0.5, 1.0, 1.5: the third tick moves one sample later and
    // 0.5 remains.
    if (fractionAccumulator > 1.0f)
    {
        ++tickOffset;
        fractionAccumulator -= 1.0f;
    }

    if (tickOffset >= numSamples)
    {
        // Reaches the block end: played on the first sample of the next block.
        tickOffset -= numSamples;
        tickPending = true;
        return false;
    }

    offset = tickOffset;
    return true;
}

bool MetronomeEngine::countTick() noexcept
{
    // dot can lie beyond the current bar when the number of beats was just lowered. That tick
    // still plays with its own accent, and the wrap below then returns to the first beat.
    bool accent = accents[(size_t)juce::jlimit (0, maxBeats - 1, dot)].load();

    if (trainerOn.load())
    {
        int ticks = trainerTicks.load() + 1;
        int bars = trainerBars.load();
        // Aligns the count with the bar. In quarters with four beats, switching on at the third
        // beat counts 1, 2, then 3 on the first beat; 3 is below 4, so the partial bar is dropped.
        // A full bar reaches 4 there and is counted.
        if (dot == 0 && ticks < currentBeats)
            ticks = 0;
        if (ticks >= ticksPerBeat[currentNoteValue] * currentBeats)
        {
            ++bars;
            ticks = 0;
        }
        if (bars >= trainerInterval.load())
        {
            bars = 0;
            const int newBpm = std::min (currentBpm + trainerJump.load(), maxBpm);
            bpm.store (newBpm);
            bpmChanged.store (true);
            // The new tempo takes effect in applyRequests() at the next block; further ticks in
            // this block keep the old interval.
            recalculate = true;

            if (newBpm != currentBpm)
            {
                char line[64];
                std::snprintf (line, sizeof (line), "metronome - trainer raised the tempo to %d bpm", newBpm);
                hv::AudioThreadLog::getInstance().post (line);
            }
        }
        trainerTicks.store (ticks);
        trainerBars.store (bars);
    }

    bool isBeat = true;
    if (currentNoteValue >= 1 && currentNoteValue <= 3)
    {
        // The counter is 0 or at its limit when a beat is due. Eighths, with limit 2, run beat,
        // subdivision, beat, subdivision.
        auto& counter = subdivisionCounters[(size_t)(currentNoteValue - 1)];
        if (counter >= subdivisionLimits[currentNoteValue - 1])
            counter = 0;
        else if (counter != 0)
            isBeat = false;
        ++counter;
    }

    // On a subdivision dot has already moved on, so the stored value is that of the coming beat.
    lastDot.store (dot);
    if (isBeat)
        ++dot;
    else
        accent = false;

    if (dot >= currentBeats)
        dot = 0;

    // Subdivisions leave both flags alone, so pollClick() and pollAccentClick() report beats only.
    if (isBeat)
    {
        clickFlag.store (!accent);
        accentFlag.store (accent);
    }
    return accent;
}

void MetronomeEngine::addSound (juce::AudioBuffer<float>& buffer,
                                const juce::AudioBuffer<float>& sound,
                                int soundStart,
                                int destStart,
                                int count) noexcept
{
    const int soundChannels = sound.getNumChannels();
    if (count <= 0 || soundChannels == 0 || sound.hasBeenCleared())
        return;

    // A buffer with more channels than the sound repeats the sound's last channel, so a mono click
    // reaches every output.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.addFrom (ch, destStart, sound, std::min (ch, soundChannels - 1), soundStart, count);
}

void MetronomeEngine::playTick (juce::AudioBuffer<float>& buffer, bool accent, int offset, int end) noexcept
{
    // A tick cuts whatever still sounds, then plays its own sound until the next tick or the block end.
    clickPosition = clickBuffer->getNumSamples();
    accentPosition = accentBuffer->getNumSamples();

    const auto& sound = accent ? *accentBuffer : *clickBuffer;
    const int count = std::min (end - offset, sound.getNumSamples());
    addSound (buffer, sound, 0, offset, count);
    (accent ? accentPosition : clickPosition) = count;
}

void MetronomeEngine::playTails (juce::AudioBuffer<float>& buffer, int end) noexcept
{
    if (clickPosition != 0)
    {
        // The lower limit matters when a rate change made the buffer shorter than the stored
        // position: the remainder is then negative and nothing is read.
        const int count = juce::jlimit (0, end, clickBuffer->getNumSamples() - clickPosition);
        addSound (buffer, *clickBuffer, clickPosition, 0, count);
        clickPosition += count;
    }

    if (accentPosition != 0)
    {
        const int count = juce::jlimit (0, end, accentBuffer->getNumSamples() - accentPosition);
        addSound (buffer, *accentBuffer, accentPosition, 0, count);
        accentPosition += count;
    }
}

// Ramps from the previous block's gain to the current one, so a change makes no audible step.
void MetronomeEngine::applyGain (juce::AudioBuffer<float>& buffer) noexcept
{
    const float current = currentGainDb.load();
    const float startGain = gainFor (previousGainDb);
    const float endGain = gainFor (current);
    if (buffer.getNumSamples() > 0)
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.applyGainRamp (ch, 0, buffer.getNumSamples(), startGain, endGain);
    previousGainDb = current;
}

void MetronomeEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();

    const bool started = startNow.exchange (false);
    if (started)
    {
        dot = 0;
        trainerBars.store (0);
        trainerTicks.store (0);
        subdivisionCounters.fill (0);
        tickPending = false;
        // What sounded when the metronome stopped stays stopped: the block before the first tick is silent.
        clickPosition = clickBuffer->getNumSamples();
        accentPosition = accentBuffer->getNumSamples();
    }

    applyRequests();

    sampleCounter += numSamples;
    if (started)
    {
        // One sample past the interval makes nextTick() answer numSamples - 1, the block's last
        // sample.
        sampleCounter = intervalSamples + 1;
        fractionAccumulator = 0.0f;
    }
    // A tempo raised in mid-interval can leave the counter far beyond the new interval. Capped
    // here, the overdue tick lands on offset 0 instead of a negative one.
    sampleCounter = std::min (sampleCounter, intervalSamples + numSamples);

    // What still sounds plays on up to the block's first tick; each tick then sounds until the
    // next one cuts it.
    int offset = 0;
    bool ticking = nextTick (numSamples, offset);
    playTails (buffer, ticking ? offset : numSamples);

    if (!ticking && clickPosition == 0 && accentPosition == 0)
    {
        accentFlag.store (false);
        clickFlag.store (false);
    }

    while (ticking)
    {
        const bool accent = countTick();
        // Restarts the count at this tick, so the next offset is this one plus the interval. As
        // the interval is at least 1, each pass moves forward and the loop ends.
        sampleCounter = numSamples - offset;
        int nextOffset = 0;
        ticking = nextTick (numSamples, nextOffset);
        // Comes after the search for the next tick because that offset is where this sound must
        // stop.
        playTick (buffer, accent, offset, ticking ? nextOffset : numSamples);
        offset = nextOffset;
    }

    applyGain (buffer);
}
