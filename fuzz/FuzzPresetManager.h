#pragma once

#include "FuzzSupport.h"

#include "presets/StateAndPresetManagerWithExternalIR.h"
#include "processor/ToneDialProcessor.h"

namespace fuzzing
{
    /** The preset engine over the product's parameters, with two impulse-response slots carried in
        every preset and state, the way a product with its own responses uses it. */
    class PresetEngine : public hv::StateAndPresetManagerWithExternalIR
    {
    public:
        explicit PresetEngine (ToneDialProcessor& p)
            : StateAndPresetManagerWithExternalIR (p.parameters, p.undoManager, p.guiState)
        {
        }

        bool loadBuiltInPreset (const juce::String&) override { return false; }

        void addExtraState (std::unique_ptr<juce::XmlElement>& state, bool fullState) override
        {
            StateAndPresetManagerWithExternalIR::addExtraState (state, fullState);
            for (int slot = 0; slot < slots; ++slot)
                writeImpulseResponseSlot (state, table, slot, audio[slot]);
        }

        void readExtraState (std::unique_ptr<juce::XmlElement>& state, bool fullState) override
        {
            StateAndPresetManagerWithExternalIR::readExtraState (state, fullState);
            for (int slot = 0; slot < slots; ++slot)
                readImpulseResponseSlot (state, table, slot, audio[slot]);
        }

        /** Fills slot 0 with a short response, as a user's file would, so that saved presets carry one. */
        void loadResponse()
        {
            const auto wav = makeWav (1, 400, 48000.0, 24);
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatReader> reader (
                format.createReaderFor (new juce::MemoryInputStream (wav, true), true));
            audio[0].setSize (1, (int)reader->lengthInSamples);
            reader->read (&audio[0], 0, (int)reader->lengthInSamples, 0, true, false);
            table.irNames.set (0, "Room.wav");
            table.irDirectories.set (0, scratchFile ("ir").getFullPathName());
            table.irSampleRates.set (0, 48000.0);
        }

        static constexpr int slots = 2;
        hv::ImpulseResponseSlotTable table;
        juce::AudioBuffer<float> audio[slots];
    };

    /** The engine over processor(), made on first use and kept. */
    inline PresetEngine& presetEngine()
    {
        static auto* engine = new PresetEngine (processor());
        return *engine;
    }
} // namespace fuzzing
