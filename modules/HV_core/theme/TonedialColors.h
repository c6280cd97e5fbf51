/*
 * Gathers the face's colours in one plain table of public fields that widgets read directly. Each
 * field has its own literal and none is computed from another, so their order does not matter.
 * Three literals are only starting values, because the constructor body runs after the field
 * initialisers and replaces them. Holders of the shared pointer see one and the same object, so a
 * write to a field there would reach them all.
 */
#pragma once

#include "SharedInstance.h"

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** The colours of the product's own face: look-and-feels, cabinet menu, meters and switches.
        The kit's widget templates take this type as their colour table.

        Entries with a fixed use are named after it, the rest after their shade. Read-only once built;
        share the process-wide copy through getInstance(), or build a temporary to read one entry.
    */
    class TonedialColors
    {
    public:
        // The pointer shares ownership, so a widget that keeps it can use the table for its own
        // whole life.
        static std::shared_ptr<TonedialColors> getInstance() { return SharedInstance<TonedialColors>::getInstance(); }

        // The field initialisers have already run here, so these assignments win: meterBackground
        // goes from 0xFF373737 to 0xFF666555, meterLevel from 0xFFA9A9A9 and rotaryOutline from
        // 0xFFA5A5A5 to 0xFFDFDCB9. Editing one of those three literals below therefore changes
        // nothing in the finished table.
        TonedialColors()
        {
            // The entries start from the shared grey scheme below; the meter and the knob outline
            // then take the product's warm tint.
            meterBackground = juce::Colour (0xFF666555);
            meterLevel = juce::Colour (0xFFDFDCB9);
            rotaryOutline = juce::Colour (0xFFDFDCB9);
        }

        // Literals are in the order alpha, red, green, blue; the leading FF makes every entry
        // opaque, so transparency has to be added where a colour is used.
        juce::Colour background { 0xFF121212 };
        juce::Colour grey14 { 0xFF141414 };
        juce::Colour grey19 { 0xFF191919 };
        // Same value as slate27282B but a separate field, so changing one does not move the other.
        juce::Colour popupMenuBackground { 0xFF27282B };
        juce::Colour slate27282B { 0xFF27282B };
        juce::Colour grey20 { 0xFF202020 };
        juce::Colour grey2D { 0xFF2D2D2D };
        juce::Colour grey3C { 0xFF3C3C3C };
        juce::Colour grey5E { 0xFF5E5E5E };
        juce::Colour grey46 { 0xFF464646 };
        juce::Colour grey32 { 0xFF323232 };
        juce::Colour grey28 { 0xFF282828 };
        juce::Colour grey0A { 0xFF0A0A0A };
        // An Alt suffix marks a further entry with an earlier one's value: grey14, grey14Alt and
        // grey14Alt2 are all 0xFF141414, yet each can be changed alone.
        juce::Colour grey14Alt { 0xFF141414 };
        juce::Colour meterBackground { 0xFF373737 };
        // The constructor leaves this one alone, so it stays a neutral grey beside the tinted
        // meterBackground.
        juce::Colour meterBackgroundInactive { 0xFF2A2A2A };
        juce::Colour meterLevel { 0xFFA9A9A9 };
        juce::Colour meterClip { 0xFFE43131 };
        juce::Colour redE43131 { 0xFFE43131 };
        juce::Colour darkRed7F0000 { 0xFF7F0000 };
        juce::Colour sandB2A691 { 0xFFB2A691 };
        juce::Colour sandB2A691Alt { 0xFFB2A691 };
        juce::Colour sandB2A691Alt2 { 0xFFB2A691 };
        juce::Colour sandB2A691Alt3 { 0xFFB2A691 };
        juce::Colour green13C87C { 0xFF13C87C };
        juce::Colour green2FB383 { 0xFF2FB383 };
        juce::Colour grey78 { 0xFF787878 };
        juce::Colour grey64 { 0xFF646464 };
        juce::Colour grey49 { 0xFF494949 };
        juce::Colour grey64Alt { 0xFF646464 };
        juce::Colour grey50 { 0xFF505050 };
        juce::Colour grey41 { 0xFF414141 };
        juce::Colour grey2DAlt { 0xFF2D2D2D };
        juce::Colour greyCC { 0xFFCCCCCC };
        juce::Colour grey9A { 0xFF9A9A9A };
        juce::Colour greyEA { 0xFFEAEAEA };
        juce::Colour greyCCAlt { 0xFFCCCCCC };
        juce::Colour grey9AAlt { 0xFF9A9A9A };
        juce::Colour grey00 { 0xFF000000 };
        juce::Colour grey28Alt { 0xFF282828 };
        juce::Colour darkRed782D2D { 0xFF782D2D };
        juce::Colour darkRed5B2525 { 0xFF5B2525 };
        juce::Colour darkRed461414 { 0xFF461414 };
        juce::Colour greyCCAlt2 { 0xFFCCCCCC };
        juce::Colour grey9AAlt2 { 0xFF9A9A9A };
        juce::Colour amberFFAA28 { 0xFFFFAA28 };
        juce::Colour redF44336 { 0xFFF44336 };
        juce::Colour redEF5350 { 0xFFEF5350 };
        juce::Colour redF44336Alt { 0xFFF44336 };
        juce::Colour redE53935 { 0xFFE53935 };
        juce::Colour grey55 { 0xFF555555 };
        juce::Colour grey4B { 0xFF4B4B4B };
        juce::Colour grey41Alt { 0xFF414141 };
        juce::Colour grey39 { 0xFF393939 };
        juce::Colour grey5A { 0xFF5A5A5A };
        juce::Colour grey50Alt { 0xFF505050 };
        juce::Colour scrollBarThumb { 0xFF414141 };
        juce::Colour charcoal252424 { 0xFF252424 };
        juce::Colour grey14Alt2 { 0xFF141414 };
        juce::Colour redA22D28 { 0xFFA22D28 };
        juce::Colour grey34 { 0xFF343434 };
        juce::Colour grey13 { 0xFF131313 };
        // Keeps 0xFF373737, the value meterBackground loses in the constructor.
        juce::Colour grey37 { 0xFF373737 };
        juce::Colour grey46Alt { 0xFF464646 };
        juce::Colour grey50Alt2 { 0xFF505050 };
        juce::Colour greyE6 { 0xFFE6E6E6 };
        juce::Colour grey8C { 0xFF8C8C8C };
        juce::Colour grey8CAlt { 0xFF8C8C8C };
        juce::Colour grey41Alt2 { 0xFF414141 };
        juce::Colour grey8CAlt2 { 0xFF8C8C8C };
        juce::Colour greyE6Alt { 0xFFE6E6E6 };
        juce::Colour text { 0xFFC8C8C8 };
        juce::Colour greyC8 { 0xFFC8C8C8 };
        juce::Colour grey96 { 0xFF969696 };
        juce::Colour rotaryOutline { 0xFFA5A5A5 };
        juce::Colour grey64Alt2 { 0xFF646464 };
        juce::Colour redF80D1B { 0xFFF80D1B };
        juce::Colour greyAA { 0xFFAAAAAA };
    };
} // namespace hv
