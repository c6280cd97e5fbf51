/*
 * Turns each host block into the amplifier's output: input gain, tuner tap, noise gate, module
 * graph and output gain run in that order on a work buffer, which is then copied or crossfaded
 * into the host's buffer. prepareToPlay has to run first, because it sizes the buffers and sets up
 * the gates, meters, delay line and graph for one block size; larger blocks are cut into chunks.
 * The audio code reads parameters through atomics cached in the constructor. Rewiring starts from
 * host calls, GUI property changes or a polling timer. With the power faded out, or under host
 * bypass, a delay line replaces the chain.
 */
#include "ToneDialProcessorBase.h"

#include "GraphLayout.h"
#include "identifiers/Identifiers.h"
#include "modules/amp/AmpProcessor.h"
#include "modules/cab/CabProcessor.h"
#include "modules/zelta/Zelta1Processor.h"
#include "processor/ParameterFactory.h"

#include <cmath>
#include <utility>

namespace
{
    using Node = juce::AudioProcessorGraph::Node;
    using Connection = juce::AudioProcessorGraph::Connection;
    constexpr auto syncUpdate = juce::AudioProcessorGraph::UpdateKind::sync;

    // 2^-23: below this on both channels the input counts as silent.
    constexpr float silenceThreshold = 1.1920929e-7f;

    // -6 dB, applied to each side before a stereo input is summed to mono.
    constexpr float monoSumGain = 0.5011872f;

    // Length of the fade between the dry and the processed signal when the power switch moves; at
    // 48 kHz that is 9600 samples.
    constexpr double powerFadeSeconds = 0.2;

    // Both limits are included, so 1 and 999 pass, while 0, negative, infinite and NaN tempos are
    // refused. publishTempo relies on this to keep hostBpm within that range.
    bool isUsableTempo (double bpm) noexcept
    {
        return std::isfinite (bpm) && bpm >= 1.0 && bpm <= 999.0;
    }
} // namespace

//==============================================================================
ToneDialProcessorBase::ChannelConfigTimerCallback::ChannelConfigTimerCallback (ToneDialProcessorBase& ownerToUse)
    : owner (ownerToUse)
{
    // Polls about every 33 ms on the message thread, so a change that came by no other route is
    // picked up within a few hundredths of a second.
    startTimerHz (30);
}

void ToneDialProcessorBase::ChannelConfigTimerCallback::timerCallback()
{
    // wiredConfig starts at -1 and is atomic because this thread may not be the one that last
    // wired the graph. Most ticks find no difference and end at the comparison.
    const auto config = owner.getChannelConfig();
    if (config == owner.wiredConfig.load())
        return;

    juce::Logger::writeToLog ("Channel config changed to " + getChannelConfigName (config));
    owner.rewireGraph();
}

//==============================================================================
ToneDialProcessorBase::ToneDialProcessorBase (std::unique_ptr<ModuleConstructorMap> constructors,
                                              juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : HalvaneProcessorBase (&parameters)
    , parameters (*this, nullptr, "PARAMETERS", std::move (layout))
    , moduleConstructors (std::move (constructors))
    , guiStateUpdateFunctions (makeGuiStateUpdateFunctions())
    , guiStateListener (guiState, &guiStateUpdateFunctions)
    , channelConfigTimer (*this)
{
    // The initialiser list depends on declaration order: guiStateUpdateFunctions is declared
    // before guiStateListener, which is handed its address, so the map is built first and
    // destroyed last. Keep that order when moving members.
    juce::Logger::writeToLog ("entering tonedial processor base");

    if (wrapperType == wrapperType_Standalone)
        uiWidth = 1000;

    initializeGraph();
    setLatencySamples (0);

    // The cast yields null when the parameter is missing or is not a choice; updateDspQuality
    // handles that case.
    dspQualityParam =
        dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (hv::ids::dspQuality.getParamID()));

    onBaseConstructed();
    setHostDependentMonoInputDefault();
    setDefaultDspQuality();

    // Both gates get the same settings, so a change between one and two channels does not change
    // how the gate behaves. The -55 dB threshold is provisional: lastGateThreshold starts at -130,
    // below the parameter's -127 minimum, so the first gated chunk sees a difference and sets the
    // user's value.
    for (auto* gate : { &monoGate, &stereoGate })
    {
        gate->setRatio (3.0f);
        gate->setAttack (3.0f);
        gate->setRelease (100.0f);
        gate->setThreshold (-55.0f);
    }

    // These pointers let the audio thread read parameters without a lookup by name.
    // getRawParameterValue gives null for an unknown ID, and prepareToPlay and processChunk read
    // through the pointers unchecked, so the layout passed to the constructor must contain these
    // parameters.
    ampGainParam = parameters.getRawParameterValue (hv::ids::ampGain.getParamID());
    irFormatManager.registerBasicFormats();
    powerParam = parameters.getRawParameterValue (hv::ids::power.getParamID());
    gateEnableParam = parameters.getRawParameterValue (hv::ids::gateEnable.getParamID());
    gateThresholdParam = parameters.getRawParameterValue (hv::ids::gateThreshold.getParamID());
    inputVolumeParam = parameters.getRawParameterValue (hv::ids::inputVolume.getParamID());
    outputVolumeParam = parameters.getRawParameterValue (hv::ids::outputVolume.getParamID());

    // The null undo manager keeps these writes out of any undo history, as it does for the other
    // GUI properties set below.
    for (auto* key : { &hv::ids::inputPeakL,
                       &hv::ids::inputPeakR,
                       &hv::ids::outputPeakL,
                       &hv::ids::outputPeakR,
                       &hv::ids::postGatePeakL,
                       &hv::ids::postGatePeakR })
        guiState.setProperty (*key, 0.0, nullptr);

    guiState.setProperty (hv::ids::meterDecayTime, 200.0, nullptr);

    inputMeter.attachToTree (guiState, hv::ids::inputPeakL, hv::ids::inputPeakR);
    outputMeter.attachToTree (guiState, hv::ids::outputPeakL, hv::ids::outputPeakR);
    postGateMeter.attachToTree (guiState, hv::ids::postGatePeakL, hv::ids::postGatePeakR);

    guiState.setProperty (hv::ids::crossOver1, (double)0.3f, nullptr);
    guiState.setProperty (hv::ids::crossOver2, (double)0.6f, nullptr);
    guiState.setProperty (hv::ids::ampDspBypass, false, nullptr);
    guiState.setProperty (hv::ids::zeltaBypass, false, nullptr);
    guiState.setProperty (hv::ids::showReferenceImage, false, nullptr);
    guiState.setProperty (hv::ids::channelConfig, getChannelConfig(), nullptr);

    // The qualified name states what happens anyway: during construction the derived part does not
    // exist yet, so an override in a derived class cannot be reached from here.
    ToneDialProcessorBase::initializeModules();
}

ToneDialProcessorBase::~ToneDialProcessorBase()
{
    juce::Logger::writeToLog ("entering ~tonedial processor base");
    // Callbacks are cut off while the members are still alive. A late parameter change would reach
    // into the amplifier, and a late timer tick would rewire a graph that is being destroyed.
    parameters.removeParameterListener (hv::ids::ampGain.getParamID(), this);
    parameters.removeParameterListener (hv::ids::dspQuality.getParamID(), this);
    channelConfigTimer.stopTimer();
    guiStateListener.detach();
}

//==============================================================================
HalvaneProcessorBase::ParameterList ToneDialProcessorBase::makeParameterList()
{
    ParameterList list;
    hv::addFloatParameter (list, hv::ids::inputVolume, { -24.0f, 12.0f, 0.1f }, 0.0f);
    hv::addFloatParameter (list, hv::ids::outputVolume, { -12.0f, 6.0f, 0.1f }, 0.0f);
    hv::addBoolParameter (list, hv::ids::gateEnable, true);
    // The skew puts -60 dB at the middle of the control's travel.
    hv::addFloatParameter (list, hv::ids::gateThreshold, { -127.0f, 20.0f, 0.5f, 0.8821585f }, -60.0f);
    hv::addAndConnectBoolParameterWithCustomNames (list, hv::ids::power, "Power", true, "Power", "On", "Off");

    // The base class's parameters are moved to the end, after this class's own, so adding one
    // above shifts the position of those that follow.
    for (auto& p : HalvaneProcessorBase::makeParameterList())
        list.push_back (std::move (p));

    return list;
}

HalvaneProcessorBase::ParameterList ToneDialProcessorBase::createParameters()
{
    // The work sits in a static function so that a list can also be made before any processor
    // object exists, as the constructor's layout argument requires.
    return makeParameterList();
}

void ToneDialProcessorBase::parameterValueChanged (int, float) {}

void ToneDialProcessorBase::parameterChanged (const juce::String& parameterID, float)
{
    // The value tree calls this on whichever thread changed the parameter, which can be the audio
    // thread, so the work here should stay short.
    if (parameterID == hv::ids::ampGain.getParamID())
    {
        // The amplifier pointer is null until the modules have been created, and a change can
        // arrive before that. The factor 0.1 scales the parameter for the knob: 7.5 becomes 0.75.
        // Both engines get the same value, so the two channels stay matched.
        if (ampProcessor != nullptr && ampGainParam != nullptr)
        {
            const auto knob = ampGainParam->load() * 0.1f;
            ampProcessor->getDsp (0).setKnob (false, knob);
            ampProcessor->getDsp (1).setKnob (false, knob);
        }
    }
    else if (parameterID == hv::ids::dspQuality.getParamID())
    {
        updateDspQuality();
    }
}

//==============================================================================
float ToneDialProcessorBase::decibelsToGain (float decibels) noexcept
{
    // At -100 dB and below the result is exactly 0 rather than a tiny factor, so the lowest
    // setting mutes completely.
    return juce::Decibels::decibelsToGain (decibels, -100.0f);
}

int ToneDialProcessorBase::getLatencyForSampleRate()
{
    // Reads processSpec, so prepareToPlay has to store the new rate before asking. The tolerance
    // only absorbs rounding: 48000.00001 counts as 48000, but 48001 matches nothing and falls
    // through to 0 samples.
    const auto rate = processSpec.sampleRate;
    const auto near = [rate] (double r) { return std::abs (rate - r) <= 1.0e-4; };

    if (near (44100.0) || near (48000.0))
        return 3;
    if (near (88200.0) || near (96000.0))
        return 0;
    if (near (176400.0) || near (192000.0))
        return 13;
    return 0;
}

void ToneDialProcessorBase::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    juce::Logger::writeToLog ("entering prepareToPlay (base tonedial)");
    // Held until return, the early one included. By member order the message thread is held first
    // and the call lock taken second; both are released in reverse.
    const HostCallScope scope (*this);
    endHostArrangementRequests();

    // Written as a negated comparison so that a NaN rate is refused too. Returning before anything
    // is stored leaves the earlier buffers and specification consistent with each other.
    if (!(sampleRate > 0.0) || samplesPerBlock <= 0)
    {
        juce::Logger::writeToLog ("prepareToPlay: ignoring sample rate " + juce::String (sampleRate)
                                  + " and block size " + juce::String (samplesPerBlock)
                                  + ", keeping the previous preparation");
        return;
    }

    // The wider side decides, so one input with two outputs prepares two channels. The minimum of
    // 1 keeps the specification valid when the host has disabled both sides.
    const auto channels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
    processSpec = { sampleRate, (juce::uint32)samplesPerBlock, (juce::uint32)juce::jmax (1, channels) };

    // The work buffer holds one or two channels whatever the buses, so no block ever grows it.
    workBuffer.setSize (juce::jmax (2, (int)processSpec.numChannels), samplesPerBlock, false, false, false);
    crossfadeBuffer.setSize ((int)processSpec.numChannels, samplesPerBlock, false, false, false);
    metronomeBuffer.setSize ((int)processSpec.numChannels, samplesPerBlock, false, false, false);

    // Sets the number of steps in a fade and ends any fade in progress. The actual start values
    // come from takeSettingsWithoutRamps further down, which therefore has to run after this.
    powerDryRamp.reset (sampleRate, powerFadeSeconds);
    powerWetRamp.reset (sampleRate, powerFadeSeconds);
    // Makes the next chunk take the volumes and the power switch afresh, since they may change
    // between this call and the first block.
    hasRenderedSincePrepare = false;
    inputIsSilent.store (false);

    // The same number goes to the host and into the bypass delay, so the bypassed signal arrives
    // when the host expects it. The delay line is built for at most 100 samples, which an override
    // of getLatencyForSampleRate must respect.
    const auto latency = getLatencyForSampleRate();
    setLatencySamples (latency);

    bypassDelayLine.reset();
    bypassDelayLine.prepare (processSpec);
    bypassDelayLine.setDelay ((float)latency);

    monoGate.reset();
    monoGate.prepare ({ sampleRate, (juce::uint32)samplesPerBlock, 1 });
    stereoGate.reset();
    stereoGate.prepare (processSpec);

    inputMeter.prepare (processSpec);
    postGateMeter.prepare (processSpec);
    outputMeter.prepare (processSpec);

    takeSettingsWithoutRamps();

    // Marking the choice as applied stops the first block from selecting the same response again.
    appliedCabIrValue.store (cabIrValue.load());
    if (cabProcessor != nullptr)
        cabProcessor->setSelectedIR (cabIrValue.load(), true);

    updateDspQuality();

    if (ampProcessor != nullptr)
    {
        const auto knob = ampGainParam->load() * 0.1f;
        ampProcessor->getDsp (0).setKnob (true, knob);
        ampProcessor->getDsp (1).setKnob (true, knob);
    }

    // Everything the first block needs is ready when this returns: the wiring, the rendering plan
    // and every module, whether or not a message loop runs.
    graph->audioGraph.setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);
    graphRenderer.setMaximumBlockSize (samplesPerBlock);
    rewireGraph();
    graphRenderer.prepareNodes (graph->audioGraph, sampleRate, samplesPerBlock);

    // The tuner keeps every second sample, so its frames run at half the host rate.
    pitchDetector.sampleRate = (float)(int)sampleRate * 0.5f;

    if (wrapperType == wrapperType_Standalone)
    {
        recorder.setSampleRate (sampleRate);
        metronome.setSampleRate (sampleRate);
    }
}

void ToneDialProcessorBase::takeSettingsWithoutRamps() noexcept
{
    // With the remembered gain equal to the setting, the next gain ramp has equal ends. At -6 dB
    // it runs from -6 to -6 dB instead of sliding from a value left over from earlier playback.
    lastInputGainDb = inputVolumeParam->load();
    lastOutputGainDb = outputVolumeParam->load();

    // The two ramps start as complements, 1 and 0, and applyPowerCrossfade relies on their sum
    // staying 1. Starting with the power off puts the wet ramp at 0, which sends the first chunk
    // straight to the bypass delay.
    const bool powerOff = powerParam->load() < 0.5f;
    powerDryRamp.setCurrentAndTargetValue (powerOff ? 1.0f : 0.0f);
    powerWetRamp.setCurrentAndTargetValue (powerOff ? 0.0f : 1.0f);
}

void ToneDialProcessorBase::releaseResources()
{
    const HostCallScope scope (*this);
    // The counterpart of endHostArrangementRequests in prepareToPlay; the pair brackets the time
    // between release and the next preparation.
    beginHostArrangementRequests();
    // No more blocks come: the tuner must not go on showing the last note it heard.
    tunerNoSignal.store (true);
    monoGate.reset();
    stereoGate.reset();
    graphRenderer.releaseNodes (graph->audioGraph);
}

void ToneDialProcessorBase::setNonRealtime (bool isNonRealtime) noexcept
{
    // The base call comes first because updateDspQuality reads the flag it stores.
    juce::AudioProcessor::setNonRealtime (isNonRealtime);
    updateDspQuality();
}

void ToneDialProcessorBase::updateDspQuality()
{
    // Worked out afresh from the current parameter and render mode, so callers pass nothing and
    // may come in any order. Choice 1 turns the performance model off; other choices use it in
    // real time only. Choice 0 therefore gives true in live playback and false in an offline
    // render. A missing parameter acts like choice 0.
    bool usePerfModel = false;

    if (dspQualityParam == nullptr)
    {
        juce::Logger::writeToLog ("Warning: dspQualityParam is nullptr");
        usePerfModel = !isNonRealtime();
    }
    else
    {
        const auto index = dspQualityParam->getIndex();
        usePerfModel = index != 1 && !isNonRealtime();
    }

    if (ampProcessor != nullptr)
    {
        ampProcessor->getDsp (0).setUsePerfModel (usePerfModel);
        ampProcessor->getDsp (1).setUsePerfModel (usePerfModel);
    }
}

void ToneDialProcessorBase::setCabIrValue (int newValue)
{
    juce::Logger::writeToLog ("Setting cabIrValue to " + juce::String (newValue));
    // exchange returns the previous value, so repeating the current choice does not count as a
    // change of state. The cabinet itself is not touched here: processChunk notices that
    // cabIrValue differs from appliedCabIrValue.
    if (cabIrValue.exchange (newValue) != newValue)
        noteStateChange();
}

//==============================================================================
void ToneDialProcessorBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Decaying tails can reach denormal numbers, which are very slow on some processors; they are
    // flushed to zero until this function returns.
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    if (getTotalNumOutputChannels() <= 0 || numSamples <= 0)
        return;

    if (getTotalNumInputChannels() <= 0)
    {
        // A disabled input bus: the host must not hear whatever its buffer held.
        buffer.clear();
        return;
    }

    // Engines are sized for the prepared block; a larger host block runs in chunks.
    const auto maxChunk = juce::jmax (1, (int)processSpec.maximumBlockSize);
    // The usual case passes the host's buffer on as it is. The lower limit of 1 above guarantees
    // that the loop below advances even if the prepared size is zero.
    if (numSamples <= maxChunk)
    {
        processChunk (buffer, midi);
        return;
    }

    for (int start = 0; start < numSamples; start += maxChunk)
    {
        // The last chunk takes what is left: 1000 samples with 512 prepared run as 512 and 488.
        // The chunk buffer refers to the host's memory at an offset, so results land in place
        // without a copy.
        const auto length = juce::jmin (maxChunk, numSamples - start);
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        emptyMidi.clear();
        processChunk (chunk, start == 0 ? midi : emptyMidi);
    }
}

void ToneDialProcessorBase::runBypassDelay (juce::AudioBuffer<float>& buffer)
{
    // The delay line only has state for the prepared channels, so any further ones pass through
    // untouched.
    const auto channels = juce::jmin (buffer.getNumChannels(), (int)processSpec.numChannels);
    juce::dsp::AudioBlock<float> block (
        buffer.getArrayOfWritePointers(), (size_t)channels, (size_t)buffer.getNumSamples());
    bypassDelayLine.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void ToneDialProcessorBase::processChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Nothing has played since preparing: settings changed meanwhile apply without a ramp.
    if (!std::exchange (hasRenderedSincePrepare, true))
        takeSettingsWithoutRamps();

    const auto numSamples = buffer.getNumSamples();
    const auto totalIns = getTotalNumInputChannels();
    const auto totalOuts = getTotalNumOutputChannels();

    // Outputs without a matching input may hold leftovers from the host and would otherwise be
    // heard.
    for (auto ch = totalIns; ch < totalOuts; ++ch)
        buffer.clear (ch, 0, numSamples);

    const bool powerOff = powerParam->load() < 0.5f;

    // The exact comparison is sound because the ramp sets its value to the target on its last
    // step. Until then the chain keeps running so the fade has something to fade. Once here,
    // nothing below runs, so the meters receive no new data.
    if (powerOff && powerWetRamp.getCurrentValue() == 0.0f)
    {
        runBypassDelay (buffer);
        if (totalIns == 1 && totalOuts == 2)
            buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
        return;
    }

    publishTempo();

    // Read once, so that the width of the work buffer and the routing below agree for the whole
    // chunk.
    const auto config = getChannelConfig();
    const auto workChannels = config == mono ? 1 : 2;
    // The last argument keeps the existing memory when it is large enough, so changing size within
    // the prepared limits allocates nothing on the audio thread.
    workBuffer.setSize (workChannels, numSamples, false, false, true);
    workBuffer.clear();

    // Two equal inputs of 0.5 add up to about 0.501, so the sum keeps roughly the level of one
    // side. Only the first work channel is filled; the second stays silent from the clear above.
    if (config == monoToStereo && totalIns >= 2)
    {
        buffer.applyGain (monoSumGain);
        workBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);
        workBuffer.addFrom (0, 0, buffer, 1, 0, numSamples);
    }
    else
    {
        workBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);
        if (workChannels == 2 && buffer.getNumChannels() > 1)
            workBuffer.copyFrom (1, 0, buffer, 1, 0, numSamples);
    }

    // Placed before the input gain so the volume control does not affect detection. When the tuner
    // mutes, it clears the work buffer here, so the meters and the chain get silence.
    feedTuner();

    // Moves from the previous chunk's gain to the present one over the chunk's length, which
    // avoids a click when the control jumps.
    const auto inputDb = inputVolumeParam->load();
    applyGainRamp (workBuffer, numSamples, lastInputGainDb, inputDb);
    lastInputGainDb = inputDb;

    inputMeter.process (juce::dsp::AudioBlock<float> (workBuffer).getSubBlock (0, (size_t)numSamples));
    inputMeter.setNewData();
    // Judged after the input gain and the tuner's mute but before the gate, so a closed gate does
    // not by itself count as silence.
    inputIsSilent.store (inputMeter.getLevel (0) < silenceThreshold && inputMeter.getLevel (1) < silenceThreshold);

    if (gateEnableParam->load() > 0.5f)
    {
        const auto threshold = gateThresholdParam->load();
        // Both gates are updated whichever one is in use, so a later change of width finds the
        // right threshold. Changes made while the gate is off are caught up here once it is on
        // again.
        if (threshold != lastGateThreshold)
        {
            monoGate.setThreshold (threshold);
            stereoGate.setThreshold (threshold);
            lastGateThreshold = threshold;
        }

        juce::dsp::AudioBlock<float> block (
            workBuffer.getArrayOfWritePointers(), (size_t)workChannels, (size_t)numSamples);
        juce::dsp::ProcessContextReplacing<float> context (block);
        if (workChannels == 1)
            monoGate.process (context);
        else
            stereoGate.process (context);
    }

    postGateMeter.process (juce::dsp::AudioBlock<float> (workBuffer).getSubBlock (0, (size_t)numSamples));
    postGateMeter.setNewData();

    if (appliedCabIrValue.load() != cabIrValue.load())
    {
        // Held in a local so that the value recorded and the value selected are the same, even if
        // another request arrives in between.
        const auto requested = cabIrValue.load();
        appliedCabIrValue.exchange (requested);
        if (cabProcessor != nullptr)
            cabProcessor->setSelectedIR (requested, false);
    }

    graphRenderer.process (workBuffer, midi);

    const auto outputDb = outputVolumeParam->load();
    applyGainRamp (workBuffer, numSamples, lastOutputGainDb, outputDb);
    lastOutputGainDb = outputDb;

    // While fading, the host's buffer must still hold the input, so the processed signal goes to a
    // buffer of its own first. Otherwise it may overwrite the host's buffer directly.
    if (powerOff || powerWetRamp.getCurrentValue() < 1.0f)
    {
        crossfadeBuffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
        crossfadeBuffer.clear();
        copyOut (crossfadeBuffer, numSamples);
        applyPowerCrossfade (buffer, powerOff, numSamples);
    }
    else
    {
        copyOut (buffer, numSamples);
    }

    outputMeter.process (juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, (size_t)numSamples));
    outputMeter.setNewData();

    if (wrapperType == wrapperType_Standalone)
    {
        // The recorder and the output meter take the signal before the metronome is added, so
        // clicks are neither recorded nor shown as level.
        if (recorder.isRecording())
            recorder.write (buffer.getArrayOfReadPointers(), numSamples);

        if (metronome.isTapTempoActive())
            metronome.processTapTempo (buffer);

        if (metronome.isPlaying())
        {
            metronomeBuffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
            metronomeBuffer.clear();
            metronome.process (metronomeBuffer);
            buffer.addFrom (0, 0, metronomeBuffer, 0, 0, numSamples);
            if (buffer.getNumChannels() > 1)
                buffer.addFrom (1, 0, metronomeBuffer, 1, 0, numSamples);
        }
    }
}

void ToneDialProcessorBase::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Uses the same delay as the power switch, so the timing matches the reported latency. One
    // input feeding two outputs is copied to the second after the delay, which makes both sides
    // identical.
    runBypassDelay (buffer);

    if (getTotalNumInputChannels() == 1 && getTotalNumOutputChannels() == 2 && buffer.getNumSamples() > 0
        && buffer.getNumChannels() > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
}

void ToneDialProcessorBase::publishTempo()
{
    // Without a host the metronome sets the tempo. The stored value is cut to a whole number for
    // the comparison, so a stored 120.0 matches 120 and is not written again.
    if (wrapperType == wrapperType_Standalone)
    {
        const auto metronomeBpm = metronome.getBpm();
        if (metronomeBpm != (int)hostBpm.load() && isUsableTempo ((double)metronomeBpm))
            hostBpm.store ((double)metronomeBpm);
        return;
    }

    // The play head is only valid during a block callback, which is where this runs. A missing
    // play head or position leaves the last tempo in place.
    auto* hostPlayHead = getPlayHead();
    if (hostPlayHead == nullptr)
        return;

    const auto position = hostPlayHead->getPosition();
    if (!position.hasValue())
        return;

    // A position without a tempo counts as 120, unlike a missing position, which keeps the
    // previous value.
    const auto bpm = position->getBpm().orFallback (120.0);

    // A host that reports 0, a negative or a non-finite tempo keeps the last good one.
    if (isUsableTempo (bpm) && bpm != hostBpm.load())
        hostBpm.exchange (bpm);
}

void ToneDialProcessorBase::feedTuner()
{
    if (!tunerActive.load())
        return;

    const auto numSamples = workBuffer.getNumSamples();
    const auto channels = workBuffer.getNumChannels();

    float peak = 0.0f;
    for (int ch = 0; ch < channels; ++ch)
        peak = juce::jmax (peak, workBuffer.getMagnitude (ch, 0, numSamples));

    // The limit is -80 dB relative to full scale. Quiet chunks are not captured, and the write
    // position stays where it is, so capture resumes there when sound returns.
    const bool noSignal = numSamples == 0 || peak < 1.0e-4f;
    tunerNoSignal.store (noSignal);

    if (!noSignal)
    {
        const auto* left = workBuffer.getReadPointer (0);
        const auto* right = channels > 1 ? workBuffer.getReadPointer (1) : nullptr;
        auto position = tunerWriteIndex.load (std::memory_order_relaxed);

        for (int i = 0; i < numSamples; ++i)
        {
            if (position >= tunerRingSize)
            {
                // tunerBufferReady hands the frame over: it is filled only while the flag is
                // false, so the reader has to clear the flag when done. If the reader is late, the
                // full ring is dropped and capture restarts at 0 rather than overwriting the
                // frame. The copy takes samples 0, 2, 4 and so on, hence the halved rate set in
                // prepareToPlay.
                if (!tunerBufferReady.load())
                {
                    auto* frame = tunerAnalysisBuffer.getWritePointer (0);
                    for (int k = 0; k < tunerRingSize / 2; ++k)
                        frame[k] = tunerCaptureRing[(size_t)(2 * k)];

                    tunerCaptureRing.fill (0.0f);
                    // Raised last, so a reader that sees the flag also sees the finished frame.
                    tunerBufferReady.store (true);
                }
                position = 0;
            }

            const auto writeAt = position++;
            tunerWriteIndex.store (position, std::memory_order_release);
            tunerCaptureRing[(size_t)writeAt] = right != nullptr ? left[i] + right[i] : left[i];
        }
    }

    // Muting comes after the capture, so the tuner still hears what the listener does not.
    if (tunerMute.load())
        workBuffer.clear();
}

void ToneDialProcessorBase::copyOut (juce::AudioBuffer<float>& destination, int numSamples) const
{
    destination.copyFrom (0, 0, workBuffer, 0, 0, numSamples);

    // A single work channel feeds both outputs. In the other direction the two sides are added
    // without scaling, so 0.4 and 0.3 give 0.7. Channels past the second are left as they were.
    if (destination.getNumChannels() >= 2)
        destination.copyFrom (1, 0, workBuffer, workBuffer.getNumChannels() == 2 ? 1 : 0, 0, numSamples);
    else if (workBuffer.getNumChannels() == 2)
        destination.addFrom (0, 0, workBuffer, 1, 0, numSamples);
}

void ToneDialProcessorBase::applyPowerCrossfade (juce::AudioBuffer<float>& hostBuffer, bool powerOff, int numSamples)
{
    const auto near = [] (float a, float b) { return juce::approximatelyEqual (a, b); };

    if (powerOff)
    {
        // The targets are set only when the direction changes. Switching back halfway starts from
        // the current values, so the level does not jump, and the new fade again takes the full
        // 0.2 seconds.
        if (powerWetRamp.getTargetValue() != 0.0f)
        {
            if (!near (powerDryRamp.getTargetValue(), 1.0f))
                powerDryRamp.setTargetValue (1.0f);
            if (!near (powerWetRamp.getTargetValue(), 0.0f))
                powerWetRamp.setTargetValue (0.0f);
        }
    }
    else if (powerDryRamp.getTargetValue() != 0.0f)
    {
        if (!near (powerDryRamp.getTargetValue(), 0.0f))
            powerDryRamp.setTargetValue (0.0f);
        if (!near (powerWetRamp.getTargetValue(), 1.0f))
            powerWetRamp.setTargetValue (1.0f);
    }

    auto& rising = powerOff ? powerDryRamp : powerWetRamp;
    if (rising.getCurrentValue() == 1.0f)
        return;

    // Both ramps have the same length and move in step, so their factors add up to 1. After 2400
    // of 9600 samples of a complete switch-off, the dry signal is at 0.25 and the processed one at
    // 0.75.
    powerDryRamp.applyGain (hostBuffer, numSamples);
    powerWetRamp.applyGain (crossfadeBuffer, numSamples);

    for (int ch = 0; ch < hostBuffer.getNumChannels(); ++ch)
        hostBuffer.addFrom (
            ch, 0, crossfadeBuffer, juce::jmin (ch, crossfadeBuffer.getNumChannels() - 1), 0, numSamples);
}

void ToneDialProcessorBase::applyGainRamp (juce::AudioBuffer<float>& buffer, int numSamples, float startDb, float endDb)
{
    // The conversion happens at the two ends only and the ramp between them is linear in gain:
    // from 0 to -6 dB the factor goes evenly from 1 to about 0.5.
    const auto startGain = decibelsToGain (startDb);
    const auto endGain = decibelsToGain (endDb);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.applyGainRamp (ch, 0, numSamples, startGain, endGain);
}

//==============================================================================
void ToneDialProcessorBase::numChannelsChanged()
{
    const HostCallScope scope (*this);
    HalvaneProcessorBase::numChannelsChanged();
    rewireGraph();
    // Written after rewiring. A changed value can also trigger the channelConfig function below,
    // which rewires as well, so rewireGraph has to tolerate being called twice for one change.
    guiState.setProperty (hv::ids::channelConfig, getChannelConfig(), nullptr);
}

GuiStateListener::UpdateFunctions ToneDialProcessorBase::makeGuiStateUpdateFunctions()
{
    // The functions ignore the value they are handed and read the current state when called. They
    // capture only this, so the map can be built before the modules exist.
    GuiStateListener::UpdateFunctions functions;

    functions[hv::ids::ampDspBypass] = [this] (const juce::var&)
    { setModuleBypass (ampProcessor, guiState.getProperty (hv::ids::ampDspBypass, false)); };

    functions[hv::ids::zeltaBypass] = [this] (const juce::var&)
    { setModuleBypass (zelta1Processor, guiState.getProperty (hv::ids::zeltaBypass, false)); };

    functions[juce::Identifier (hv::ids::channelConfig)] = [this] (const juce::var&)
    {
        juce::Logger::writeToLog ("Channel config changed to " + getChannelConfigName (getChannelConfig()));
        rewireGraph();
    };

    functions[hv::ids::meterDecayTime] = [this] (const juce::var&)
    {
        const auto decay = (float)guiState.getProperty (hv::ids::meterDecayTime);
        inputMeter.setDecayTime (decay);
        outputMeter.setDecayTime (decay);
    };

    return functions;
}

void ToneDialProcessorBase::setModuleBypass (juce::AudioProcessor* module, bool shouldBypass)
{
    // A property can change before the modules are created, when the pointer is still null.
    if (module == nullptr)
        return;

    // The default getBypassParameter returns null, so a module without such a parameter ignores
    // the request. Going through the parameter informs its listeners as well.
    if (auto* bypass = module->getBypassParameter())
        bypass->setValueNotifyingHost (shouldBypass ? 1.0f : 0.0f);
}
