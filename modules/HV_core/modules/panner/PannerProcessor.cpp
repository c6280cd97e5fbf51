#include "PannerProcessor.h"

#include "PannerComponent.h"
#include "identifiers/Identifiers.h"

#include <cmath>
#include <utility>

namespace hv
{
    namespace
    {
        constexpr float minus3dB = 0.70794576f; // 10^(-3/20)
    }                                           // namespace

    PannerProcessor::PannerProcessor (juce::AudioParameterFloat* panParameterToFollow)
        : HalvaneProcessorModuleBase ("Panner", 0)
        , panParameter (panParameterToFollow)
    {
        if (panParameter != nullptr)
            panParameter->addListener (this);

        panner.setRule (juce::dsp::PannerRule::squareRoot3dB);
        reset();
    }

    PannerProcessor::~PannerProcessor()
    {
        if (panParameter != nullptr)
            panParameter->removeListener (this);
    }

    //==============================================================================
    void PannerProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
    {
        // The base's mixer isn't prepared: the bypass of this module returns the block as it is.
        appliedPan = requestedPan.load (std::memory_order_relaxed);
        panner.setPan (appliedPan);

        // Preparing ends any ramp, so the first block starts at the current pan.
        panner.prepare ({ sampleRate > 0.0 ? sampleRate : 44100.0, (juce::uint32)juce::jmax (0, samplesPerBlock), 2 });
        firstBlock = true;
    }

    void PannerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
    {
        if (bypassParameter->get() || buffer.getNumChannels() < 2)
            return;

        const auto pan = requestedPan.load (std::memory_order_relaxed);

        if (pan != appliedPan)
        {
            appliedPan = pan;
            panner.setPan (pan);
        }

        // Nothing has played since preparing: a pan set meanwhile applies without a ramp.
        if (std::exchange (firstBlock, false))
            panner.reset();

        const auto numSamples = buffer.getNumSamples();
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

        juce::dsp::AudioBlock<float> block (buffer);
        block.multiplyBy (minus3dB);
        panner.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    void PannerProcessor::reset()
    {
        // Takes the parameter afresh without announcing it: the host would take that as an edit.
        if (panParameter != nullptr)
            parameterValueChanged (panParameter->getParameterIndex(),
                                   static_cast<juce::AudioProcessorParameter&> (*panParameter).getValue());
    }

    juce::AudioProcessorEditor* PannerProcessor::createEditor()
    {
        return new PannerComponent (*this, panParameter);
    }

    void PannerProcessor::parameterValueChanged (int parameterIndex, float newValue)
    {
        if (panParameter == nullptr || parameterIndex != panParameter->getParameterIndex() || !std::isfinite (newValue))
            return;

        // Normalised 0 is hard left, 1 hard right.
        requestedPan.store (juce::jlimit (-1.0f, 1.0f, (newValue - 0.5f) * 2.0f), std::memory_order_relaxed);
    }

    //==============================================================================
    juce::String PannerProcessor::panValueToText (float value, int)
    {
        // A positive value pans left: the arrow points to the side the sound is on, as on the face.
        if (value > 0.0f)
            return "<" + juce::String (std::abs (value));
        if (value < 0.0f)
            return juce::String (std::abs (value)) + ">";
        return ">C<";
    }

    float PannerProcessor::panTextToValue (const juce::String& text)
    {
        // The framework's reading would take "<54" as 0: every left position typed back as centre.
        const auto t = text.trim();
        if (t.startsWithChar ('<') && !t.endsWithChar ('<'))
            return std::abs (t.substring (1).getFloatValue());
        if (t.endsWithChar ('>') && !t.startsWithChar ('>'))
            return -std::abs (t.dropLastCharacters (1).getFloatValue());
        return t.getFloatValue();
    }

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> PannerProcessor::getParameters()
    {
        // Reversed: position 0 is +100 and position 1 is -100, so the host's lane runs left to right.
        juce::NormalisableRange<float> range (
            -100.0f,
            100.0f,
            [] (float start, float end, float proportion) { return end + (start - end) * proportion; },
            [] (float start, float end, float value) { return (value - end) / (start - end); });
        range.interval = 1.0f;

        std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;
        list.push_back (std::make_unique<juce::AudioParameterFloat> (
            ids::pan,
            "Pan",
            range,
            0.0f,
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction (&PannerProcessor::panValueToText)
                .withValueFromStringFunction (&PannerProcessor::panTextToValue)));
        return list;
    }
} // namespace hv
