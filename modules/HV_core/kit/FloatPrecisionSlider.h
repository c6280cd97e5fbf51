#pragma once

#include "FloatPrecisionPositioner.h"

namespace hv
{
    /** The slider family's shared part: a slider without text box, placed on a fractional rectangle,
        taking keyboard focus, and deaf to the mouse (double-clicks and the wheel included) under the filter chord of
        ignoresMouse (Ctrl+Cmd on the Mac, Ctrl+Alt elsewhere).
        Use one of the named styles below. */
    class FloatPrecisionSlider : public juce::Slider, public FloatPrecisionPositioner
    {
    public:
        void mouseDown (const juce::MouseEvent& e) override
        {
            if (!ignoresMouse (e))
                juce::Slider::mouseDown (e);
        }

        void mouseDrag (const juce::MouseEvent& e) override
        {
            if (!ignoresMouse (e))
                juce::Slider::mouseDrag (e);
        }

        void mouseUp (const juce::MouseEvent& e) override
        {
            if (!ignoresMouse (e))
                juce::Slider::mouseUp (e);
        }

        void mouseDoubleClick (const juce::MouseEvent& e) override
        {
            if (!ignoresMouse (e))
                juce::Slider::mouseDoubleClick (e);
        }

        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
        {
            // Under the chord the wheel goes on to the parent, as for a slider that takes none.
            if (ignoresMouse (e))
                juce::Component::mouseWheelMove (e, wheel);
            else
                juce::Slider::mouseWheelMove (e, wheel);
        }

    protected:
        explicit FloatPrecisionSlider (SliderStyle style)
            : FloatPrecisionPositioner (this)
        {
            setSliderStyle (style);
            setTextBoxStyle (NoTextBox, false, 0, 0);
            setWantsKeyboardFocus (true);
        }
    };

    /** A horizontal fader. The named form also carries the name as component name and accessible title. */
    class FloatPrecisionHorizontalSlider : public FloatPrecisionSlider
    {
    public:
        FloatPrecisionHorizontalSlider()
            : FloatPrecisionSlider (LinearHorizontal)
        {
        }
        explicit FloatPrecisionHorizontalSlider (const juce::String& name)
            : FloatPrecisionSlider (LinearHorizontal)
        {
            setName (name);
            setTitle (name);
        }
    };

    /** A vertical fader. */
    class FloatPrecisionVerticalSlider : public FloatPrecisionSlider
    {
    public:
        FloatPrecisionVerticalSlider()
            : FloatPrecisionSlider (LinearVertical)
        {
        }
    };

    /** A knob turned by vertical drags. */
    class FloatPrecisionMinimalSlider : public FloatPrecisionSlider
    {
    public:
        FloatPrecisionMinimalSlider()
            : FloatPrecisionSlider (RotaryVerticalDrag)
        {
        }
    };

    /** The rotary knob: a minimal slider under the name its users know it by. */
    class FloatPrecisionRotarySlider : public FloatPrecisionMinimalSlider
    {
    public:
        FloatPrecisionRotarySlider() = default;
    };
} // namespace hv
