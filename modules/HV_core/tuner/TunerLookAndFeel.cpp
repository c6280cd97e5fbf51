/*
 * Paints the black plate behind text fields, its corner radius 6 % of the height, leaving one
 * named editor bare.
 */
#include "TunerLookAndFeel.h"

namespace hv
{
    void TunerLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
    {
        if (editor.getName() == "pitchValueEditor")
            return;

        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (0.0f, 0.0f, (float)width, (float)height, 0.06f * (float)height);
    }
} // namespace hv
