#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Maker-wide names: GuiState keys every product shares, the quality parameter and the settings
    keys of the user-wide settings file. */
namespace hv::ids
{
    inline const juce::Identifier isPresetBeingLoaded { "isPresetBeingLoaded" };
    inline const juce::Identifier numInputChannels { "numInputChannels" };
    inline const juce::Identifier numOutputChannels { "numOutputChannels" };
    inline const juce::Identifier monoInputMode { "monoInputMode" };
    inline const juce::ParameterID dspQuality { "DSP-Quality", 3 };

    // A plain string, unlike the other GuiState keys; it addresses the same property by text.
    inline const juce::String channelConfig { "channelConfig" };

    // Settings keys: each translation unit holds its own copy.
    const juce::String recOggFormat { "rec-ogg-format" };
    const juce::String recFolderDir { "rec-folder-dir" };
    const juce::String dontShowValuePopups { "dont-show-value-popups" };
    const juce::String lastStoreVersionChecked { "last_store_version_checked" };
    // Reserved: nothing reads or writes these yet.
    const juce::String dontShowTooltips { "dont-show-tooltips" };
    const juce::String tooltipsLanguage { "tooltips-language" };
} // namespace hv::ids
