#pragma once

#include "StateAndPresetManager.h"

namespace hv
{
    /** The parts of a product's impulse-response slot table that presets read and write: per slot
        the file's name, its folder and the rate of the slot's audio, and a callback for a slot that
        was read. A product derives from it or embeds it. */
    struct ImpulseResponseSlotTable
    {
        std::function<void (int)> onSlotLoaded = [] (int) {};
        juce::StringArray irNames;
        juce::StringArray irDirectories;
        juce::Array<double> irSampleRates;
    };

    /** A preset manager whose presets also carry impulse responses the user loaded from files: per
        numbered slot the "STATE" element holds "irNameID" + N, "irDirectoryID" + N,
        "irSampleRateID" + N and "irBufferID" + N (the audio as a mono 16-bit WAV file in the
        framework's memory-block text form). A product calls the two slot operations from its state
        hooks. */
    class StateAndPresetManagerWithExternalIR : public StateAndPresetManager
    {
    public:
        using StateAndPresetManager::StateAndPresetManager;

        /** Longest slot audio read back, in samples at the slot's rate. */
        static constexpr int maxImpulseResponseSamples = 1 << 21;

        /** Sets the four attributes of the slot on the element. */
        void writeImpulseResponseSlot (std::unique_ptr<juce::XmlElement>& state,
                                       const ImpulseResponseSlotTable& table,
                                       int slot,
                                       const juce::AudioBuffer<float>& audio);

        /** Fills the audio and the slot's entries of the table from the element and calls
            onSlotLoaded. Audio stored at another rate is resampled to the stored rate; a missing or
            non-positive rate keeps the file's own. Bytes that are no WAV file leave the whole slot as
            it was. */
        void readImpulseResponseSlot (std::unique_ptr<juce::XmlElement>& state,
                                      ImpulseResponseSlotTable& table,
                                      int slot,
                                      juce::AudioBuffer<float>& audio);

        static juce::String nameAttribute (int slot) { return "irNameID" + juce::String (slot); }
        static juce::String directoryAttribute (int slot) { return "irDirectoryID" + juce::String (slot); }
        static juce::String sampleRateAttribute (int slot) { return "irSampleRateID" + juce::String (slot); }
        static juce::String bufferAttribute (int slot) { return "irBufferID" + juce::String (slot); }
    };
} // namespace hv
