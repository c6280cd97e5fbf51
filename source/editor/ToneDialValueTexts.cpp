#include "ToneDialValueTexts.h"

#include <cmath>

namespace ToneDialValueTexts
{
    juce::String panText (float value, int)
    {
        if (value > 0.0f)
            return "<" + juce::String (std::abs (value));
        if (value < 0.0f)
            return juce::String (std::abs (value)) + ">";
        return "C";
    }

    juce::String delayNoteText (float value, int)
    {
        // Same order as the choices of the "Delay-Note" parameter.
        static const char* const names[] = { "1/16", "1/16D", "1/8T", "1/8",  "1/8D", "1/4T", "1/4",
                                             "1/4D", "1/2T",  "1/2",  "1/2D", "1/1T", "1/1" };
        constexpr auto count = (int)(sizeof (names) / sizeof (names[0]));

        if (!std::isfinite (value) || value <= -1.0f || value >= (float)count)
            return "-";
        const auto index = (int)value; // truncates toward zero: -0.5 still reads as the first choice
        return names[index];
    }
} // namespace ToneDialValueTexts
