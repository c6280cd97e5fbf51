#pragma once

#include "BareProcessor.h"
#include "modules/delay/DravinDelayProcessor.h"

namespace testing_support
{
    /** The product's delay parameters in a processor of their own, as the delay module finds them. */
    struct DelayHostParameters : BareProcessor
    {
        DelayHostParameters()
            : tree (*this, nullptr, "PARAMETERS", makeLayout())
        {
        }

        static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
        {
            auto list = hv::DravinDelayProcessor::getParameters();
            return { std::make_move_iterator (list.begin()), std::make_move_iterator (list.end()) };
        }

        void set (const juce::String& id, float plain)
        {
            auto* p = tree.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
        }

        juce::AudioProcessorValueTreeState tree;
    };
} // namespace testing_support
