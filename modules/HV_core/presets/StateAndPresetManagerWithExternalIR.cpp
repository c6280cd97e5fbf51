/*
 * Carries one impulse response per slot between memory and a preset's XML element. Writing encodes
 * the audio as a WAV in a memory block and stores its text beside the slot's name, folder and
 * rate. Reading reverses this, fills the caller's audio buffer first, then the table's three
 * arrays, and finally calls onSlotLoaded. Both operations do nothing when the element is null.
 */
#include "StateAndPresetManagerWithExternalIR.h"

#include "ProcessorGraph.h"
#include "processor/ImpulseResponseFile.h"
#include "processor/OutsideAudio.h"

namespace hv
{
    namespace
    {
        /** Sets entry slot of the array, growing it to slot + 1 entries first; a negative slot changes
            nothing. */
        template <typename ArrayType, typename Value>
        void storeAt (ArrayType& array, int slot, const Value& value)
        {
            if (slot < 0)
                return;

            // Setting an index past the end of these containers would append the value, so it
            // would land in the wrong slot. With one entry and slot 3, three empty entries are
            // added first, and then index 3 exists.
            while (array.size() <= slot)
                array.add ({});

            array.set (slot, value);
        }
    } // namespace

    void StateAndPresetManagerWithExternalIR::writeImpulseResponseSlot (std::unique_ptr<juce::XmlElement>& state,
                                                                        const ImpulseResponseSlotTable& table,
                                                                        int slot,
                                                                        const juce::AudioBuffer<float>& audio)
    {
        if (state == nullptr)
            return;

        // An index the table does not hold yet yields 0.0 here, and empty strings for the name and
        // folder below.
        const auto sampleRate = table.irSampleRates[slot];
        state->setAttribute (nameAttribute (slot), table.irNames[slot]);
        state->setAttribute (directoryAttribute (slot), table.irDirectories[slot]);
        state->setAttribute (sampleRateAttribute (slot), sampleRate);

        juce::MemoryBlock wav;

        if (audio.getNumSamples() > 0 && audio.getNumChannels() > 0)
        {
            // A writer that was created owns the stream and deletes it; when none is created, the
            // stream stays with the caller, hence the delete below. The writer must be destroyed
            // at the end of this block, because that finishes the WAV header and the memory block
            // before the block is turned into text.
            auto* stream = new juce::MemoryOutputStream (wav, false);
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wavFormat.createWriterFor (stream, sampleRate, 1, 16, {}, 0));

            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
            else
                delete stream;
        }

        state->setAttribute (bufferAttribute (slot), wav.toBase64Encoding());
    }

    void StateAndPresetManagerWithExternalIR::readImpulseResponseSlot (std::unique_ptr<juce::XmlElement>& state,
                                                                       ImpulseResponseSlotTable& table,
                                                                       int slot,
                                                                       juce::AudioBuffer<float>& audio)
    {
        if (state == nullptr)
            return;

        const auto storedRate = state->getDoubleAttribute (sampleRateAttribute (slot), 0.0);
        // The table receives this rate at the end. It differs from the stored one when the file's
        // own rate had to be used.
        auto slotRate = storedRate;

        juce::MemoryBlock wav;
        const auto text = state->getStringAttribute (bufferAttribute (slot));

        if (!Quillfern::ProcessorGraph::decodeStateText (text, wav))
        {
            if (state->hasAttribute (bufferAttribute (slot)))
                juce::Logger::writeToLog ("Impulse response " + juce::String (slot)
                                          + " of the preset is unreadable: its audio is cleared");
            audio.clear();
        }
        else if (!wav.isEmpty())
        {
            // A slot without a usable rate keeps the file's own.
            auto wantedRate = storedRate;
            // Written as a negated comparison so that a NaN rate counts as unusable too, just like
            // 0 or a negative one.
            if (!(wantedRate > 0.0))
                if (const auto reader = hv::OutsideAudio::open (std::make_unique<juce::MemoryInputStream> (wav, false),
                                                                wavFormat,
                                                                "the impulse response")
                                            .reader)
                    wantedRate = reader->sampleRate;

            // Decoding goes into a separate buffer, which replaces the slot's audio after a
            // successful read.
            juce::AudioBuffer<float> read;

            if (!(wantedRate > 0.0)
                || !readIrFromWav (
                    wav.getData(), wav.getSize(), read, wavFormat, maxImpulseResponseSamples, wantedRate))
            {
                // The slot takes the preset's name and folder all the same: keeping the previous
                // response under them would play a sound the preset does not name.
                juce::Logger::writeToLog ("Impulse response " + juce::String (slot)
                                          + " of the preset is no usable WAV file: the slot is left empty");
                audio.setSize (0, 0);
            }
            else
            {
                audio = std::move (read);
                slotRate = wantedRate;
            }
        }

        storeAt (table.irNames, slot, state->getStringAttribute (nameAttribute (slot)));
        storeAt (table.irDirectories, slot, state->getStringAttribute (directoryAttribute (slot)));
        storeAt (table.irSampleRates, slot, slotRate);

        // The callback comes last, so it finds the new audio and table entries in place. Calling
        // an empty std::function would throw, hence the test.
        if (table.onSlotLoaded)
            table.onSlotLoaded (slot);
    }
} // namespace hv
