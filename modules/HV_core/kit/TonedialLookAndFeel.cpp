/*
 * Draws a rotary slider as a ring, a dot and an arc around one centre, with the radii all derived
 * from knobRadius(). The constructor only sets default colours; drawing asks the slider for them,
 * so a colour set on the slider itself wins.
 */
#include "TonedialLookAndFeel.h"

#include "theme/TonedialColors.h"

namespace hv
{
    TonedialLookAndFeel::TonedialLookAndFeel()
    {
        setColour (juce::Slider::thumbColourId, juce::Colours::white);
        setColour (juce::Slider::rotarySliderOutlineColourId, TonedialColors().rotaryOutline);
        setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::white);
    }

    void TonedialLookAndFeel::drawRotarySlider (juce::Graphics& g,
                                                int x,
                                                int y,
                                                int width,
                                                int height,
                                                float sliderPos,
                                                float startAngle,
                                                float endAngle,
                                                juce::Slider& slider)
    {
        // A 50 by 50 area gives r = 20, a ring radius of 21.5, a dot centre 17.7 from the middle
        // and an arc radius of 24, which stays inside the area.
        const auto r = (float)knobRadius (width, height);
        const auto cx = (float)x + 0.5f * (float)width;
        const auto cy = (float)y + 0.5f * (float)height;
        const auto ringRadius = r + 1.5f;
        const auto angle = startAngle + sliderPos * (endAngle - startAngle);

        g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
        g.drawEllipse (cx - ringRadius, cy - ringRadius, 2.0f * ringRadius, 2.0f * ringRadius, 1.2f);

        // Angles run clockwise from twelve o'clock.
        constexpr auto dotDiameter = 3.6f;
        const auto d = ringRadius - dotDiameter / 2.0f - 2.0f;
        // cos and sin count from three o'clock, hence the quarter turn taken off.
        const auto dotX = cx + d * std::cos (angle - juce::MathConstants<float>::halfPi);
        const auto dotY = cy + d * std::sin (angle - juce::MathConstants<float>::halfPi);
        g.setColour (slider.findColour (juce::Slider::thumbColourId));
        g.fillEllipse (dotX - dotDiameter / 2.0f, dotY - dotDiameter / 2.0f, dotDiameter, dotDiameter);

        // At exactly the centre the arc's two ends coincide, so there is nothing to stroke.
        if (sliderPos == 0.5f)
            return;

        const auto u = r + 4.0f;
        juce::Path arc;
        // The arc runs from the knob's angle back to the middle of the range, so the same call
        // serves both sides.
        arc.addCentredArc (cx, cy, u, u, 0.0f, angle, startAngle + 0.5f * (endAngle - startAngle), true);
        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        g.strokePath (arc, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
} // namespace hv
