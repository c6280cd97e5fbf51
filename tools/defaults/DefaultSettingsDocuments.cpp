#include "DefaultSettingsDocuments.h"

namespace tools
{
    namespace
    {
        using Attributes = std::vector<std::pair<const char*, const char*>>;

        juce::String moduleDocument (const char* tag, const Attributes& attributes)
        {
            juce::XmlElement root (tag);
            for (auto& [name, value] : attributes)
                root.setAttribute (name, value);
            return root.toString();
        }
    } // namespace

    std::vector<DefaultSettingsDocument> makeDefaultSettingsDocuments()
    {
        std::vector<DefaultSettingsDocument> documents;

        documents.push_back ({ "Vesper_Vovi_EQ.xml",
                               moduleDocument ("SimpleEQ",
                                               { { "lowCutFreq", "40.0" },
                                                 { "lowCutQ", "1.14" },
                                                 { "lowShelfFreq", "200.0" },
                                                 { "lowShelfGain", "0.0" },
                                                 { "lowShelfQ", "1.0" },
                                                 { "lowMidPeakFreq", "354.0" },
                                                 { "lowMidPeakGain", "-0.3999999999999986" },
                                                 { "lowMidPeakQ", "0.805" },
                                                 { "midMidPeakFreq", "1298.0" },
                                                 { "midMidPeakGain", "0.5" },
                                                 { "midMidPeakQ", "1.005" },
                                                 { "highMidPeakFreq", "4220.0" },
                                                 { "highMidPeakGain", "0.5" },
                                                 { "highMidPeakQ", "0.5950000000000001" },
                                                 { "highShelfFreq", "3104.0" },
                                                 { "highShelfGain", "0.9000000000000004" },
                                                 { "highShelfQ", "0.5700000000000001" },
                                                 { "highCutFreq", "22000.0" },
                                                 { "highCutQ", "1.0" },
                                                 { "lowCutOn", "1" },
                                                 { "lowShelfOn", "0" },
                                                 { "lowMidPeakOn", "1" },
                                                 { "midMidPeakOn", "1" },
                                                 { "highMidPeakOn", "1" },
                                                 { "highShelfOn", "1" },
                                                 { "highCutOn", "0" } }) });

        documents.push_back ({ "Vibrel_Defaults.xml",
                               moduleDocument ("Doubler",
                                               { { "modDepth", "0.0" },
                                                 { "pitchLeft", "9.0" },
                                                 { "pitchRight", "-9.0" },
                                                 { "pitchMax", "15.0" },
                                                 { "modDepthMax", "0.44" },
                                                 { "modDepthStart", "0.5600000000000001" },
                                                 { "modMaxDelayLength", "16.2" },
                                                 { "modLfoFreq", "0.17" },
                                                 { "delayRampTime", "38.0" },
                                                 { "mute1", "0" },
                                                 { "mute1_05", "0" },
                                                 { "mute2", "0" },
                                                 { "mute2_05", "0" },
                                                 { "delayLeft", "5.0" },
                                                 { "delayRight", "12.4" },
                                                 { "panLeft", "-1.0" },
                                                 { "panRight", "1.0" },
                                                 { "wetGain", "0.43" },
                                                 { "dryGain", "0.0" },
                                                 { "wetTrimDB", "-7.5" },
                                                 { "bypassPitchers", "0" },
                                                 { "bypassModulators", "0" },
                                                 { "allPassFreq", "220.0" },
                                                 { "bypassAllPass", "1" },
                                                 { "window", "3" },
                                                 { "polarity", "0" } }) });

        {
            // The delay keeps its developer values in a parameter tree, saved in that tree's form.
            juce::XmlElement root ("DravinDelayDevParams");
            const Attributes parameters {
                { "Delay-Cutoff", "3850.0" },         { "Delay-High-Pass", "110.0" },
                { "Delay-Ping-Pong-Offset", "-3.0" }, { "Delay-Ping-Pong-Right-Offset", "-1.799999713897705" },
                { "Delay-Static-Cutoff", "3600.0" },  { "Delay-Width", "0.7000000190734863" }
            };
            for (auto& [id, value] : parameters)
            {
                auto* child = root.createNewChildElement ("PARAM");
                child->setAttribute ("id", id);
                child->setAttribute ("value", value);
            }
            documents.push_back ({ "Delay_Defaults.xml", root.toString() });
        }

        documents.push_back (
            { "Amp_Defaults.xml",
              moduleDocument ("Amp",
                              { { "ampClipperIn", "0.0" }, { "ampClipperOut", "4.0" }, { "ampDspOut", "0.3" } }) });

        documents.push_back ({ "Cab_Defaults.xml", moduleDocument ("Cab", { { "convolutionOut", "5.0" } }) });

        documents.push_back (
            { "Zelta_Defaults.xml",
              moduleDocument ("Zelta1",
                              { { "zeltaDrive", "20.7" }, { "zeltaAmount", "0.4" }, { "zeltaOutBoost", "3.0" } }) });

        return documents;
    }
} // namespace tools
