#include "RecRedCircleIndicator.h"

namespace hv
{
    RecRedCircleIndicator::RecRedCircleIndicator()
        : SVGImage ("RecRedCircleIndicator", "rec_circle_svg")
    {
        setInterceptsMouseClicks (false, false);
    }

    void RecRedCircleIndicator::paint (juce::Graphics& g)
    {
        if (dotShown)
            SVGImage::paint (g);
    }

    void RecRedCircleIndicator::timerCallback()
    {
        dotShown = !dotShown;
        repaint();
    }

    void RecRedCircleIndicator::startBlinking()
    {
        dotShown = false;
        repaint();
        startTimerHz (2);
    }

    void RecRedCircleIndicator::stopBlinking()
    {
        stopTimer();
        dotShown = true;
        repaint();
    }
} // namespace hv
