#include "RecordingFolderButton.h"

namespace hv
{
    RecordingFolderButton::RecordingFolderButton()
        : SVGToggleButton ("RecordingFolderButton", "folder_svg", "folder_hover_svg")
    {
    }

    void RecordingFolderButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        if (auto* drawing = (flashOn || highlighted || down) ? hoverImage.get() : normalImage.get())
            drawing->drawWithin (g, floatBounds, juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    void RecordingFolderButton::timerCallback()
    {
        if (flashCount < flashLimit)
        {
            ++flashCount;
            flashOn = !flashOn;
        }
        else
        {
            flashOn = false;
            stopTimer();
            flashCount = 0;
        }
        repaint();
    }

    void RecordingFolderButton::startFlashing()
    {
        flashOn = true;
        flashCount = 0;
        repaint();
        startTimerHz (4);
    }
} // namespace hv
