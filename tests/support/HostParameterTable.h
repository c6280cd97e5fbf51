#pragma once

#include <utility>
#include <vector>

namespace testing_support
{
    /** One parameter as a host sees the product. Plain types only: the VST3 host tests, which know
        the product only through its bundle, and the in-process tests read the same table. */
    struct HostParameterRow
    {
        const char* id;  // the processor's parameter ID; empty for the client layer's bypass
        int versionHint; // of the ParameterID; VST3 doesn't carry it, so only in-process tests see it
        const char* name;
        const char* label;
        float defaultValue; // normalised
        bool automatable;
        std::vector<std::pair<float, const char*>> texts; // normalised value -> text
    };

    /** The host-visible list, in host order: the processor's eighteen, then the client layer's own
        bypass. */
    inline const std::vector<HostParameterRow> hostParameterTable {
        { "Input-Volume",
          1,
          "Input Volume",
          "",
          24.0f / 36.0f,
          true,
          { { 0.0f, "-24.0" }, { 1.0f, "12.0" }, { 24.0f / 36.0f, "0.0" } } },
        { "Output-Volume", 1, "Output Volume", "", 12.0f / 18.0f, true, { { 0.0f, "-12.0" }, { 1.0f, "6.0" } } },
        { "Gate-Enable", 1, "Gate Enable", "", 1.0f, true, { { 0.0f, "Off" }, { 1.0f, "On" } } },
        { "Gate-Threshold",
          1,
          "Gate Threshold",
          "",
          0.5f,
          true,
          { { 0.0f, "-127.0" }, { 0.5f, "-60.0" }, { 1.0f, "20.0" } } },
        { "Bypass", 2, "Power", "Power", 1.0f, true, { { 0.0f, "Off" }, { 1.0f, "On" } } },
        { "DSP-Quality", 3, "DSP Quality", "", 1.0f, false, { { 0.0f, "Normal" }, { 1.0f, "High" } } },
        { "Amp-Gain", 1, "Amp Gain", "", 0.67f, true, { { 0.0f, "0.00" }, { 1.0f, "10.00" }, { 0.67f, "6.70" } } },
        { "doubler_power", 3, "Vibrel On", "", 1.0f, true, { { 0.0f, "Off" }, { 1.0f, "On" } } },
        { "depth", 2, "Vibrel Depth", "", 0.5f, true, { { 0.0f, "0" }, { 1.0f, "100" }, { 0.5f, "50" } } },
        { "amount", 1, "Vibrel Amount", "", 0.5f, true, { { 0.0f, "0" }, { 1.0f, "100" } } },
        { "Delay-On", 1, "Delay On", "", 1.0f, true, { { 0.0f, "Off" }, { 1.0f, "On" } } },
        { "Delay-Time",
          1,
          "Delay Time",
          "ms",
          300.0f / 880.0f,
          true,
          { { 0.0f, "30" }, { 1.0f, "910" }, { 300.0f / 880.0f, "330" } } },
        { "Delay-Feedback", 1, "Delay Feedback", "%", 0.35f, true, { { 0.0f, "0" }, { 1.0f, "100" } } },
        { "Delay-Level", 1, "Delay Level", "", 0.35f, true, { { 0.35f, "35" } } },
        { "Delay-Note",
          1,
          "Delay Note",
          "",
          4.0f / 12.0f,
          true,
          { { 0.0f, "1/16" }, { 4.0f / 12.0f, "1/8D" }, { 1.0f, "1/1" } } },
        { "Delay-Sync", 1, "Delay Sync", "", 0.0f, true, { { 0.0f, "Off" }, { 1.0f, "On" } } },
        { "Delay-Ping-Pong", 1, "Delay Ping-Pong", "", 1.0f, true, { { 0.0f, "Off" }, { 1.0f, "On" } } },
        { "pan", 1, "Pan", "", 0.5f, true, { { 0.0f, "<100" }, { 0.5f, ">C<" }, { 1.0f, "100>" } } },
        { "", 0, "Bypass", "", 0.0f, true, {} },
    };
} // namespace testing_support
