/*
 * Maps the tuner's picture names and indices to embedded resources and fetches them through the
 * shared image cache. Each loader checks its argument, looks up the resource in a constant table
 * and builds the cache key from the public name or index, not from the resource name. Frame sizes
 * come from the table alone, so asking for one loads no picture.
 */
#include "TunerAssets.h"

#include "kit/TonedialAssets.h"

namespace hv
{
    namespace
    {
        // Ends every cache key built here, which sets short names such as "up_down" apart from
        // other entries in the same cache.
        const char* const tunerSuffix = "@hv_core_tuner_assets";

        struct NamedImage
        {
            const char* key;
            const char* resource;
        };

        const NamedImage tunerImages[] = {
            { "TunerBackground", "tuner_bg_jpg" },
            { "TunerArrow", "Arrow_red_56x64_png" },
            { "TunerDelete", "Delete_button_51x51_png" },
            { "TunerDropdown", "Dropdown_arrow_24x18_png" },
            { "TunerUpDownArrow", "Updown_arrow_24x18_png" },
            { "TunerMuteButton", "Mute_button_198x77px_png" },
            { "up_normal", "finetune_up_normal_png" },
            { "up_hover", "finetune_up_hover_png" },
            { "up_down", "finetune_up_down_png" },
            { "down_normal", "finetune_down_normal_png" },
            { "down_hover", "finetune_down_hover_png" },
            { "down_down", "finetune_down_down_png" },
            { "tuner_button_off", "tuner_button_off_png" },
            { "tuner_button_on", "tuner_button_on_png" },
        };

        // The order is a contract with the pitch display, which starts its note index at E: index
        // 5 has to be A.
        const char* const noteResources[numTunerNotes] = {
            "E_png",      "F_png", "Fsharp_png", "G_png",      "Gsharp_png", "A_png",
            "Asharp_png", "B_png", "C_png",      "Csharp_png", "D_png",      "Dsharp_png",
        };

        struct LedStrip
        {
            const char* resource;
            // Size of one frame, not of the whole strip; the frames lie below one another, so
            // frame n starts n x frameHeight down.
            int frameWidth, frameHeight;
        };

        // Index i holds the strip numbered i - 10, so index 10 is the centre. Sizes are kept per
        // LED because the two sides do not match exactly: index 8 is 105 wide, index 12 is 104.
        const LedStrip ledStrips[numTunerLeds] = {
            { "Led_n10_100x77px_png", 100, 77 }, { "Led_n9_107x72px_png", 107, 72 }, { "Led_n8_110x71px_png", 110, 71 },
            { "Led_n7_110x68px_png", 110, 68 },  { "Led_n6_108x66px_png", 108, 66 }, { "Led_n5_108x65px_png", 108, 65 },
            { "Led_n4_108x63px_png", 108, 63 },  { "Led_n3_104x61px_png", 104, 61 }, { "Led_n2_105x59px_png", 105, 59 },
            { "Led_n1_105x58px_png", 105, 58 },  { "Led_0_104x56px_png", 104, 56 },  { "Led_1_105x58px_png", 105, 58 },
            { "Led_2_104x59px_png", 104, 59 },   { "Led_3_105x61px_png", 105, 61 },  { "Led_4_105x63px_png", 105, 63 },
            { "Led_5_108x65px_png", 108, 65 },   { "Led_6_108x66px_png", 108, 66 },  { "Led_7_105x68px_png", 105, 68 },
            { "Led_8_109x71px_png", 109, 71 },   { "Led_9_109x72px_png", 109, 72 },  { "Led_10_100x77px_png", 100, 77 },
        };
    } // namespace

    juce::Image getTunerImage (const juce::String& name)
    {
        // Exact, case-sensitive match; a name missing from the table falls through to the null
        // image.
        for (const auto& entry : tunerImages)
            if (name == entry.key)
                return getCachedResourceImage (entry.resource, name + tunerSuffix);
        return {};
    }

    juce::Image loadNoteImages (int index)
    {
        if (index < 0 || index >= numTunerNotes)
            return {};
        return getCachedResourceImage (noteResources[index], "Tuner_Note_" + juce::String (index) + tunerSuffix);
    }

    juce::Image loadLedImage (int index)
    {
        if (index < 0 || index >= numTunerLeds)
            return {};
        // Index 20 loads "Led_10_100x77px_png" under the key
        // "Tuner_Diode_20@hv_core_tuner_assets".
        return getCachedResourceImage (ledStrips[index].resource, "Tuner_Diode_" + juce::String (index) + tunerSuffix);
    }

    juce::Rectangle<int> getLedFrameSize (int index)
    {
        if (index < 0 || index >= numTunerLeds)
            return {};
        return { ledStrips[index].frameWidth, ledStrips[index].frameHeight };
    }
} // namespace hv
