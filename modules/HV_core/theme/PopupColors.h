#pragma once

#include "SharedInstance.h"

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** The colours of popup windows, popup buttons and the popup text field.

        Entries 10 to 24 are three runs of five for the popup button styles (dark, light, red), each
        in the order highlight, face, disabled face, text, disabled text.
        Read-only once built; share the process-wide copy through getInstance().
    */
    class PopupColors
    {
    public:
        static std::shared_ptr<PopupColors> getInstance() { return SharedInstance<PopupColors>::getInstance(); }

        juce::Colour popupBackground { 0xFF27282B };
        juce::Colour greyCD { 0xFFCDCDCD };
        juce::Colour grey96 { 0xFF969696 };
        juce::Colour editorText { 0xFFFAFAFA };
        juce::Colour editorBackground { 0xFF373737 };
        juce::Colour editorHighlight { 0xFF464646 };
        juce::Colour grey50 { 0xFF505050 };
        juce::Colour quitButtonDown { 0xFFEF5350 };
        juce::Colour quitButtonHighlight { 0xFFF44336 };
        juce::Colour quitButton { 0xFFE53935 };
        juce::Colour darkButtonHighlight { 0xFF505050 };
        juce::Colour darkButton { 0xFF595959 };
        juce::Colour darkButtonDisabled { 0xFF2D2D2D };
        juce::Colour darkButtonText { 0xFFE6E6E6 };
        juce::Colour darkButtonTextDisabled { 0xFF9A9A9A };
        juce::Colour lightButtonHighlight { 0xFFEAEAEA };
        juce::Colour lightButton { 0xFFD9D9D9 };
        juce::Colour lightButtonDisabled { 0xFF9A9A9A };
        juce::Colour lightButtonText { 0xFF565656 };
        juce::Colour lightButtonTextDisabled { 0xFF282828 };
        juce::Colour redButtonHighlight { 0xFF871D1D };
        juce::Colour redButton { 0xFFB01D1E };
        juce::Colour redButtonDisabled { 0xFF461414 };
        juce::Colour redButtonText { 0xFFE6E6E6 };
        juce::Colour redButtonTextDisabled { 0xFF9A9A9A };
        juce::Colour green3FAF6C { 0xFF3FAF6C };
        juce::Colour redF44336 { 0xFFF44336 };
    };
} // namespace hv
