#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace app_test
{
    /** A mapped top-level window of the display: its X id and its area on the screen. */
    struct TopLevelWindow
    {
        unsigned long id = 0;
        juce::String title;
        juce::Rectangle<int> area;
    };

    /** The viewable windows directly under the root, in stacking order (bottom first). Empty when
        there is no display. */
    std::vector<TopLevelWindow> viewableTopLevelWindows();

    /** The viewable windows titled exactly so. */
    std::vector<TopLevelWindow> windowsTitled (const juce::String& title);

    /** Presses and releases a key (an X keysym) through XTest. */
    bool pressKey (unsigned long keysym);
} // namespace app_test
