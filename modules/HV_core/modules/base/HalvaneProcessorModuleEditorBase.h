#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class HalvaneProcessorModuleBase;

namespace hv
{
    /** Puts value on the grid start + k * interval with a whole number of steps k, clamped to
        [start, end]. Where the interval is a whole fraction (0.1, 0.01, a single-precision 0.1) the
        grid is computed as round (v * n) / n, so grid points come out as the exact decimals -3, 0.4
        or 3 rather than a float step times a count. An interval of 0 only clamps. */
    double snapToWholeSteps (double value, double start, double end, double interval) noexcept;

    /** A copy of range (start, end, interval, skew) whose legal values are snapped with
        snapToWholeSteps. Give it to a slider before its value is bound: the slider then writes back
        on binding only a value that is off the grid or out of range, and a double-click or
        alt-click stores the exact grid value. */
    juce::NormalisableRange<double> withWholeStepSnapping (const juce::NormalisableRange<double>& range);

    /** Replaces the slider's range (start, end, interval, skew) with its whole-step snapping copy,
        e.g. after a parameter attachment has set it. Custom mapping functions of a parameter's
        range are not kept: use it on linear or skewed ranges only. */
    void snapSliderToWholeSteps (juce::Slider& slider);
} // namespace hv

/** The base of every module's developer panel: a plain framework editor on one module, holding a
    handle on the module's state tree so that a property written through it reaches the module's
    own tree listener. The module must outlive its panel. */
class HalvaneProcessorModuleEditorBase : public juce::AudioProcessorEditor
{
public:
    explicit HalvaneProcessorModuleEditorBase (HalvaneProcessorModuleBase& moduleToEdit);
    ~HalvaneProcessorModuleEditorBase() override;

    void resized() override {}

protected:
    /** Lays every child, in child order, into a centred column of 200 x 40 rows (the corner
        resizer, once it exists, counts as one more row; the framework moves it back afterwards). */
    void layOutChildrenAsCentredColumn();

    /** Adds a label and a horizontal slider (text box on the right, 50 x 20) bound to one property of
        the module's tree, both on the given look-and-feel. Whole steps: binding a stored grid value
        writes nothing back, one out of range is written back clamped. */
    void addPropertySliderRow (juce::Label& label,
                               juce::Slider& slider,
                               const juce::String& text,
                               const juce::NormalisableRange<double>& range,
                               const juce::Identifier& propertyId,
                               double doubleClickValue,
                               juce::LookAndFeel& rowLookAndFeel);

    /** Adds a rotary slider (text box below, 50 x 20) with its label attached above it, both on the
        given look-and-feel; the component id lets tests and tools find the control. */
    void addRotarySliderWithLabel (juce::Label& label,
                                   juce::Slider& slider,
                                   const juce::String& text,
                                   const juce::String& componentId,
                                   juce::LookAndFeel& rowLookAndFeel);

    HalvaneProcessorModuleBase* module;
    juce::ValueTree moduleState;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvaneProcessorModuleEditorBase)
};
