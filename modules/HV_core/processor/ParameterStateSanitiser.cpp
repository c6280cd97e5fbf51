#include "ParameterStateSanitiser.h"

#include <cmath>

namespace hv
{
    namespace
    {
        const juce::Identifier idProperty { "id" };
        const juce::Identifier valueProperty { "value" };
    } // namespace

    juce::ValueTree sanitiseParameterState (const juce::XmlElement& savedTree,
                                            juce::AudioProcessorValueTreeState& parameters)
    {
        juce::ValueTree sanitised (parameters.state.getType());

        for (auto* param : savedTree.getChildWithTagNameIterator ("PARAM"))
        {
            auto* parameter = parameters.getParameter (param->getStringAttribute ("id"));
            const auto text = param->getStringAttribute ("value").trim();
            const auto value = text.getFloatValue();
            if (parameter == nullptr || text.isEmpty() || !std::isfinite (value))
                continue;

            const auto& range = parameter->getNormalisableRange();
            const auto low = juce::jmin (range.start, range.end);
            const auto high = juce::jmax (range.start, range.end);

            juce::ValueTree entry ("PARAM");
            entry.setProperty (idProperty, parameter->getParameterID(), nullptr);
            entry.setProperty (valueProperty, range.snapToLegalValue (juce::jlimit (low, high, value)), nullptr);
            sanitised.appendChild (entry, nullptr);
        }

        return sanitised;
    }

    void addMissingParameters (juce::ValueTree& sanitised,
                               juce::AudioProcessorValueTreeState& parameters,
                               const juce::ValueTree& defaults)
    {
        for (auto* each : parameters.processor.getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
            if (parameter == nullptr || parameters.getParameter (parameter->getParameterID()) != parameter)
                continue;

            const auto id = parameter->getParameterID();
            if (sanitised.getChildWithProperty (idProperty, id).isValid())
                continue;

            const auto fallback = defaults.getChildWithProperty (idProperty, id);
            const auto value = fallback.hasProperty (valueProperty)
                                   ? (float)fallback[valueProperty]
                                   : parameter->convertFrom0to1 (parameter->getDefaultValue());

            juce::ValueTree entry ("PARAM");
            entry.setProperty (idProperty, id, nullptr);
            entry.setProperty (valueProperty, value, nullptr);
            sanitised.appendChild (entry, nullptr);
        }
    }

    void applyParameterState (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& sanitised)
    {
        parameters.replaceState (sanitised);

        for (const auto& entry : sanitised)
            if (auto* parameter = parameters.getParameter (entry[idProperty].toString()))
            {
                const auto target = parameter->convertTo0to1 ((float)entry[valueProperty]);
                if (parameter->getValue() != target)
                    parameter->setValueNotifyingHost (target);
            }
    }
} // namespace hv
