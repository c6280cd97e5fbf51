#pragma once

#include "editor/HalvaneEditorBase.h"
#include "platform/HostEnvironment.h"
#include "processor/ToneDialProcessor.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace testing_support
{
    /** The smallest product editor: the base with the product's ratio and burger-menu factors, a dark
        face, and a record of the hooks the base calls. */
    struct TestEditor : hv::HalvaneEditorBase
    {
        TestEditor (ToneDialProcessor& p, int width, bool withGate = true, bool withDspQuality = true)
            : hv::HalvaneEditorBase (p, p.parameters, withGate, withDspQuality)
        {
            aspectRatio = 0.713f;
            burgerMenuWidthFactor = 0.3f;
            burgerMenuTopFactor = 0.62f;
            initEditor();
            aboutWindow.productLabel.setText (p.getName(), juce::dontSendNotification);
            setSize (width, (int)((float)width * aspectRatio));
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1b1d22)); }

        void layoutEditorContents() override { ++contentLayouts; }
        void backgroundVeilVisibilityChanged (bool isVisible) override { veilChanges.push_back (isVisible); }
        void updateImageDrawingMode() override { ++drawingModeChanges; }
        void rescaleImages() override { ++rescales; }
        void closeEditorPopups() override { ++editorPopupCloses; }
        void setNotificationDotsVisible (bool visible) override { dotsVisible = visible; }

        int contentLayouts = 0;
        int drawingModeChanges = 0;
        int rescales = 0;
        int editorPopupCloses = 0;
        bool dotsVisible = false;
        std::vector<bool> veilChanges;
    };

    /** Fixes the wrapper type of the next processor for as long as it lives. */
    struct WrapperTypeScope
    {
        explicit WrapperTypeScope (juce::AudioProcessor::WrapperType type)
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        }
        ~WrapperTypeScope()
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        }
    };

    /** A display of the given usable area and scale, as the environment would report it. */
    inline hv::DisplayInfo displayOf (int width, int height, double scale = 1.0)
    {
        hv::DisplayInfo info;
        info.userArea = { 0, 0, width, height };
        info.scale = scale;
        return info;
    }

    /** A processor of either wrapper type and an editor over it; the environment reports one large
        display unless a test injects another. */
    struct EditorFixture : ::testing::Test
    {
        void SetUp() override { useDisplay (displayOf (3840, 2160)); }

        void TearDown() override
        {
            editor.reset();
            processor.reset();
            hv::HostEnvironment::resetForTests();
        }

        /** A fresh processor; an editor over the old one goes first. */
        void makeProcessor (bool standalone)
        {
            editor.reset();
            WrapperTypeScope scope (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                               : juce::AudioProcessor::wrapperType_VST3);
            processor = std::make_unique<ToneDialProcessor>();
        }

        TestEditor& makeEditor (int width, bool standalone = false, bool withGate = true, bool withDspQuality = true)
        {
            editor.reset();
            if (processor == nullptr
                || (processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone) != standalone)
                makeProcessor (standalone);
            editor = std::make_unique<TestEditor> (*processor, width, withGate, withDspQuality);
            return *editor;
        }

        /** Every later query of the environment reports this display (none for an empty optional). */
        void useDisplay (std::optional<hv::DisplayInfo> display, bool limitsToParentHeight = false)
        {
            auto environment = hv::HostEnvironment::current();
            environment.displayFor = [display] (juce::Rectangle<int>) { return display; };
            environment.hostLimitsToParentHeight = [limitsToParentHeight] { return limitsToParentHeight; };
            hv::HostEnvironment::overrideForTests (environment);
        }

        std::unique_ptr<ToneDialProcessor> processor;
        std::unique_ptr<TestEditor> editor;
    };

    /** The first component below root (root included) that satisfies the predicate. */
    template <typename ComponentType = juce::Component, typename Predicate>
    ComponentType* findComponent (juce::Component& root, Predicate&& predicate)
    {
        if (auto* c = dynamic_cast<ComponentType*> (&root); c != nullptr && predicate (*c))
            return c;

        for (auto* child : root.getChildren())
            if (auto* found = findComponent<ComponentType> (*child, predicate))
                return found;

        return nullptr;
    }

    /** A button of that accessible name below root, or null. */
    inline juce::Button* findButton (juce::Component& root, const juce::String& name)
    {
        return findComponent<juce::Button> (root, [&] (juce::Button& b) { return b.getName() == name; });
    }

    /** Whether a showing label below root reads exactly that text. */
    inline bool showsLabel (juce::Component& root, const juce::String& text)
    {
        return findComponent<juce::Label> (root, [&] (juce::Label& l) { return l.isShowing() && l.getText() == text; })
               != nullptr;
    }
} // namespace testing_support
