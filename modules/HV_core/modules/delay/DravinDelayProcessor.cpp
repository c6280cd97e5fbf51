/*
 * Feeds parameters and tempo to a delay engine and scales the echoes it returns. Host parameters
 * arrive in parameterValueChanged() as values from 0 to 1, the module's own in parameterChanged()
 * in real units, and processBlock() watches the tempo. Time, note, sync and tempo meet in
 * updateDelayTime(). Atomics carry the level, the ping-pong switch and the tempo between threads,
 * and changes made off the message thread are announced by a timer. The saved state holds the
 * module's own parameters, not the host's.
 */
#include "DravinDelayProcessor.h"

#include "DravinDelayComponent.h"
#include "identifiers/Identifiers.h"
#include "processor/ExternalXmlReader.h"
#include "processor/OutsideText.h"
#include "processor/ParameterStateSanitiser.h"

#include <cmath>

namespace hv
{
    namespace
    {
        // Limits what the engine is sent: 100 % feedback becomes 0.81 and the default 35 % becomes
        // 0.2835.
        constexpr float feedbackScale = 0.81f;
        constexpr float pingPongInputGain = 0.56234133f; // -5 dB
        constexpr float echoOutputGain = 0.8912509f;     // -1 dB

        // What the bucket-brigade line can hold; a synchronised time beyond it is held there.
        constexpr double longestDelayMs = 10000.0;

        // Used to add listeners, push the first values and remove listeners, so an ID added here
        // takes part in all three; it also needs a branch in parameterChanged().
        const std::array<const juce::ParameterID*, 6> devParameterIds {
            &ids::delayCutoff, &ids::delayStaticCutoff,   &ids::delayHighPass,
            &ids::delayWidth,  &ids::delayPingPongOffset, &ids::delayPingPongRightOffset
        };
    } // namespace

    //==============================================================================
    const juce::StringArray& DravinDelayProcessor::getNoteNames()
    {
        // A name's position is also the index into noteLengthTable, so names and table entries
        // must keep the same order.
        static const juce::StringArray names { "1/16", "1/16D", "1/8T", "1/8",  "1/8D", "1/4T", "1/4",
                                               "1/4D", "1/2T",  "1/2",  "1/2D", "1/1T", "1/1" };
        return names;
    }

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> DravinDelayProcessor::getParameters()
    {
        using Range = juce::NormalisableRange<float>;
        std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;

        list.push_back (std::make_unique<juce::AudioParameterBool> (ids::delayOn, "Delay On", true));
        list.push_back (
            std::make_unique<juce::AudioParameterFloat> (ids::delayTime,
                                                         "Delay Time",
                                                         Range (30.0f, 910.0f, 5.0f),
                                                         330.0f,
                                                         juce::AudioParameterFloatAttributes().withLabel ("ms")));
        list.push_back (
            std::make_unique<juce::AudioParameterFloat> (ids::delayFeedback,
                                                         "Delay Feedback",
                                                         Range (0.0f, 100.0f, 1.0f),
                                                         35.0f,
                                                         juce::AudioParameterFloatAttributes().withLabel ("%")));
        list.push_back (std::make_unique<juce::AudioParameterFloat> (
            ids::delayLevel, "Delay Level", Range (0.0f, 100.0f, 1.0f), 35.0f));
        // The default index 4 selects "1/8D".
        list.push_back (std::make_unique<juce::AudioParameterChoice> (ids::delayNote, "Delay Note", getNoteNames(), 4));
        list.push_back (std::make_unique<juce::AudioParameterBool> (ids::delaySync, "Delay Sync", false));
        list.push_back (std::make_unique<juce::AudioParameterBool> (ids::delayPingPong, "Delay Ping-Pong", true));
        return list;
    }

    // These live in the module's own tree and not in the host's. For the high pass, 100 Hz lies at
    // (100 - 10) / 240 = 0.375 of the range, and 0.375 raised to the skew is about 0.5.
    juce::AudioProcessorValueTreeState::ParameterLayout DravinDelayProcessor::createDevParameters()
    {
        using Range = juce::NormalisableRange<float>;
        const auto hz = juce::AudioParameterFloatAttributes().withLabel ("Hz");
        const auto db = juce::AudioParameterFloatAttributes().withLabel ("dB");

        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            ids::delayCutoff, "Delay Cutoff", Range (500.0f, 5000.0f, 50.0f), 2500.0f, hz));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            ids::delayStaticCutoff, "Delay Static Filter", Range (500.0f, 5000.0f, 50.0f), 2720.0f, hz));
        // The skew puts 100 Hz at the middle of the control's travel.
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            ids::delayHighPass, "Delay High Pass", Range (10.0f, 250.0f, 1.0f, 0.7066951f), 100.0f, hz));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            ids::delayWidth, "Delay Width", Range (0.3f, 1.0f, 0.01f), 0.8f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            ids::delayPingPongOffset, "Delay Ping-Pong Offset", Range (-6.0f, 6.0f, 0.1f), -2.0f, db));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            ids::delayPingPongRightOffset, "Delay Ping-Pong Right Offset", Range (-6.0f, 6.0f, 0.1f), -3.0f, db));
        return layout;
    }

    double DravinDelayProcessor::noteLengthMilliseconds (int noteIndex, double bpm) noexcept
    {
        // The cast turns a negative index into a huge one, so one test covers both ends. An index
        // out of range gives 0 ms at a usable tempo, which updateDelayTime() rejects. A table
        // entry of 60 at 120 bpm would give 500 ms.
        const auto length = (unsigned int)noteIndex > 12u ? 0.0 : noteLengthTable[(size_t)noteIndex];
        return length / bpm * 1000.0;
    }

    //==============================================================================
    DravinDelayProcessor::DravinDelayProcessor (juce::AudioProcessorValueTreeState& hostTree,
                                                const std::atomic<double>* tempo)
        : HalvaneProcessorModuleBase ("DravinDelay", 0)
        , tempoSource (tempo)
        , hostParameters (hostTree)
        , devParameters (*this, nullptr, "DravinDelayDevParams", createDevParameters())
    {
        // The cast gives null both for a missing parameter and for one of another type;
        // hasAllParameters() catches either.
        delayOnParameter =
            dynamic_cast<juce::AudioParameterBool*> (hostParameters.getParameter (ids::delayOn.getParamID()));
        delayTimeParameter =
            dynamic_cast<juce::AudioParameterFloat*> (hostParameters.getParameter (ids::delayTime.getParamID()));
        delayFeedbackParameter =
            dynamic_cast<juce::AudioParameterFloat*> (hostParameters.getParameter (ids::delayFeedback.getParamID()));
        delayLevelParameter =
            dynamic_cast<juce::AudioParameterFloat*> (hostParameters.getParameter (ids::delayLevel.getParamID()));
        delayNoteParameter =
            dynamic_cast<juce::AudioParameterChoice*> (hostParameters.getParameter (ids::delayNote.getParamID()));
        delaySyncParameter =
            dynamic_cast<juce::AudioParameterBool*> (hostParameters.getParameter (ids::delaySync.getParamID()));
        delayPingPongParameter =
            dynamic_cast<juce::AudioParameterBool*> (hostParameters.getParameter (ids::delayPingPong.getParamID()));

        // Without the full set no listener is added and no timer started. The destructor tests the
        // same condition before it removes listeners.
        if (!hasAllParameters())
        {
            juce::Logger::writeToLog ("Error: Could not get all parameters for DravinDelayProcessor");
            return;
        }

        // Listening starts before the current values are read, so a change in between is not lost.
        for (auto* parameter : hostParameterList())
            parameter->addListener (this);

        for (auto* id : devParameterIds)
            devParameters.addParameterListener (id->getParamID(), this);

        // Every current value goes to this module's own reactions only: announcing them to every
        // listener would reach the host, which takes that as an edit.
        for (auto* id : devParameterIds)
            if (auto* value = devParameters.getRawParameterValue (id->getParamID()))
                parameterChanged (id->getParamID(), value->load());

        for (auto* parameter : hostParameterList())
            parameterValueChanged (parameter->getParameterIndex(), parameter->getValue());

        // Echoes only: the dry branch is elsewhere in the graph.
        dsp.setMix (1.0f);
        dsp.setDryLevelDecibels (-200.0f);

        if (tempoSource != nullptr)
        {
            const auto bpm = tempoSource->load();
            // An unusable tempo leaves currentBpm at its initial value.
            if (std::isfinite (bpm) && bpm > 0.0)
                currentBpm.store (bpm);
        }
        // The loop above worked out the time before the host's tempo was read; this repeats it
        // with that tempo.
        updateDelayTime();

        startTimerHz (30);
    }

    DravinDelayProcessor::~DravinDelayProcessor()
    {
        // Stopped first, so that no tick runs while the module is being taken apart.
        stopTimer();

        if (!hasAllParameters())
            return;

        for (auto* parameter : hostParameterList())
            parameter->removeListener (this);

        for (auto* id : devParameterIds)
            devParameters.removeParameterListener (id->getParamID(), this);
    }

    // The seven pointers are dereferenced only once this has returned true. They are set in the
    // constructor, so every later caller gets the same answer.
    bool DravinDelayProcessor::hasAllParameters() const noexcept
    {
        for (auto* parameter : hostParameterList())
            if (parameter == nullptr)
                return false;
        return true;
    }

    // A fixed-size array returned by value allocates nothing, which matters because processBlock()
    // gets here through updateDelayTime().
    std::array<juce::AudioProcessorParameter*, 7> DravinDelayProcessor::hostParameterList() const noexcept
    {
        return { delayOnParameter,   delayTimeParameter, delayFeedbackParameter, delayLevelParameter,
                 delayNoteParameter, delaySyncParameter, delayPingPongParameter };
    }

    //==============================================================================
    void DravinDelayProcessor::updateDelayTime() noexcept
    {
        if (!hasAllParameters())
            return;

        // get() answers in milliseconds, unlike the normalised value a listener receives.
        double milliseconds = delayTimeParameter->get();

        if (delaySyncParameter->get())
        {
            const auto bpm = currentBpm.load();
            milliseconds = noteLengthMilliseconds (delayNoteParameter->getIndex(), bpm);

            // A tempo of 0, a negative or a non-finite one would give an infinite or undefined time:
            // keep the time the engine has. Synchronised times may leave the "Delay-Time" range.
            if (!std::isfinite (milliseconds) || milliseconds <= 0.0)
                return;
            milliseconds = juce::jmin (milliseconds, longestDelayMs);
        }

        // Both receive the same figure; the early return above leaves both on the previous one.
        delayTimeMs.store ((float)milliseconds);
        dsp.setDelayTime ((float)milliseconds);
    }

    void DravinDelayProcessor::parameterValueChanged (int parameterIndex, float newValue)
    {
        if (!hasAllParameters())
            return;

        // Host parameters live in the product processor: tell them apart by object, not by index.
        juce::AudioProcessorParameter* changed = nullptr;
        for (auto* parameter : hostParameterList())
            if (parameter->getParameterIndex() == parameterIndex)
                changed = parameter;

        // If nothing matched, changed is null, no branch applies and only the announcement is
        // made.
        if (changed == delayOnParameter)
        {
            setBypassed (newValue < 0.5f);
        }
        else if (changed == delayFeedbackParameter)
        {
            dsp.setFeedback (newValue * feedbackScale);
        }
        else if (changed == delayLevelParameter)
        {
            // The range runs linearly from 0 to 100, so the normalised value is the percentage
            // over 100: 35 % arrives as 0.35.
            outputLevel.store (newValue);
        }
        else if (changed == delayTimeParameter || changed == delayNoteParameter || changed == delaySyncParameter)
        {
            // Each of the three can change the time, so it is worked out anew from the parameters
            // themselves and newValue is not used.
            updateDelayTime();
        }
        else if (changed == delayPingPongParameter)
        {
            // The flag steers the input routing in processBlock(); the engine is told separately.
            pingPongOn.store (newValue > 0.5f);
            dsp.setPingPong (newValue > 0.5f);
        }

        announceChange();
    }

    void DravinDelayProcessor::parameterChanged (const juce::String& parameterID, float newValue)
    {
        // Values here are in real units such as Hz and dB, not 0 to 1. A non-finite one is dropped
        // and the engine keeps its previous setting.
        if (!std::isfinite (newValue))
            return;

        if (parameterID == ids::delayCutoff.getParamID())
            dsp.setCutoff (newValue);
        else if (parameterID == ids::delayStaticCutoff.getParamID())
            dsp.setStaticCutoff (newValue);
        else if (parameterID == ids::delayHighPass.getParamID())
            dsp.setHighPass (newValue);
        else if (parameterID == ids::delayWidth.getParamID())
            dsp.setWidth (newValue);
        else if (parameterID == ids::delayPingPongOffset.getParamID())
            dsp.setPingPongOffsetDecibels (newValue);
        else if (parameterID == ids::delayPingPongRightOffset.getParamID())
            dsp.setPingPongRightOffsetDecibels (newValue);
    }

    void DravinDelayProcessor::announceChange()
    {
        // Posting a message can allocate; from the audio thread only a flag is raised, and the
        // timer sends the broadcast.
        if (juce::MessageManager::existsAndIsCurrentThread())
            sendChangeMessage();
        else
            changePending.store (true);
    }

    void DravinDelayProcessor::timerCallback()
    {
        // Reading and clearing in one step merges the changes since the last tick into one
        // broadcast, and a change raised just afterwards is kept for the next tick.
        if (changePending.exchange (false))
            sendChangeMessage();
    }

    //==============================================================================
    void DravinDelayProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
    {
        HalvaneProcessorModuleBase::prepareToPlay (sampleRate, samplesPerBlock);
        dsp.prepareToPlay (sampleRate, samplesPerBlock);
        // Comes last, so that it acts on the engine as prepared for this rate and block size.
        reset();
    }

    void DravinDelayProcessor::reset()
    {
        dsp.reset();
    }

    void DravinDelayProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
    {
        if (tempoSource != nullptr)
        {
            const auto bpm = tempoSource->load (std::memory_order_relaxed);
            // NaN differs from every number, so the inequality alone would let it through. Zero
            // and negative tempos are skipped as well, and the last usable one stays in force.
            if (bpm != currentBpm.load (std::memory_order_relaxed) && std::isfinite (bpm) && bpm > 0.0)
            {
                // Stored first because updateDelayTime() reads currentBpm.
                currentBpm.store (bpm, std::memory_order_relaxed);
                updateDelayTime();
                changePending.store (true); // the timer announces it
            }
        }

        // The echoes are written to the output channels only; the mono sum arrives on the last
        // input channel, which in the graph belongs to another node.
        processWithBypass (
            1,
            buffer,
            [this, &buffer] (juce::AudioBuffer<float>& outputs)
            {
                const auto numSamples = outputs.getNumSamples();
                const auto channels = outputs.getNumChannels();
                if (channels == 0 || numSamples == 0)
                    return;

                if (channels == 1)
                {
                    // A single output has no second side to bounce to, so the ping-pong routing is
                    // skipped; the level below still applies.
                    dsp.processMono (outputs.getWritePointer (0), numSamples);
                }
                else
                {
                    if (pingPongOn.load (std::memory_order_relaxed) && !buffer.hasBeenCleared())
                    {
                        // The index is held within the buffer: 3 inputs with 3 channels give 2, 3
                        // inputs with 2 channels give 1, and no inputs give 0.
                        const auto last = juce::jlimit (0, buffer.getNumChannels() - 1, getTotalNumInputChannels() - 1);
                        // Both sides receive the sum. With last at 1 only channel 0 is written,
                        // since a channel is not copied onto its own index.
                        for (int ch = 0; ch < 2; ++ch)
                            if (ch != last)
                                outputs.copyFrom (ch, 0, buffer, last, 0, numSamples);
                        outputs.applyGain (pingPongInputGain);
                    }

                    dsp.processStereo (outputs.getWritePointer (0), outputs.getWritePointer (1), numSamples);
                }

                // Applied after the engine, so the level scales the echoes without changing what
                // is fed in. At 35 % the gain is 0.35 * 0.891, about 0.312.
                outputs.applyGain (outputLevel.load (std::memory_order_relaxed) * echoOutputGain);
            });
    }

    //==============================================================================
    void DravinDelayProcessor::getStateInformation (juce::MemoryBlock& destData)
    {
        // Emptied first, so that a failed conversion leaves no old bytes for the caller to store.
        destData.reset();
        if (auto xml = devParameters.copyState().createXml())
        {
            const auto text = xml->toString();
            // The byte count leaves out the terminating zero, so a reader has to go by the size of
            // the block.
            destData.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }
    }

    // Reads without applying: the bytes are decoded to text, parsed as XML, checked for the tree's
    // own root tag and sanitised. Null or empty data, text that cannot be decoded or parsed and a
    // foreign root tag give an invalid tree, which both callers test for.
    juce::ValueTree DravinDelayProcessor::readDevParameters (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 0)
            return {};

        const juce::String source ("The saved state of DravinDelay");
        const auto text = OutsideText::decode (data, (size_t)sizeInBytes, source);
        const auto xml = text.has_value() ? ExternalXmlReader::parse (*text, source) : nullptr;
        if (xml == nullptr || !xml->hasTagName (devParameters.state.getType().toString()))
        {
            juce::Logger::writeToLog ("The saved state of DravinDelay is not its document: its defaults are used");
            return {};
        }

        return sanitiseParameterState (*xml, devParameters);
    }

    void DravinDelayProcessor::setStateInformation (const void* data, int sizeInBytes)
    {
        auto restored = readDevParameters (data, sizeInBytes);
        // An unusable document becomes an empty tree of the right type, so a reset and a restore
        // go through the same two steps below.
        if (!restored.isValid())
            restored = juce::ValueTree (devParameters.state.getType());

        addMissingParameters (restored, devParameters, defaultDevParameters);
        applyParameterState (devParameters, restored);
    }

    void DravinDelayProcessor::setDefaultStateInformation (const void* data, int sizeInBytes)
    {
        // The defaults are replaced before the state is set, because the null call below finds no
        // document and falls back on them. Invalid data keeps the earlier defaults, yet the
        // current values are still reset.
        const auto defaults = readDevParameters (data, sizeInBytes);
        if (defaults.isValid())
            defaultDevParameters = defaults;

        setStateInformation (nullptr, 0);
    }

    juce::AudioProcessorEditor* DravinDelayProcessor::createEditor()
    {
        // The caller owns the editor, as JUCE expects. It holds the address of devParameters, so
        // it has to be deleted before this module.
        return new DravinDelayComponent (*this, &hostParameters, &devParameters);
    }
} // namespace hv
