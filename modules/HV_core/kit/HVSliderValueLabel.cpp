#include "HVSliderValueLabel.h"

#include <cmath>

namespace hv
{
    namespace
    {
        // A float stored for a grid value may sit just below it (0.53f is 0.529999...); counting anything
        // within this fraction of a display step below a grid point as that point keeps the read-out
        // from showing one step low, while values between grid points still round down.
        constexpr double gridTolerance = 1.0e-3;
    } // namespace

    HVSliderValueLabel::HVSliderValueLabel (juce::Colour textColourToUse,
                                            juce::Colour backgroundColourToUse,
                                            juce::Colour outlineColourToUse,
                                            float fontScaleToUse)
        : fontScale (fontScaleToUse)
        , fonts (HVFonts::getInstance())
        , colours (HVColors::getInstance())
        , textColour (textColourToUse)
        , backgroundColour (backgroundColourToUse)
        , outlineColour (outlineColourToUse)
    {
    }

    HVSliderValueLabel::~HVSliderValueLabel()
    {
        stopTimer();
    }

    juce::String HVSliderValueLabel::formatBuiltIn (float value) const
    {
        const auto x = (double)value * (double)multiplier;
        const auto p = std::pow (10.0, (double)decimals);
        const auto steps = std::floor (x * p + gridTolerance);
        auto text = juce::String (steps / p, decimals);

        // Only a fraction loses its last zero: "2.50" becomes "2.5", while "10" stays "10".
        if (trimTrailingZero && text.containsChar ('.') && text.endsWithChar ('0'))
            text = text.dropLastCharacters (1);
        return text;
    }

    void HVSliderValueLabel::setValue (float value)
    {
        valueText = valueToText != nullptr ? valueToText (value, decimals) : formatBuiltIn (value);
        repaint();
    }

    void HVSliderValueLabel::timerCallback()
    {
        stopTimer();
        hideScheduled = false;
        setVisible (false);
    }

    void HVSliderValueLabel::scheduleHide()
    {
        startTimer (timedHideMs);
        hideScheduled = true;
    }

    void HVSliderValueLabel::cancelScheduledHide()
    {
        stopTimer();
        hideScheduled = false;
    }

    void HVSliderValueLabel::paint (juce::Graphics& g)
    {
        const auto r = floatLocalBounds;
        const auto h = r.getHeight();

        // Fill, a ring in the outline colour, and the fill again inside it.
        g.setColour (backgroundColour);
        g.fillRoundedRectangle (r, 0.288f * h);
        g.setColour (outlineColour);
        g.fillRoundedRectangle (r.reduced (0.06f * h), 0.216f * h);
        g.setColour (backgroundColour);
        g.fillRoundedRectangle (r.reduced (0.15f * h), 0.18f * h);

        g.setColour (textColour);
        g.setFont (fonts->bold.withHeight (fontScale * h));
        g.drawText (valueText + suffix, r, juce::Justification::centred, true);
    }
} // namespace hv
