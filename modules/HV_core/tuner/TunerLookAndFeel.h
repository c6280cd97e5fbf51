#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace hv
{
    /** The tuner window's look: text fields sit on a black rounded plate, except the reference
        entry ("pitchValueEditor"), which is drawn straight onto the panel. */
    class TunerLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    };
} // namespace hv
