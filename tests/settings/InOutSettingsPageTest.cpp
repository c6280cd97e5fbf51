// The tabs of the tabbed settings panel and the input/output page with its mute switch.
#include "settings/HVInOutTabButton.h"
#include "settings/HVPreferencesTabButton.h"
#include "settings/HVStandaloneInOutSettingsComponent.h"

#include "DrawnText.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace hv;
using testing_support::drawnTextLines;

namespace
{
    juce::Image render (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    struct TabCase
    {
        const char* tab;
        std::function<std::unique_ptr<HVSettingsTabButton>()> make;
        juce::StringArray lines;
    };

    // Each tab draws its own label, one line per word from the top, over a background that shows whether it is on.
    TEST (SettingsTabButton, DrawsItsLabelOverABackgroundThatShowsTheState)
    {
        const TabCase cases[] = {
            { "in/out", [] { return std::make_unique<HVInOutTabButton>(); }, { "Input", "Output" } },
            { "settings", [] { return std::make_unique<HVPreferencesTabButton>(); }, { "Settings" } },
        };
        const auto colours = HVColors::getInstance();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.tab);
            auto tab = c.make();
            tab->setFloatBounds ({ 0.0f, 0.0f, 190.0f, 130.0f });

            for (const auto on : { false, true })
            {
                tab->setToggleState (on, juce::dontSendNotification);
                EXPECT_EQ (drawnTextLines (*tab), c.lines);
                // A corner pixel, clear of the text.
                EXPECT_EQ (render (*tab).getPixelAt (3, 3), on ? colours->grey34 : colours->windowBackground);
            }
        }
    }

    struct MuteFaceCase
    {
        bool highlighted, down;
        juce::Colour face;
    };

    TEST (MuteToggleButton, FaceFollowsTheMouse)
    {
        const MuteFaceCase cases[] = {
            { false, false, { 65, 65, 65 } },
            { true, false, { 80, 80, 80 } },
            { true, true, { 100, 100, 100 } },
            { false, true, { 100, 100, 100 } },
        };

        HVMuteToggleButton button;
        button.setFloatBounds ({ 0.0f, 0.0f, 173.0f, 51.0f });
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.highlighted ? "highlighted " : "") + (c.down ? "down" : ""));
            juce::Image image (juce::Image::ARGB, 173, 51, true);
            juce::Graphics g (image);
            button.paintButton (g, c.highlighted, c.down);
            // Left of the centred text, clear of the rounded corners.
            EXPECT_EQ (image.getPixelAt (12, 25), c.face);
        }
    }

    /** The page inside an editor-like parent, with the mute value the standalone holder keeps. */
    struct InOutPageFixture : ::testing::Test
    {
        InOutPageFixture() { page.setFloatBounds ({ 0.0f, 0.0f, 780.0f, 690.0f }); }

        juce::String drawnMuteText() { return drawnTextLines (page.muteButton).joinIntoString ("|"); }

        juce::ScopedJuceInitialiser_GUI gui;
        juce::AudioDeviceManager deviceManager;
        juce::Value mute { false };
        HVStandaloneInOutSettingsComponent page;
    };

    TEST_F (InOutPageFixture, MuteSwitchIsNamedAndStartsOff)
    {
        const auto& names = page.componentNames->muteOutput;
        EXPECT_EQ (page.muteButton.getName(), names.name);
        EXPECT_EQ (page.muteButton.getDescription(), names.description);
        EXPECT_EQ (page.muteButton.getHelpText(), names.helpText);
        EXPECT_TRUE (page.muteButton.isVisible());
        EXPECT_TRUE (page.feedbackLabel.isVisible());
        EXPECT_EQ (page.feedbackLabel.getText(), "Feedback protection:");
        EXPECT_EQ (drawnMuteText(), "Muteoff");
        EXPECT_EQ (page.deviceSelector, nullptr);
    }

    // Once bound, the switch writes the holder's value and follows changes made elsewhere.
    TEST_F (InOutPageFixture, MuteSwitchWritesAndFollowsTheBoundValue)
    {
        page.addDeviceSelector (deviceManager, 2, 2, mute);

        page.muteButton.triggerClick();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([this] { return (bool)mute.getValue(); }));
        EXPECT_TRUE (page.muteButton.getToggleState());
        EXPECT_EQ (drawnMuteText(), "Muteon");

        page.muteButton.triggerClick();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([this] { return !(bool)mute.getValue(); }));
        EXPECT_EQ (drawnMuteText(), "Muteoff");

        // The holder mutes: the switch shows it.
        mute = true;
        EXPECT_TRUE (testing_support::pumpMessagesUntil ([this] { return page.muteButton.getToggleState(); }));
        EXPECT_EQ (drawnMuteText(), "Muteon");
        mute = false;
        EXPECT_TRUE (testing_support::pumpMessagesUntil ([this] { return !page.muteButton.getToggleState(); }));
    }

    // A value already on when the page binds it turns the switch on.
    TEST_F (InOutPageFixture, BindingTakesTheValueAsItIs)
    {
        mute = true;
        page.addDeviceSelector (deviceManager, 2, 2, mute);
        EXPECT_TRUE (page.muteButton.getToggleState());
        EXPECT_EQ (drawnMuteText(), "Muteon");
    }

    // The label's row and the switch share one centre line; the label column ends before the switch.
    TEST_F (InOutPageFixture, LabelLinesUpWithTheSwitch)
    {
        const auto label = page.feedbackLabel.getBoundsInParent().toFloat();
        const auto button = page.muteButton.getBoundsInParent().toFloat();
        EXPECT_NEAR (label.getCentreY(), button.getCentreY(), 1.0f);
        EXPECT_LT (label.getRight(), button.getX());
        EXPECT_NEAR (button.getX(), 0.32f * 780.0f, 1.0f);
    }

    /** A page whose selector is a plain component that reports its deletion. */
    struct PageWithSelector : HVStandaloneInOutSettingsComponent
    {
        struct Selector : juce::Component
        {
            explicit Selector (int& deletionsToCount)
                : deletions (deletionsToCount)
            {
            }
            ~Selector() override { ++deletions; }
            int& deletions;
        };

        std::unique_ptr<juce::Component> createDeviceSelector (juce::AudioDeviceManager&, int, int) override
        {
            return std::make_unique<Selector> (deletions);
        }

        int deletions = 0;
    };

    // A second selector replaces the first; the selector sits below the switch row across the page.
    TEST_F (InOutPageFixture, SelectorIsReplacedAndPlacedBelowTheSwitchRow)
    {
        PageWithSelector withSelector;
        withSelector.setFloatBounds ({ 0.0f, 0.0f, 800.0f, 600.0f });
        withSelector.addDeviceSelector (deviceManager, 2, 2, mute);
        auto* first = withSelector.deviceSelector.get();
        ASSERT_NE (first, nullptr);
        EXPECT_TRUE (first->isVisible());
        EXPECT_EQ (first->getParentComponent(), &withSelector);

        withSelector.addDeviceSelector (deviceManager, 2, 2, mute);
        EXPECT_EQ (withSelector.deletions, 1);
        EXPECT_EQ (withSelector.getNumChildComponents(), 3);

        // e = 1.7 × 0.03 × 800 = 40.8: the selector starts 0.06 × 600 below it and leaves 0.03 × 600 free
        // at the bottom.
        const auto* selector = withSelector.deviceSelector.get();
        EXPECT_EQ (selector->getBounds(), juce::Rectangle<int> (0, 76, 800, 506));
        EXPECT_GE (selector->getY(), withSelector.muteButton.getBottom());
    }
} // namespace
