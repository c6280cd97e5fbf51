#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tools
{
    struct DefaultSettingsDocument
    {
        juce::String fileName;
        juce::String text;
    };

    /** The modules' default-settings documents: the product's voicing, written by JUCE's own XML
        writer in the module state format. */
    std::vector<DefaultSettingsDocument> makeDefaultSettingsDocuments();
} // namespace tools
