#pragma once

#include "SharedInstance.h"

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** The fonts of the product's own face, including the tuner's digital read-out and Montserrat
        with three amounts of extra letter spacing. Each keeps the default height; draw with a copy
        from withHeight(). Read-only once built; share the process-wide copy through getInstance().
    */
    class Fonts
    {
    public:
        static std::shared_ptr<Fonts> getInstance() { return SharedInstance<Fonts>::getInstance(); }

        Fonts();

        juce::Font bold;
        juce::Font medium;
        juce::Font regular;
        juce::Font light;
        juce::Font tunerDigital;
        juce::Font lightUnderlined;
        juce::Font boldKerning40;
        juce::Font regularKerning40;
        juce::Font lightKerning40;
        juce::Font boldKerning10;
        juce::Font regularKerning10;
        juce::Font lightKerning10;
        juce::Font boldKerning05;
        juce::Font regularKerning05;
        juce::Font lightKerning05;
    };
} // namespace hv
