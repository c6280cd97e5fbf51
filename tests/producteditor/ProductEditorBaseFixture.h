#pragma once

#include "editor/ToneDialEditor.h"
#include "editor/ToneDialEditorBase.h"
#include "identifiers/ProductIdentifiers.h"
#include "kit/FadeableBypassButton.h"
#include "platform/HostEnvironment.h"
#include "processor/ToneDialProcessor.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace testing_support
{
    /** The product line's editor with the product's configuration, recording the power indicator
        level it is asked to show (the base itself has no indicator in this configuration). */
    struct ProductBaseEditor : ToneDialEditorBaseType
    {
        static Config productConfig() { return ToneDialEditor::productConfig(); }

        explicit ProductBaseEditor (ToneDialProcessor& p, Config c = productConfig())
            : ToneDialEditorBaseType (p,
                                      c,
                                      std::make_unique<hv::FadeableBypassButton<hv::TonedialColors>>(),
                                      std::make_unique<hv::BypassLed>())
        {
            // As the product's editor does: virtual calls from the base's constructor reach the base.
            updateIndicatorsFromParameters();
        }

        void setPowerIndicatorLevel (float level) override
        {
            levels.push_back (level);
            ToneDialEditorBaseType::setPowerIndicatorLevel (level);
        }

        std::vector<float> levels;
    };

    /** The exact rectangle of a placed widget in its parent's pixels. */
    inline juce::Rectangle<float> placedArea (hv::FloatPrecisionPositioner& widget)
    {
        return widget.floatBounds + widget.owner->getPosition().toFloat();
    }

    /** A display of the given usable area and scale. */
    inline hv::DisplayInfo displayWith (int width, int height, double scale = 1.0)
    {
        hv::DisplayInfo info;
        info.userArea = { 0, 0, width, height };
        info.scale = scale;
        return info;
    }

    /** A plug-in processor and the product base editor over it, on a display of the test's choosing. */
    struct ProductEditorBaseFixture : ::testing::Test
    {
        void SetUp() override
        {
            useDisplay (displayWith (3840, 2160));
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
            processor = std::make_unique<ToneDialProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        }

        void TearDown() override
        {
            current.reset();
            processor.reset();
            hv::HostEnvironment::resetForTests();
        }

        ProductBaseEditor& makeEditor (std::optional<int> width = {},
                                       ProductBaseEditor::Config config = ProductBaseEditor::productConfig())
        {
            current.reset();
            if (width)
                processor->uiWidth.store (*width);
            current = std::make_unique<ProductBaseEditor> (*processor, config);
            return *current;
        }

        /** Every later display query reports this display. */
        void useDisplay (std::optional<hv::DisplayInfo> display)
        {
            auto environment = hv::HostEnvironment::current();
            environment.displayFor = [display] (juce::Rectangle<int>) { return display; };
            environment.hostLimitsToParentHeight = [] { return false; };
            hv::HostEnvironment::overrideForTests (environment);
        }

        juce::RangedAudioParameter& parameter (const juce::ParameterID& id)
        {
            auto* p = processor->parameters.getParameter (id.getParamID());
            jassert (p != nullptr);
            return *p;
        }

        void setPower (bool on) { parameter (hv::ids::power).setValueNotifyingHost (on ? 1.0f : 0.0f); }

        std::unique_ptr<ToneDialProcessor> processor;
        std::unique_ptr<ProductBaseEditor> current;
    };
} // namespace testing_support
