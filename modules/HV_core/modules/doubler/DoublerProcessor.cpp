#include "DoublerProcessor.h"

#include "DoublerComponent.h"
#include "identifiers/Identifiers.h"

#include <cmath>
#include <limits>
#include <utility>

namespace hv
{
    namespace
    {
        // Saved states come from outside: every setting is read as a finite number, falling back to the
        // setting's default for anything else.
        bool parseNumber (const juce::String& text, double& number)
        {
            const auto trimmed = text.trim();
            if (trimmed.isEmpty())
                return false;

            auto p = trimmed.getCharPointer();
            number = juce::CharacterFunctions::readDoubleValue (p);
            return p.isEmpty();
        }

        /** Sets result only when the value is a finite number. */
        bool readNumberIfValid (const juce::var& value, double& result)
        {
            auto number = 0.0;

            if (value.isString())
            {
                if (!parseNumber (value.toString(), number))
                    return false;
            }
            else if (value.isBool() || value.isInt() || value.isInt64() || value.isDouble())
            {
                number = (double)value;
            }
            else
            {
                return false;
            }

            if (!std::isfinite (number))
                return false;

            result = number;
            return true;
        }

        double readNumber (const juce::var& value, double fallback)
        {
            double result = 0.0;
            return readNumberIfValid (value, result) ? result : fallback;
        }

        bool readFlag (const juce::var& value, bool fallback)
        {
            if (value.isString())
            {
                const auto text = value.toString().trim();

                for (auto* word : { "true", "yes", "on" })
                    if (text.equalsIgnoreCase (word))
                        return true;

                for (auto* word : { "false", "no", "off" })
                    if (text.equalsIgnoreCase (word))
                        return false;
            }

            double number = 0.0;
            return readNumberIfValid (value, number) ? number != 0.0 : fallback;
        }

        int readWindowNumber (const juce::var& value)
        {
            // Far-off numbers still name no window, and stay clear of int overflow.
            return (int)juce::jlimit (-1.0e6, 1.0e6, readNumber (value, 1.0));
        }

        int millisecondsToSamples (double milliseconds, double sampleRate)
        {
            const auto samples = std::trunc (milliseconds * sampleRate / 1000.0);
            return (int)juce::jlimit (0.0, 8192.0, samples);
        }

        float clampedUnit (float value)
        {
            return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
        }

        constexpr double defaultRampMs = 30.0;
        constexpr double defaultModulationLengthMs = 10.0;
        constexpr double defaultLfoFrequency = 0.05;
        constexpr double defaultAllPassFrequency = 1000.0;
        constexpr double defaultModDepthStart = 0.5;
        constexpr double longestMs = 60000.0;
        constexpr double highestTrimDb = 24.0;
        constexpr double largestDryGain = 16.0; // +24 dB

        // Set while this thread runs a block: reactions then leave the tree to the timer.
        thread_local int processingDepth = 0;

        struct ScopedProcessing
        {
            ScopedProcessing() noexcept { ++processingDepth; }
            ~ScopedProcessing() { --processingDepth; }
        };

        // The module whose display values this thread is writing into its tree, if any.
        thread_local const void* displayWriter = nullptr;

        struct ScopedDisplayWrite
        {
            explicit ScopedDisplayWrite (const void* module) noexcept
                : previous (displayWriter)
            {
                displayWriter = module;
            }

            ~ScopedDisplayWrite() { displayWriter = previous; }

            const void* previous;
        };
    } // namespace

    //==============================================================================
    DoublerProcessor::DoublerProcessor (juce::AudioParameterFloat* amount,
                                        juce::AudioParameterFloat* depth,
                                        juce::AudioParameterBool* doublerPower)
        : HalvaneProcessorModuleBase ("Doubler", 0)
        , amountParameter (amount)
        , depthParameter (depth)
        , powerParameter (doublerPower)
    {
        // First order from the start, so a new design only overwrites three numbers in place.
        *allPass.state = juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 1.0f, 0.0f);

        wetProcess = [this] (juce::AudioBuffer<float>& buffer) { processWet (buffer); };

        for (auto* parameter :
             std::initializer_list<juce::AudioProcessorParameter*> { amountParameter, depthParameter, powerParameter })
            if (parameter != nullptr)
                parameter->addListener (this);

        // The saved-state order; each assignment runs its handler, so the engines take them now.
        const auto set = [this] (const juce::Identifier& id, const juce::var& value)
        { moduleState.setProperty (id, value, nullptr); };

        set (ids::modDepth, 0.0);
        set (ids::pitchLeft, 0.0);
        set (ids::pitchRight, 0.0);
        set (ids::pitchMax, (double)defaultPitchMax);
        set (ids::modDepthMax, 1.0);
        set (ids::modDepthStart, defaultModDepthStart);
        set (ids::modMaxDelayLength, defaultModulationLengthMs);
        set (ids::modLfoFreq, defaultLfoFrequency);
        set (ids::delayRampTime, defaultRampMs);
        set (ids::mute1, false);
        set (ids::mute1_05, false);
        set (ids::mute2, false);
        set (ids::mute2_05, false);
        set (ids::delayLeft, 0.0);
        set (ids::delayRight, 0.0);
        set (ids::panLeft, -1.0);
        set (ids::panRight, 1.0);
        set (ids::wetGain, 0.5);
        set (ids::dryGain, 0.0);
        set (ids::wetTrimDB, 0.0);
        set (ids::bypassPitchers, false);
        set (ids::bypassModulators, false);
        set (ids::allPassFreq, defaultAllPassFrequency);
        set (ids::bypassAllPass, false);
        set (ids::polarity, true);
        set (ids::window, 1);

        applyWindowFunction();
        reset();

        startTimerHz (displayRefreshHz);
    }

    DoublerProcessor::~DoublerProcessor()
    {
        for (auto* parameter :
             std::initializer_list<juce::AudioProcessorParameter*> { amountParameter, depthParameter, powerParameter })
            if (parameter != nullptr)
                parameter->removeListener (this);

        masterReference.clear();
        stopTimer();
    }

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> DoublerProcessor::getParameters()
    {
        std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;
        list.push_back (std::make_unique<juce::AudioParameterBool> (ids::doublerPower, "Vibrel On", true));
        list.push_back (std::make_unique<juce::AudioParameterFloat> (
            ids::depth, "Vibrel Depth", juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 50.0f));
        list.push_back (std::make_unique<juce::AudioParameterFloat> (
            ids::amount, "Vibrel Amount", juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 50.0f));
        return list;
    }

    //==============================================================================
    void DoublerProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
    {
        // Rates the engines can't run at leave the module unprepared; it then outputs silence.
        if (!(sampleRate >= 1000.0 && sampleRate <= 1.0e6) || samplesPerBlock <= 0)
        {
            inputCopy.setSize (2, 0);
            return;
        }

        HalvaneProcessorModuleBase::prepareToPlay (sampleRate, samplesPerBlock);
        currentSampleRate.store (sampleRate, std::memory_order_relaxed);

        // Targets first, so that preparing snaps every ramp to them.
        pendingChanges.fetch_or (allChanges, std::memory_order_release);
        applyPendingChanges();

        pitcherLeft.prepare (sampleRate, samplesPerBlock);
        pitcherRight.prepare (sampleRate, samplesPerBlock);

        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32)samplesPerBlock, 2 };
        staticDelayLeft.reset();
        staticDelayRight.reset();
        modulatorLeft.prepare (sampleRate, samplesPerBlock, 2);
        modulatorRight.prepare (sampleRate, samplesPerBlock, 2);
        allPass.prepare (spec);
        wetTrim.prepare (spec);

        inputCopy.setSize (2, samplesPerBlock);
        inputCopy.clear();
        firstBlock = true;
    }

    void DoublerProcessor::releaseResources()
    {
        reset();
    }

    void DoublerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
    {
        const ScopedProcessing processing;
        const juce::ScopedNoDenormals noDenormals;

        applyPendingChanges();

        // Nothing has played since preparing: what changed meanwhile applies without a ramp.
        if (std::exchange (firstBlock, false))
        {
            pitcherLeft.jumpToTargets();
            pitcherRight.jumpToTargets();
            modulatorLeft.jumpToTargets();
            modulatorRight.jumpToTargets();
        }

        processWithBypass (1, buffer, wetProcess);
    }

    void DoublerProcessor::reset()
    {
        applyPendingChanges();

        pitcherLeft.reset();
        pitcherRight.reset();
        staticDelayLeft.reset();
        staticDelayRight.reset();
        modulatorLeft.reset();
        modulatorRight.reset();

        // The module takes its three parameters afresh. Only the module: announcing unchanged values
        // to every listener would reach the host too, which takes them as edits (and a late one
        // would undo a restored project's value).
        for (auto* parameter :
             std::initializer_list<juce::AudioProcessorParameter*> { amountParameter, depthParameter, powerParameter })
            if (parameter != nullptr)
                parameterValueChanged (parameter->getParameterIndex(), parameter->getValue());
    }

    juce::AudioProcessorEditor* DoublerProcessor::createEditor()
    {
        return new DoublerComponent (*this, amountParameter, depthParameter);
    }

    void DoublerProcessor::numChannelsChanged()
    {
        HalvaneProcessorModuleBase::numChannelsChanged();

        const auto* input = getBus (true, 0);
        stereoInput.store (input != nullptr && input->getNumberOfChannels() > 1, std::memory_order_relaxed);
    }

    //==============================================================================
    void DoublerProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
    {
        if (tree != moduleState)
            return;

        const auto& value = moduleState.getProperty (property);
        const auto rate = currentSampleRate.load (std::memory_order_relaxed);

        if (property == ids::delayRampTime)
        {
            rampMs.store ((float)juce::jlimit (0.0, longestMs, readNumber (value, defaultRampMs)));
            requestChange (rampChange);
        }
        else if (property == ids::mute1)
            pitcherLeft.setMuteTapA (readFlag (value, false));
        else if (property == ids::mute1_05)
            pitcherLeft.setMuteTapB (readFlag (value, false));
        else if (property == ids::mute2)
            pitcherRight.setMuteTapA (readFlag (value, false));
        else if (property == ids::mute2_05)
            pitcherRight.setMuteTapB (readFlag (value, false));
        else if (property == ids::modDepth)
        {
            // A display write only describes the engine. Taken back, a value read before a newer
            // setDepth on another thread would undo that depth.
            if (displayWriter != this)
                setModulationDepth ((float)readNumber (value, 0.0));
        }
        else if (property == ids::modDepthMax)
        {
            modDepthMax.store ((float)readNumber (value, 0.0));
            reapplyDepth();
        }
        else if (property == ids::modDepthStart)
        {
            modDepthStart.store ((float)readNumber (value, defaultModDepthStart));
            reapplyDepth();
        }
        else if (property == ids::pitchMax)
        {
            // At 9 cents or below the curve through 3, 9 and pitchMax cents doesn't exist: such a
            // value is ignored. Anything that isn't a number means the default.
            auto cents = (double)defaultPitchMax;
            auto number = 0.0;

            if (readNumberIfValid (value, number))
            {
                if (number <= lowestPitchMax)
                    return;

                cents = juce::jmin ((double)highestPitchMax, number);
            }

            pitchMax.store ((float)cents);
            reapplyDepth();
        }
        else if (property == ids::modLfoFreq)
        {
            lfoFrequency.store ((float)juce::jmax (0.0, readNumber (value, defaultLfoFrequency)));
            requestChange (lfoFrequencyChange);
        }
        else if (property == ids::modMaxDelayLength)
        {
            modulationLengthMs.store (juce::jlimit (0.0, longestMs, readNumber (value, defaultModulationLengthMs)));
            requestChange (modulationLengthChange);
        }
        else if (property == ids::delayLeft || property == ids::delayRight)
        {
            // Converted at the rate of the moment; a later prepare doesn't convert again.
            staticDelaySamples[property == ids::delayLeft ? 0 : 1].store (
                millisecondsToSamples (readNumber (value, 0.0), rate));
            requestChange (staticDelayChange);
        }
        else if (property == ids::wetTrimDB)
        {
            const auto db = juce::jmin (highestTrimDb, readNumber (value, 0.0));
            wetTrimGain.store (db <= -100.0 ? 0.0f : (float)std::pow (10.0, db / 20.0));
            requestChange (wetTrimChange);
        }
        else if (property == ids::dryGain)
            dryGainLinear.store ((float)juce::jlimit (-largestDryGain, largestDryGain, readNumber (value, 0.0)));
        else if (property == ids::bypassPitchers)
            bypassPitchers.store (readFlag (value, false));
        else if (property == ids::bypassModulators)
            bypassModulators.store (readFlag (value, false));
        else if (property == ids::bypassAllPass)
            bypassAllPass.store (readFlag (value, false));
        else if (property == ids::allPassFreq)
        {
            allPassCoefficient.store (allPassCoefficientFor (rate, readNumber (value, defaultAllPassFrequency)));
            requestChange (allPassChange);
        }
        else if (property == ids::polarity)
            polarityFactor.store (readFlag (value, true) ? -1.0f : 1.0f);
        else if (property == ids::window)
            applyWindowFunction();
    }

    void DoublerProcessor::parameterValueChanged (int parameterIndex, float newValue)
    {
        const auto matches = [parameterIndex] (const juce::AudioProcessorParameter* p)
        { return p != nullptr && p->getParameterIndex() == parameterIndex; };

        const auto numMatches =
            (int)matches (amountParameter) + (int)matches (depthParameter) + (int)matches (powerParameter);

        // Parameters that belong to no processor all have index -1: then each takes its own value.
        const auto valueOf = [numMatches, newValue] (const juce::AudioProcessorParameter* p)
        { return numMatches == 1 ? newValue : p->getValue(); };

        if (matches (amountParameter))
            setAmount (valueOf (amountParameter));

        if (matches (depthParameter))
            setDepth (valueOf (depthParameter));

        if (matches (powerParameter))
            setBypassed (valueOf (powerParameter) < 0.5f);
    }

    //==============================================================================
    void DoublerProcessor::setAmount (float normalisedAmount)
    {
        wetGainLinear.store (std::pow (clampedUnit (normalisedAmount), 1.2175914f));
        requestDisplay (wetGainDisplay);
    }

    void DoublerProcessor::setDepth (float normalisedDepth)
    {
        const auto v = clampedUnit (normalisedDepth);
        lastDepth.store (v);

        // The skew that puts 9 cents at half depth; pitchMax is always above 9, so it is positive.
        const auto top = pitchMax.load();
        const auto skew = (float)(-0.6931472 / std::log (6.0 / ((double)top - 3.0)));
        const juce::NormalisableRange<float> centsRange (3.0f, top, 0.0f, skew);

        pitchCents.store (centsRange.convertFrom0to1 (v));
        requestChange (pitchChange);

        // Modulation begins above start and reaches max at full depth.
        const auto start = modDepthStart.load();
        const auto max = modDepthMax.load();
        const auto depth = (start > v || start >= 1.0f) ? 0.0f : (v - start) * max / (1.0f - start);

        setModulationDepth (depth);
        requestDisplay (depthDisplay);
    }

    void DoublerProcessor::applyWindowFunction()
    {
        const auto number = readWindowNumber (moduleState.getProperty (ids::window));

        juce::Logger::writeToLog ("Window index: " + juce::String (number));
        juce::Logger::writeToLog (juce::String ("Window name: ") + PitcherTap::getWindowName (number));

        for (auto* tap :
             { &pitcherLeft.getTapA(), &pitcherLeft.getTapB(), &pitcherRight.getTapA(), &pitcherRight.getTapB() })
            tap->setWindowFunction (number);
    }

    //==============================================================================
    void DoublerProcessor::processWet (juce::AudioBuffer<float>& buffer) noexcept
    {
        const auto numSamples = buffer.getNumSamples();
        const auto capacity = inputCopy.getNumSamples();

        if (capacity == 0)
        {
            buffer.clear();
            return;
        }

        // A host block beyond the prepared size runs in pieces rather than growing the copy.
        for (int start = 0; start < numSamples; start += capacity)
            processChunk (buffer, start, juce::jmin (capacity, numSamples - start));

        // Only two voices: further channels carry nothing of this branch.
        for (int ch = 2; ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, numSamples);
    }

    void DoublerProcessor::processChunk (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
    {
        const auto numChannels = juce::jmin (2, buffer.getNumChannels());
        if (numChannels == 0 || numSamples <= 0)
            return;

        for (int ch = 0; ch < numChannels; ++ch)
            inputCopy.copyFrom (ch, 0, buffer, ch, start, numSamples);

        auto* left = buffer.getWritePointer (0, start);

        if (numChannels == 1)
        {
            const auto usePitcher = !bypassPitchers.load (std::memory_order_relaxed);
            const auto useModulator = !bypassModulators.load (std::memory_order_relaxed);

            for (int i = 0; i < numSamples; ++i)
            {
                auto x = left[i];

                if (usePitcher)
                    x = pitcherLeft.process (x);

                if (useModulator)
                    x = modulatorLeft.process (x);

                staticDelayLeft.pushSample (x);
                left[i] = staticDelayLeft.popSample();
            }
        }
        else
        {
            auto* right = buffer.getWritePointer (1, start);

            // A plain sum, not an average: both voices take the whole input.
            if (stereoInput.load (std::memory_order_relaxed))
                juce::FloatVectorOperations::add (left, right, numSamples);

            juce::FloatVectorOperations::copy (right, left, numSamples);
            processStereo (left, right, numSamples);
        }

        juce::dsp::AudioBlock<float> block (
            buffer.getArrayOfWritePointers(), (size_t)numChannels, (size_t)start, (size_t)numSamples);
        const juce::dsp::ProcessContextReplacing<float> context (block);

        wetTrim.process (context);

        if (!bypassAllPass.load (std::memory_order_relaxed))
            allPass.process (context);

        block.multiplyBy (wetGainLinear.load (std::memory_order_relaxed)
                          * polarityFactor.load (std::memory_order_relaxed));

        const auto dry = dryGainLinear.load (std::memory_order_relaxed);

        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::addWithMultiply (
                buffer.getWritePointer (ch, start), inputCopy.getReadPointer (ch), dry, numSamples);
    }

    void DoublerProcessor::processStereo (float* left, float* right, int numSamples) noexcept
    {
        const auto usePitchers = !bypassPitchers.load (std::memory_order_relaxed);
        const auto useModulators = !bypassModulators.load (std::memory_order_relaxed);

        for (int i = 0; i < numSamples; ++i)
        {
            auto l = left[i];
            auto r = right[i];

            if (usePitchers)
            {
                l = pitcherLeft.process (l);
                r = pitcherRight.process (r);
            }

            if (useModulators)
            {
                l = modulatorLeft.process (l);
                r = modulatorRight.process (r);
            }

            staticDelayLeft.pushSample (l);
            staticDelayRight.pushSample (r);
            left[i] = staticDelayLeft.popSample();
            right[i] = staticDelayRight.popSample();
        }
    }

    //==============================================================================
    int DoublerProcessor::getStaticDelaySamples (int voice) const noexcept
    {
        return staticDelaySamples[voice == 0 ? 0 : 1].load (std::memory_order_relaxed);
    }

    float DoublerProcessor::allPassCoefficientFor (double sampleRate, double frequency) noexcept
    {
        if (!std::isfinite (frequency))
            frequency = defaultAllPassFrequency;

        frequency = juce::jlimit (1.0, juce::jmax (1.0, 0.49 * sampleRate), frequency);

        // The first-order all-pass design: n = tan (pi f / rate), k = (n - 1) / (n + 1).
        const auto n = std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
        return (float)((n - 1.0) / (n + 1.0));
    }

    void DoublerProcessor::publishDisplayValues()
    {
        // The tree belongs to the message thread: elsewhere the values wait for the timer.
        if (!juce::MessageManager::existsAndIsCurrentThread())
            return;

        const ScopedDisplayWrite displayWrite (this);
        const auto bits = pendingDisplay.exchange (0, std::memory_order_acquire);

        if ((bits & depthDisplay) != 0)
        {
            const auto cents = (double)pitchCents.load();
            moduleState.setProperty (ids::pitchLeft, cents, nullptr);
            moduleState.setProperty (ids::pitchRight, -cents, nullptr);
            moduleState.setProperty (ids::modDepth, (double)modulationDepth.load(), nullptr);
        }

        if ((bits & wetGainDisplay) != 0)
            moduleState.setProperty (ids::wetGain, (double)wetGainLinear.load(), nullptr);
    }

    //==============================================================================
    void DoublerProcessor::requestChange (std::uint32_t bits) noexcept
    {
        pendingChanges.fetch_or (bits, std::memory_order_release);
    }

    void DoublerProcessor::applyPendingChanges() noexcept
    {
        const auto bits = pendingChanges.exchange (0, std::memory_order_acquire);
        if (bits == 0)
            return;

        if ((bits & rampChange) != 0)
        {
            const auto ms = rampMs.load (std::memory_order_relaxed);
            pitcherLeft.setMaxDelay (ms);
            pitcherRight.setMaxDelay (ms);
        }

        if ((bits & pitchChange) != 0)
        {
            const auto cents = pitchCents.load (std::memory_order_relaxed);
            pitcherLeft.setPitchCents (cents);
            pitcherRight.setPitchCents (-cents);
        }

        if ((bits & modulationDepthChange) != 0)
        {
            const auto depth = (double)modulationDepth.load (std::memory_order_relaxed);
            modulatorLeft.setDepth (depth);
            modulatorRight.setDepth (depth);
        }

        if ((bits & lfoFrequencyChange) != 0)
        {
            const auto hertz = lfoFrequency.load (std::memory_order_relaxed);
            modulatorLeft.setLfoFrequency (hertz);
            modulatorRight.setLfoFrequency (hertz);
        }

        if ((bits & modulationLengthChange) != 0)
        {
            const auto ms = modulationLengthMs.load (std::memory_order_relaxed);
            modulatorLeft.setMaxDelay (ms);
            modulatorRight.setMaxDelay (ms);
        }

        if ((bits & staticDelayChange) != 0)
        {
            staticDelayLeft.setDelay ((float)staticDelaySamples[0].load (std::memory_order_relaxed));
            staticDelayRight.setDelay ((float)staticDelaySamples[1].load (std::memory_order_relaxed));
        }

        if ((bits & allPassChange) != 0)
        {
            // Written in place: the set stays first order, so the filters never reallocate.
            const auto k = allPassCoefficient.load (std::memory_order_relaxed);
            auto* coefficients = allPass.state->getRawCoefficients();
            coefficients[0] = k;
            coefficients[1] = 1.0f;
            coefficients[2] = k;
        }

        if ((bits & wetTrimChange) != 0)
            wetTrim.setGainLinear (wetTrimGain.load (std::memory_order_relaxed));
    }

    void DoublerProcessor::setModulationDepth (float depth) noexcept
    {
        // The modulators arm their LFO restart from a target below 0.001, even a repeated one.
        modulationDepth.store (clampedUnit (depth));
        requestChange (modulationDepthChange);
    }

    void DoublerProcessor::reapplyDepth()
    {
        setDepth (depthParameter != nullptr ? depthParameter->get() / 100.0f : lastDepth.load());
    }

    void DoublerProcessor::requestDisplay (std::uint32_t bits)
    {
        pendingDisplay.fetch_or (bits, std::memory_order_release);

        // The tree belongs to the message thread; a block running there leaves it to the timer too.
        if (processingDepth == 0 && juce::MessageManager::existsAndIsCurrentThread())
            publishDisplayValues();
    }

    void DoublerProcessor::timerCallback()
    {
        publishDisplayValues();
    }
} // namespace hv
