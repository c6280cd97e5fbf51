#pragma once

#include <juce_core/juce_core.h>

/** Node properties and the element and attribute names of the saved module graph. */
namespace hv::ids
{
    inline const juce::String x { "x" };
    inline const juce::String y { "y" };
    inline const juce::String factoryId { "factoryId" };

    inline const juce::String filterGraph { "FILTERGRAPH" };
    inline const juce::String filter { "FILTER" };
    inline const juce::String property { "PROPERTY" };
    inline const juce::String name { "name" };
    inline const juce::String type { "type" };
    inline const juce::String value { "value" };
    inline const juce::String typeInt { "int" };
    inline const juce::String typeFloat { "float" };
    inline const juce::String typeString { "string" };
    inline const juce::String typeBool { "bool" };
    inline const juce::String uid { "uid" };
    inline const juce::String state { "STATE" };
    inline const juce::String layout { "LAYOUT" };
    inline const juce::String inputs { "INPUTS" };
    inline const juce::String outputs { "OUTPUTS" };
    inline const juce::String bus { "BUS" };
    inline const juce::String index { "index" };
    inline const juce::String disabled { "disabled" };
    inline const juce::String connection { "CONNECTION" };
    inline const juce::String srcFilter { "srcFilter" };
    inline const juce::String srcChannel { "srcChannel" };
    inline const juce::String dstFilter { "dstFilter" };
    inline const juce::String dstChannel { "dstChannel" };
} // namespace hv::ids
