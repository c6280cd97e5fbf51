#pragma once

#include "theme/PopupColors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace hv
{
    /** Draws popup text fields as a black rounded field without outline. Whoever assigns it to a field
        clears the assignment before destroying it. */
    class HVPopupTextEditorLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        HVPopupTextEditorLookAndFeel();

        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    private:
        std::shared_ptr<PopupColors> colors = PopupColors::getInstance();
    };
} // namespace hv
