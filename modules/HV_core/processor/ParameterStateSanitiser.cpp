#include "ParameterStateSanitiser.h"

#include <cmath>

namespace hv
{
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
            entry.setProperty ("id", parameter->getParameterID(), nullptr);
            entry.setProperty ("value", range.snapToLegalValue (juce::jlimit (low, high, value)), nullptr);
            sanitised.appendChild (entry, nullptr);
        }

        return sanitised;
    }
} // namespace hv
