#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <unordered_map>

/** Module type number to a function that builds a new module processor owned by the caller. */
using ModuleConstructor = std::function<std::unique_ptr<juce::AudioProcessor>()>;
using ModuleConstructorMap = std::unordered_map<int, ModuleConstructor>;

/** A map keyed by position (0, 1, 2, ...) from a plain list of constructors. */
inline ModuleConstructorMap makeModuleConstructorMap (std::vector<ModuleConstructor> constructors)
{
    ModuleConstructorMap map;
    for (size_t i = 0; i < constructors.size(); ++i)
        map.emplace (static_cast<int> (i), std::move (constructors[i]));
    return map;
}
