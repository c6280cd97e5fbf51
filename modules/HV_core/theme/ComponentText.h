#pragma once

#include <juce_core/juce_core.h>

namespace hv
{
    /** The texts a control carries: its accessible name, a one-line description and a help sentence.
        A control takes them with setName, setDescription and setHelpText, in that order.
    */
    struct ComponentText
    {
        juce::String name;
        juce::String description;
        juce::String helpText;

        bool operator== (const ComponentText& other) const
        {
            return name == other.name && description == other.description && helpText == other.helpText;
        }

        bool operator!= (const ComponentText& other) const { return !operator== (other); }
    };
} // namespace hv
