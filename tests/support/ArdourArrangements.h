#pragma once

#include "processor/HalvaneProcessorBase.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivsthostapplication.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cstring>

namespace testing_support
{
    /** A VST3 host context that only tells its name; plug-ins read the host's name from it. */
    class NamedVst3Host : public Steinberg::Vst::IHostApplication
    {
    public:
        explicit NamedVst3Host (const char* nameToUse)
            : name (nameToUse)
        {
        }

        virtual ~NamedVst3Host() = default;

        Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 out) override
        {
            std::memset (out, 0, sizeof (Steinberg::Vst::String128));
            // The UTF-16 copy lives in the string: keep the string for as long as it is read.
            const juce::String text (name);
            const auto utf16 = text.toUTF16();
            for (int i = 0; i < 127 && utf16[i] != 0; ++i)
                out[i] = (Steinberg::Vst::TChar)utf16[i];
            return Steinberg::kResultOk;
        }

        Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override
        {
            *obj = nullptr;
            return Steinberg::kNotImplemented;
        }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
        {
            if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown_iid)
                || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::Vst::IHostApplication_iid))
            {
                *obj = this;
                return Steinberg::kResultOk;
            }
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }

        // Lives on the test's stack, longer than the processor.
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        const char* name;
    };

    /** What JUCE's VST3 wrapper does with a host's arrangement request: check it, and when refused
        probe for the nearest layout bus by bus and apply that. Returns whether it was accepted. */
    inline bool askForArrangement (juce::AudioProcessor& processor, int inputs, int outputs)
    {
        auto request = processor.getBusesLayout();
        request.getChannelSet (true, 0) = juce::AudioChannelSet::canonicalChannelSet (inputs);
        request.getChannelSet (false, 0) = juce::AudioChannelSet::canonicalChannelSet (outputs);

        if (processor.checkBusesLayoutSupported (request))
            return processor.setBusesLayoutWithoutEnabling (request);

        auto nearest = processor.getBusesLayout();
        for (const auto isInput : { true, false })
            processor.getBus (isInput, 0)->isLayoutSupported (request.getChannelSet (isInput, 0), &nearest);
        processor.setBusesLayoutWithoutEnabling (nearest);
        return false;
    }

    /** Ardour's sequence whenever the pins it connects change: deactivate, ask for an arrangement of
        the connected pins, activate again. */
    inline bool reconnectAsArdour (juce::AudioProcessor& processor, int inputs, int outputs, double rate, int block)
    {
        processor.releaseResources();
        const auto accepted = askForArrangement (processor, inputs, outputs);
        processor.prepareToPlay (rate, block);
        return accepted;
    }
} // namespace testing_support
