#include "SvgButtonWithBlinking.h"

namespace hv
{
    SvgButtonWithBlinking::SvgButtonWithBlinking (const juce::String& buttonName, const std::string& drawingName)
        : SvgButton (buttonName, drawingName)
    {
    }

    void SvgButtonWithBlinking::timerCallback()
    {
        const auto count = blinkCounter--;

        // A counter the owner left at 0 or below stops too, rather than blinking for ever.
        if (count <= 1)
        {
            stopTimer();
            setImagesWithNormal (offOrPlain());
            return;
        }

        setImagesWithNormal (count % 2 != 0 ? offOrPlain() : drawables[on].get());
    }
} // namespace hv
