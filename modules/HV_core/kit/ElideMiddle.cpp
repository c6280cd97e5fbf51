#include "ElideMiddle.h"

namespace hv
{
    void elideMiddle (juce::String& text, const juce::Font& font, float maxWidth)
    {
        if (font.getStringWidthFloat (text) <= maxWidth)
            return;

        const auto length = text.length();
        const auto middle = length / 2;

        for (int i = 1;; ++i)
        {
            // Both sides stop at the text's ends, so the last candidate is "..." on its own.
            const auto leftCount = juce::jmax (0, middle - i);
            const auto rightStart = juce::jmin (length, middle + i);
            auto candidate = text.substring (0, leftCount) + "..." + text.substring (rightStart);

            if (font.getStringWidthFloat (candidate) <= maxWidth || (leftCount == 0 && rightStart == length))
            {
                text = std::move (candidate);
                return;
            }
        }
    }
} // namespace hv
