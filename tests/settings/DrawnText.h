#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
    /** The lines of text a component paints (children included), read back from the glyphs it draws:
        each glyph is mapped to its character through the font it was drawn with, and glyphs on one
        baseline form one line, top to bottom. Spaces are not drawn, so they are not in the lines. */
    juce::StringArray drawnTextLines (juce::Component& component);

    /** The text with its white space taken out, as drawnTextLines reports it. */
    juce::String withoutSpaces (const juce::String& text);
} // namespace testing_support
