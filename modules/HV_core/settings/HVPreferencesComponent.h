#pragma once

#include "HVSettingsComponent.h"
#include "kit/FloatPrecisionComponent.h"
#include "kit/NimbraCentredLabel.h"
#include "theme/HVColors.h"
#include "theme/HVFonts.h"

#include <memory>

namespace hv
{
    /** The content of the preferences window: the title "Audio Settings" in a band along the top and
        the settings sections below it. The band is 0.038 of the parent's height, so a window that
        wants all its sections shown adds that band to their height. */
    class HVPreferencesComponent : public FloatPrecisionComponent
    {
    public:
        HVPreferencesComponent (bool showRecording, bool showDspQuality);
        ~HVPreferencesComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        HVSettingsComponent settings;
        /** The title band's height, set at each layout. */
        float titleHeight = 0.0f;
        NimbraCentredLabel title { "Audio Settings" };
        std::shared_ptr<HVFonts> fonts = HVFonts::getInstance();
        std::shared_ptr<HVColors> colours = HVColors::getInstance();

    private:
        float parentHeight() const;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVPreferencesComponent)
    };
} // namespace hv
