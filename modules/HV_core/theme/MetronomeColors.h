#pragma once

#include "SharedInstance.h"

#include <juce_graphics/juce_graphics.h>

namespace hv
{
    /** The opaque greys of the metronome, its widgets and the speed trainer, and the outline of the
        popup wrappers and the gate window (popupOutline), which every host shows, metronome or not.

        Widgets that pick a colour by state test pressed first, then mouse over, then normal; a disabled
        plus or minus sign takes plusMinusDisabled before any other test.
        Read-only once built; share the process-wide copy through getInstance().
    */
    class MetronomeColors
    {
    public:
        static std::shared_ptr<MetronomeColors> getInstance() { return SharedInstance<MetronomeColors>::getInstance(); }

        juce::Colour labelText { 0xFFBEBEBE };
        juce::Colour tapTempoText { 0xFFB4B4B4 };
        juce::Colour tapTempoFill { 0xFF474747 };
        juce::Colour tapTempoFillOver { 0xFF5B5B5B };
        juce::Colour tapTempoFillDown { 0xFF797979 };
        juce::Colour plusMinusDisabled { 0xFF6E6E6E };
        juce::Colour plusMinus { 0xFFFFFFFF };
        juce::Colour plusMinusOver { 0xFFC8C8C8 };
        juce::Colour plusMinusDown { 0xFFFFFFFF };
        juce::Colour valueText { 0xFFFFFFFF };
        juce::Colour valueTextOver { 0xFFC8C8C8 };
        juce::Colour valueTextDown { 0xFFFFFFFF };
        juce::Colour accentMark { 0xFFC8C8C8 };
        juce::Colour accentMarkOver { 0xFFFFFFFF };
        juce::Colour accentMarkDown { 0xFFFFFFFF };
        juce::Colour dotRing { 0xFF646464 };
        juce::Colour dotRingOver { 0xFFFFFFFF };
        juce::Colour dotRingDown { 0xFF9B9B9B };
        juce::Colour transportIcon { 0xFFCCCCCC };
        juce::Colour transportIconOver { 0xFFFFFFFF };
        juce::Colour transportIconDown { 0xFFFAFAFA };
        juce::Colour activeFill { 0xFFCCCCCC };
        juce::Colour faderTrackEdge { 0xFF696969 };
        juce::Colour trainerPanel { 0xFF191919 };
        juce::Colour trainerPanelOn { 0xFF373737 };
        juce::Colour trainerPanelOff { 0xFF141414 };
        juce::Colour trainerLabelOn { 0xFFDCDCDC };
        juce::Colour trainerLabelOff { 0xFF3C3C3C };
        juce::Colour trainerValueOn { 0xFFF0F0F0 };
        juce::Colour trainerValueOff { 0xFF3C3C3C };
        juce::Colour popupOutline { 0xFF5E5E5E };
    };
} // namespace hv
