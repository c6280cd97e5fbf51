#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace testing_support
{
    /** The lines of text a component paints (children included), read back from the glyphs it draws:
        each glyph is mapped to its character through the font it was drawn with, and glyphs on one
        baseline form one line, top to bottom. Spaces are not drawn, so they are not in the lines. */
    juce::StringArray drawnTextLines (juce::Component& component);

    /** One of those lines and where it lies in the component: the baseline and the origins of its
        first and last glyphs. */
    struct DrawnLine
    {
        juce::String text;
        float baseline, firstX, lastX;
    };

    /** The lines as drawnTextLines reads them, each with its place. */
    std::vector<DrawnLine> drawnLines (juce::Component& component);

    /** The text with its white space taken out, as drawnTextLines reports it. */
    juce::String withoutSpaces (const juce::String& text);
} // namespace testing_support
