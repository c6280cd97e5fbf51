/*
 * Gives a table of opaque colours, each read by member name. Every value sits in its member's
 * initialiser, so building the object through SharedInstance fills the table and no constructor
 * has to be kept in step. Several members hold equal values but are independent of one another, so
 * changing one recolours only what reads that member.
 */
#pragma once

#include "SharedInstance.h"

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** The colours of the maker-wide windows: settings, preferences, gate, burger menu, about box and
        the value read-outs. Entries with a fixed use are named after it, the rest after their shade.
        Read-only once built; share the process-wide copy through getInstance().
    */
    class HVColors
    {
    public:
        // Keep the returned pointer for as long as the colours are in use: with no holder left the
        // table is destroyed, and the next call builds it again.
        static std::shared_ptr<HVColors> getInstance() { return SharedInstance<HVColors>::getInstance(); }

        // Values are written as 0xAARRGGBB: 0xFF27282B below is alpha 255, red 39, green 40, blue
        // 43. An alpha below FF would let what lies underneath show through.
        juce::Colour windowBackground { 0xFF000000 };
        juce::Colour panelBackground { 0xFF27282B };
        juce::Colour listBackground { 0xFF141414 };
        juce::Colour grey19 { 0xFF191919 };
        juce::Colour greyE6 { 0xFFE6E6E6 };
        juce::Colour grey8C { 0xFF8C8C8C };
        juce::Colour grey41 { 0xFF414141 };
        juce::Colour grey13 { 0xFF131313 };
        juce::Colour grey34 { 0xFF343434 };
        // Equal to greyE6 and greyE6Alt2; to change the shade everywhere, edit all three.
        juce::Colour greyE6Alt { 0xFFE6E6E6 };
        juce::Colour text { 0xFFC8C8C8 };
        juce::Colour grey96 { 0xFF969696 };
        juce::Colour grey64 { 0xFF646464 };
        juce::Colour grey00 { 0xFF000000 };
        juce::Colour grey5C { 0xFF5C5C5C };
        juce::Colour redE43131 { 0xFFE43131 };
        juce::Colour darkRed7F0000 { 0xFF7F0000 };
        juce::Colour green13C87C { 0xFF13C87C };
        juce::Colour green2FB383 { 0xFF2FB383 };
        juce::Colour greyA9 { 0xFFA9A9A9 };
        juce::Colour grey2A { 0xFF2A2A2A };
        juce::Colour grey37 { 0xFF373737 };
        juce::Colour redE43131Alt { 0xFFE43131 };
        juce::Colour grey78 { 0xFF787878 };
        juce::Colour grey64Alt { 0xFF646464 };
        juce::Colour grey49 { 0xFF494949 };
        juce::Colour grey64Alt2 { 0xFF646464 };
        juce::Colour grey50 { 0xFF505050 };
        juce::Colour grey41Alt { 0xFF414141 };
        juce::Colour grey2D { 0xFF2D2D2D };
        juce::Colour greyCC { 0xFFCCCCCC };
        juce::Colour grey9A { 0xFF9A9A9A };
        juce::Colour grey46 { 0xFF464646 };
        juce::Colour grey32 { 0xFF323232 };
        juce::Colour redF80D1B { 0xFFF80D1B };
        juce::Colour redEF5350 { 0xFFEF5350 };
        juce::Colour redF44336 { 0xFFF44336 };
        juce::Colour redE53935 { 0xFFE53935 };
        juce::Colour greyE6Alt2 { 0xFFE6E6E6 };
        juce::Colour grey14 { 0xFF141414 };
        juce::Colour redA22D28 { 0xFFA22D28 };
        // Same value as grey41 and grey41Alt, but not derived from them.
        juce::Colour scrollBarThumb { 0xFF414141 };
        juce::Colour grey46Alt { 0xFF464646 };
        juce::Colour grey32Alt { 0xFF323232 };
        juce::Colour grey28 { 0xFF282828 };
        juce::Colour grey0A { 0xFF0A0A0A };
    };
} // namespace hv
