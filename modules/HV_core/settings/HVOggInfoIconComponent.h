#pragma once

#include "kit/FloatPrecisionComponent.h"

#include <functional>

namespace hv
{
    /** The small "info" picture beside the ".OGG" option; it tells its owner when the pointer enters
        and leaves it, so the owner can show and hide a hint. */
    class HVOggInfoIconComponent : public FloatPrecisionComponent
    {
    public:
        HVOggInfoIconComponent();
        ~HVOggInfoIconComponent() override;

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        /** Draws the picture stretched over the exact bounds. */
        void paint (juce::Graphics& g) override;

        std::function<void()> onMouseEnter = [] {};
        std::function<void()> onMouseExit = [] {};
        juce::Image icon;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVOggInfoIconComponent)
    };
} // namespace hv
