#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quillfern
{
    /** A constrainer that hands the bounds, less a border, to another constrainer and puts the border
        back around the result. With no wrapped constrainer the bounds are left as they are. (The
        framework of this tree has no such class of its own.) */
    class BorderedComponentBoundsConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        virtual juce::ComponentBoundsConstrainer* getWrappedConstrainer() const = 0;
        virtual juce::BorderSize<int> getAdditionalBorder() const = 0;

        void checkBounds (juce::Rectangle<int>& bounds,
                          const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits,
                          bool isStretchingTop,
                          bool isStretchingLeft,
                          bool isStretchingBottom,
                          bool isStretchingRight) override
        {
            auto* wrapped = getWrappedConstrainer();
            if (wrapped == nullptr)
                return;

            const auto border = getAdditionalBorder();
            const auto requested = bounds;

            border.subtractFrom (bounds);
            wrapped->checkBounds (bounds,
                                  border.subtractedFrom (previousBounds),
                                  limits,
                                  isStretchingTop,
                                  isStretchingLeft,
                                  isStretchingBottom,
                                  isStretchingRight);
            border.addTo (bounds);
            bounds = bounds.withPosition (requested.getPosition());

            // Keep the edges that are not being dragged where they were.
            if (isStretchingTop && !isStretchingBottom)
                bounds = bounds.withBottomY (previousBounds.getBottom());
            if (!isStretchingTop && isStretchingBottom)
                bounds = bounds.withY (previousBounds.getY());
            if (isStretchingLeft && !isStretchingRight)
                bounds = bounds.withRightX (previousBounds.getRight());
            if (!isStretchingLeft && isStretchingRight)
                bounds = bounds.withX (previousBounds.getX());
        }
    };
} // namespace Quillfern
