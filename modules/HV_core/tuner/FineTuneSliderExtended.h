#pragma once

#include "FineTuneSlider.h"
#include "FineTuneUpDownButton.h"
#include "TunerColors.h"
#include "TunerFonts.h"
#include "kit/NimbraLabel.h"

#include <functional>
#include <memory>

namespace hv
{
    /** The reference-pitch control of the tuner window: a digital read-out "N Hz" with up and down
        buttons beside it. Vertical drags change the value, the buttons step it by one hertz, and a
        double click opens a three-digit entry field ("pitchValueEditor"); confirmed entries are clamped
        to the range. Delete, Home, End, Page Up and Page Down jump or step the value. */
    class FineTuneSliderExtended : public FineTuneSlider
    {
    public:
        FineTuneSliderExtended();
        ~FineTuneSliderExtended() override;

        void resized() override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        bool keyPressed (const juce::KeyPress& key) override;

        /** Shows hz followed by " Hz", without notification. */
        void updateValueLabel (int hz);
        /** Connects the read-out, the entry field and the value; the constructor's last step. */
        void attachValueLabel();
        /** Opens the entry field on the read-out, holding the current number, all selected. */
        void openValueEditor();

        std::shared_ptr<TunerFonts> fonts = TunerFonts::getInstance();
        std::shared_ptr<TunerColors> colours = TunerColors::getInstance();
        FineTuneUpDownButton upButton { true };
        FineTuneUpDownButton downButton { false };
        NimbraLabel valueLabel { "fineTuneValueLabel", "_ Hz", juce::Justification::left };

        /** Called after every value change, once the read-out shows the new value. */
        std::function<void()> onValueChangeExtra = [] {};
        /** Called on a double click instead of the slider's own reset. */
        std::function<void()> onDoubleClick = [] {};

    private:
        void applyEnteredText();
    };
} // namespace hv
