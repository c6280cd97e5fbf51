/*
 * Decodes the picture once at construction, so painting only scales it; a missing or empty
 * resource leaves a null image and a blank button.
 */
#include "QuitButton.h"

#include "resources/CheckedResource.h"

namespace hv
{
    QuitButton::QuitButton()
    {
        int size = 0;
        if (const auto* data = getCheckedBinaryResource ("Delete_button_51x51_png", size); data != nullptr && size > 0)
            image = juce::ImageFileFormat::loadFrom (data, (size_t)size);
    }

    void QuitButton::paintButton (juce::Graphics& g, bool, bool)
    {
        // A height of 50 takes 5 off each side.
        const auto margin = 0.1f * floatLocalBounds.getHeight();
        g.drawImage (image, floatLocalBounds.reduced (margin), juce::RectanglePlacement::stretchToFit);
    }
} // namespace hv
