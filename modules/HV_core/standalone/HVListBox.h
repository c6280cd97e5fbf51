#pragma once

#include "kit/FloatPrecisionPositioner.h"
#include "theme/HVColors.h"

#include <memory>

namespace hv
{
    /** A list box of the device selector: a dark rounded well on the page colour, no outline (its
        outline thickness only insets the rows). Placed with setFloatBounds. */
    class HVListBox : public juce::ListBox, public FloatPrecisionPositioner
    {
    public:
        HVListBox();
        ~HVListBox() override;

        void paint (juce::Graphics& g) override;
        void paintOverChildren (juce::Graphics& g) override;

        std::shared_ptr<HVColors> colours = HVColors::getInstance();
        bool firstPaintDone = false;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVListBox)
    };
} // namespace hv
