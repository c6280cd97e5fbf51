#pragma once

#include "HVOggInfoIconComponent.h"
#include "HVToggleSettingComponent.h"
#include "kit/NimbraLabel.h"

namespace hv
{
    /** The recording format row (".WAV" or ".OGG") with an info icon at the end of the second option.
        Hovering the icon shows a hint about Ogg files on the hint parent, to the right of the icon, so
        the hint can reach beyond the row and its section. */
    class HVFormatToggleSettingsComponent : public HVToggleSettingComponent
    {
    public:
        /** hintParent (not owned) must outlive this row; the hint label becomes its hidden child. */
        HVFormatToggleSettingsComponent (FloatPrecisionComponent* hintParent,
                                         const juce::String& labelText,
                                         const juce::String& key,
                                         int radioGroupId);
        ~HVFormatToggleSettingsComponent() override;

        void resized() override;

        /** The hint's three lines. */
        static juce::String getHintText();

        FloatPrecisionComponent* hintParent = nullptr;
        HVOggInfoIconComponent infoIcon;
        NimbraLabel hintLabel { "ogg_hint_label", getHintText(), juce::Justification::centredLeft };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVFormatToggleSettingsComponent)
    };
} // namespace hv
