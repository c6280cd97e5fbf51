/*
 * Builds the real standalone window around a stub processor and checks its muted-input bar,
 * layout, resize limits, menu actions, audio settings and stored position. The tests make their
 * windows through makeWindow(), which hands over the fixture's property set. The window and the
 * plugin factory read the fixture at construction, so stored values and editorSize have to be set
 * before that call. Menu choices go straight into handleMenuResult() and file dialogs are replaced
 * by lambdas, so no test waits for a user. A change of the mute value arrives through the message
 * loop, which is why the tests pump messages before they look at its effect.
 */
#include "StandaloneTestSupport.h"

#include "standalone/StandaloneDeviceTypes.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    using testing_support::PassThroughProcessor;
    using Window = juce::HalvaneStandaloneFilterWindow;

    /** The main window on the pass-through processor with an 800 x 600 editor, its properties in a
        set the test keeps. */
    struct FilterWindowTest : ::testing::Test
    {
        void SetUp() override
        {
            testing_support::ignoreXErrors();
            // The project's own device, not the machine's: these tests are about the window.
            ::setenv (hv::dummyAudioVariable, "1", 1);
        }

        // The windows are locals of the test bodies, so they are gone before this runs and the
        // variable stays set for their whole life.
        void TearDown() override { ::unsetenv (hv::dummyAudioVariable); }

        // The window keeps using the fixture's settings without owning them, so it must not
        // outlive the fixture. Call this last in a test's preparation: values stored afterwards
        // miss the start-up code.
        std::unique_ptr<Window> makeWindow()
        {
            auto window = std::make_unique<Window> ("Window test", juce::Colours::darkgrey, &settings, false);
            // The device is closed at once so that its callbacks do not run alongside the checks
            // on the window.
            window->getDeviceManager().closeAudioDevice();
            return window;
        }

        static Window::MainContentComponent& content (Window& w) { return *w.getMainContent(); }

        // The order is width, height, minimum width, minimum height, maximum width, maximum
        // height. An empty optional makes a processor that brings no editor of its own.
        std::optional<PassThroughProcessor::EditorSize> editorSize =
            PassThroughProcessor::EditorSize { 800, 600, 400, 300, 1600, 1200 };

        // The lambda runs for each processor created, including the one a reset makes, and reads
        // editorSize at that moment rather than when the fixture was built.
        testing_support::ScopedPluginFactory factory { [this]
                                                       {
                                                           auto* p = new PassThroughProcessor();
                                                           p->editorSize = editorSize;
                                                           return p;
                                                       } };
        // Empty at the start of each test, because the framework builds a new fixture per test.
        // Within one test it carries over from window to window, so loops overwrite the keys they
        // depend on.
        juce::PropertySet settings;
    };

    TEST_F (FilterWindowTest, MutedInputAddsTheYellowBarAboveTheEditorAndUnmutingTakesItAway)
    {
        // Nothing is stored, so the input starts muted and the bar is already up.
        auto window = makeWindow();
        auto& c = content (*window);
        auto& bar = c.getNotification();
        ASSERT_NE (c.getEditor(), nullptr);

        // (int) (0.04 * 600) = 24; margin (int) (0.1 * 24) = 2; button (int) (3.3 * 20) = 66.
        EXPECT_EQ (c.getHeight(), 624);
        EXPECT_EQ (c.getWidth(), 800);
        EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 800, 24));
        // The parts tile the bar: the label covers x 2 to 732 (800 - 4 - 66 = 730 wide), the
        // button starts at 732 and ends at 798, and both are 24 - 2 * 2 = 20 high.
        EXPECT_EQ (bar.settingsButton.getBounds(), juce::Rectangle<int> (800 - 2 - 66, 2, 66, 20));
        EXPECT_EQ (bar.notificationLabel.getBounds(), juce::Rectangle<int> (2, 2, 800 - 4 - 66, 20));
        EXPECT_EQ (bar.notificationLabel.getText(), "Input muted to avoid feedback");
        EXPECT_EQ (bar.settingsButton.getButtonText(), "Settings");
        EXPECT_EQ (c.getEditor()->getBounds(), juce::Rectangle<int> (0, 24, 800, 600));
        EXPECT_EQ (window->getContentComponent()->getHeight(), 624);

        const auto muted = c.createComponentSnapshot ({ 0, 0, 800, 24 }, false);
        testing_support::saveArtefact (c.createComponentSnapshot (c.getLocalBounds(), false),
                                       "standalone_window_muted.png");
        // Row 0 lies above the label and the button, which start at y = 2, so this pixel shows the
        // bar's own background and no text.
        EXPECT_EQ (muted.getPixelAt (400, 0), juce::Colour (250, 250, 210));

        // Only the value changes here; the layout follows once the message loop delivers the
        // change, so the height is waited for rather than read at once.
        window->getPluginHolder()->shouldMuteInput = false;
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return c.getHeight() == 600; }));

        EXPECT_EQ (bar.notificationLabel.getText(), "");
        EXPECT_FALSE (bar.inputMuted);
        // A bar that is off shrinks to 1 x 1 instead of to nothing, yet takes no space: the editor
        // starts at y = 0 and the content is exactly 600 high.
        EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 1, 1));
        EXPECT_EQ (c.getEditor()->getBounds(), juce::Rectangle<int> (0, 0, 800, 600));
        // muteInput is the atomic flag kept apart from the shouldMuteInput value, so it is checked
        // on its own.
        EXPECT_FALSE (window->getPluginHolder()->muteInput.load());

        // Muting again from elsewhere brings the bar back.
        window->getPluginHolder()->shouldMuteInput = true;
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return c.getHeight() == 624; }));
        EXPECT_EQ (bar.getHeight(), 24);
    }

    /** What the bar must show for the given mute value, checked as soon as the content exists. */
    void expectBarShows (Window& window, bool muted, const char* pictureName = nullptr)
    {
        auto& c = *window.getMainContent();
        auto& bar = c.getNotification();
        // A fatal failure here returns from this helper alone; the calling test carries on with
        // its next statement.
        ASSERT_NE (c.getEditor(), nullptr);

        EXPECT_EQ ((bool)window.getPluginHolder()->getMuteInputValue().getValue(), muted);
        EXPECT_EQ (bar.inputMuted, muted);
        EXPECT_EQ (bar.notificationLabel.getText(), muted ? "Input muted to avoid feedback" : "");
        EXPECT_EQ (bar.getBounds(), muted ? juce::Rectangle<int> (0, 0, 800, 24) : juce::Rectangle<int> (0, 0, 1, 1));
        EXPECT_EQ (c.getEditor()->getBounds(), juce::Rectangle<int> (0, muted ? 24 : 0, 800, 600));
        EXPECT_EQ (c.getHeight(), muted ? 624 : 600);

        const auto picture = c.createComponentSnapshot (c.getLocalBounds(), false);
        // With the bar on, (400, 10) lies within its 24 rows; with it off, the same point lies on
        // the editor. This checks what is painted, where the lines above check only bounds and
        // flags.
        EXPECT_EQ (picture.getPixelAt (400, 10) == juce::Colour (250, 250, 210), muted);
        if (pictureName != nullptr)
            testing_support::saveArtefact (picture, pictureName);
    }

    // The steps share one window and build on each other: the first two need the input unmuted,
    // "mute" prepares the two after it, and "unmute" goes back. Changing their order changes the
    // expected mute values.
    TEST_F (FilterWindowTest, BarShowsTheRealMuteValueAtStartAfterResetLoadingAndToggling)
    {
        // A state file for the pass-through processor, which takes any bytes.
        const auto stateFile = testing_support::scratchFile ("bar-state.bin");
        // Writes the six characters without a terminator, which is the length the comparison at
        // the end of the test uses.
        ASSERT_TRUE (stateFile.replaceWithText ("loaded"));

        // Each step runs, then the bar is checked at once: no message loop in between, so nothing
        // delivered later can put right what the step showed.
        const struct
        {
            // Serves as the trace text and also picks the step whose picture is saved, so renaming
            // "reset while unmuted" means changing the comparison below too.
            const char* step;
            std::function<void (Window&)> run;
            bool muted;
        } steps[] = {
            { "reset while unmuted", [] (Window& w) { w.handleMenuResult (Window::resetStateItem); }, false },
            { "load while unmuted", [] (Window& w) { w.handleMenuResult (Window::loadStateItem); }, false },
            { "mute",
              [] (Window& w)
              {
                  // Mute and unmute change only the value, so they pump messages themselves to
                  // have it delivered. The reset and load steps do not pump, because the bar must
                  // be right as soon as they return.
                  w.getPluginHolder()->shouldMuteInput = true;
                  testing_support::pumpMessages (50);
              },
              true },
            { "reset while muted", [] (Window& w) { w.handleMenuResult (Window::resetStateItem); }, true },
            { "load while muted", [] (Window& w) { w.handleMenuResult (Window::loadStateItem); }, true },
            { "unmute",
              [] (Window& w)
              {
                  w.getPluginHolder()->shouldMuteInput = false;
                  testing_support::pumpMessages (50);
              },
              false },
        };

        // First start with the mute stored as off: no bar from the very first picture.
        settings.setValue ("shouldMuteInput", false);
        auto window = makeWindow();
        {
            SCOPED_TRACE ("first start, stored unmuted");
            expectBarShows (*window, false, "standalone_bar_first_start_unmuted.png");
        }

        for (const auto& s : steps)
        {
            SCOPED_TRACE (s.step);
            auto* holder = window->getPluginHolder();
            holder->dialogs.chooseFile =
                [&] (const juce::String&, const juce::File&, const juce::String&, bool, auto done)
            { done (stateFile); };

            s.run (*window);
            expectBarShows (*window,
                            s.muted,
                            juce::String (s.step) == "reset while unmuted" ? "standalone_bar_after_reset_unmuted.png"
                                                                           : nullptr);

            // The audio thread's flag follows the same value.
            EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return holder->muteInput.load() == s.muted; }));
            // Later deliveries leave the bar as it is.
            testing_support::pumpMessages (30);
            // The second check catches a late message that would switch the bar to a wrong state
            // after the first check had passed.
            expectBarShows (*window, s.muted);
        }

        // The last reset comes before "load while muted", so these bytes can only come from that
        // load. They show that the load really happened and that unmuting left the state alone.
        EXPECT_EQ (testing_support::passThrough (*window->getPluginHolder()).state, juce::MemoryBlock ("loaded", 6));
    }

    // With no stored value the input counts as muted, so a first start cannot feed the microphone
    // back into the speakers.
    TEST_F (FilterWindowTest, FirstStartWithNothingStoredShowsTheBar)
    {
        auto window = makeWindow();
        expectBarShows (*window, true);
    }

    TEST_F (FilterWindowTest, ResizeLimitsFollowTheEditorsAndNeverGoBelowTenByTen)
    {
        struct Case
        {
            PassThroughProcessor::EditorSize editor;
            bool muted;
        };

        // The limits 400 x 300 lie well above the floor of ten, while 0 x 0 leaves only the
        // window's own frame and bars, where the floor may matter. Both run with and without the
        // bar, since it changes the height.
        for (const auto& row : { Case { { 800, 600, 400, 300, 1600, 1200 }, true },
                                 Case { { 800, 600, 400, 300, 1600, 1200 }, false },
                                 Case { { 800, 600, 0, 0, 5000, 5000 }, true },
                                 Case { { 800, 600, 0, 0, 5000, 5000 }, false } })
        {
            SCOPED_TRACE (juce::String (row.editor.minWidth) + (row.muted ? " muted" : " unmuted"));
            // Has to precede makeWindow(), as the factory reads it while the window creates its
            // processor.
            editorSize = row.editor;
            settings.setValue ("shouldMuteInput", row.muted);
            auto window = makeWindow();
            testing_support::pumpMessages (20);

            const auto lr = window->getContentComponentBorder().getLeftAndRight();
            const auto bar = row.muted ? 24 : 0;
            // Height that the window needs besides the editor: the bar if shown, the default menu
            // bar height and 4 more. A muted editor with a minimum height of 300 thus gives 300 +
            // 24 + menu bar height + 4.
            const auto extra = bar + window->getLookAndFeel().getDefaultMenuBarHeight() + 4;
            auto* limits = window->getConstrainer();
            ASSERT_NE (limits, nullptr);

            // An editor minimum of 0 leaves just the border width, so the result is 10 whenever
            // the border is narrower than that. The maximums below have no such floor.
            EXPECT_EQ (limits->getMinimumWidth(), juce::jmax (10, row.editor.minWidth + lr));
            EXPECT_EQ (limits->getMinimumHeight(), juce::jmax (10, row.editor.minHeight + extra));
            EXPECT_GE (limits->getMinimumWidth(), 10);
            EXPECT_GE (limits->getMinimumHeight(), 10);
            EXPECT_EQ (limits->getMaximumWidth(), row.editor.maxWidth + lr);
            EXPECT_EQ (limits->getMaximumHeight(), row.editor.maxHeight + extra);
            EXPECT_TRUE (window->isResizable());
        }
    }

    TEST_F (FilterWindowTest, ResetGivesAFreshProcessorAndEditorAndForgetsTheStoredState)
    {
        auto window = makeWindow();
        auto* holder = window->getPluginHolder();
        // Changes and saves the state so that the reset has something to forget; without a stored
        // "filterState" the final check for its absence would prove nothing.
        testing_support::passThrough (*holder).state = juce::MemoryBlock ("changed", 7);
        holder->savePluginState();
        // An empty lambda is enough: it makes the callback test as set, so finding it unset later
        // shows that the reset cleared it.
        holder->audioSettingsCallback = [] {};
        ASSERT_TRUE (settings.containsKey ("filterState"));

        // Serials are compared instead of addresses because a new processor may be allocated where
        // the deleted one was.
        const auto oldSerial = testing_support::passThrough (*holder).serial;

        window->handleMenuResult (Window::resetStateItem);

        ASSERT_NE (holder->processor.get(), nullptr);
        EXPECT_NE (testing_support::passThrough (*holder).serial, oldSerial);
        EXPECT_EQ (testing_support::passThrough (*holder).state, juce::MemoryBlock ("default", 7));
        // The player, the content and the processor each hold a link to the others. All of them
        // must name the new objects, since a link left behind would point at a deleted processor
        // or editor.
        EXPECT_EQ (holder->player.getCurrentProcessor(), holder->processor.get());
        ASSERT_NE (content (*window).getEditor(), nullptr);
        EXPECT_EQ (&content (*window).getEditor()->processor, holder->processor.get());
        EXPECT_EQ (holder->processor->getActiveEditor(), content (*window).getEditor());
        EXPECT_FALSE (settings.containsKey ("filterState"));
        // The old editor's way to its settings went with it.
        EXPECT_FALSE ((bool)holder->audioSettingsCallback);
        // Still 600 + 24: the reset replaces the processor but leaves the input muted.
        EXPECT_EQ (content (*window).getHeight(), 624);
    }

    TEST_F (FilterWindowTest, AudioSettingsUseTheEditorsCallbackAndOtherwiseAPlainDeviceSelector)
    {
        enum class Trigger
        {
            menuItem,
            settingsButton
        };

        // Both ways to the settings are run with and without an editor callback. Each combination
        // gets a new window, so a dialog opened by one cannot satisfy the check of the next.
        for (const auto trigger : { Trigger::menuItem, Trigger::settingsButton })
        {
            for (const auto withCallback : { true, false })
            {
                SCOPED_TRACE (juce::String (trigger == Trigger::menuItem ? "menu" : "button")
                              + (withCallback ? " with callback" : " without"));
                auto window = makeWindow();
                auto* holder = window->getPluginHolder();
                auto calls = 0;
                if (withCallback)
                    holder->audioSettingsCallback = [&calls] { ++calls; };

                const auto open = [&]
                {
                    // The menu result is handled directly, but triggerClick() only posts the
                    // click, so the button path needs the pumping below before anything has
                    // happened.
                    if (trigger == Trigger::menuItem)
                        window->handleMenuResult (Window::audioSettingsItem);
                    else
                        content (*window).getNotification().settingsButton.triggerClick();
                    testing_support::pumpMessages (20);
                };

                open();
                EXPECT_EQ (calls, withCallback ? 1 : 0);

                auto* dialog = window->getFallbackAudioSettingsDialog();
                if (withCallback)
                {
                    EXPECT_EQ (dialog, nullptr);
                    continue;
                }

                ASSERT_NE (dialog, nullptr);
                EXPECT_TRUE (dialog->isOnDesktop());
                auto* selector = dynamic_cast<juce::AudioDeviceSelectorComponent*> (dialog->getContentComponent());
                ASSERT_NE (selector, nullptr);
                // The selector has to work on the holder's own device manager; with another one,
                // the user's choice would not change the device that plays.
                EXPECT_EQ (&selector->deviceManager, &holder->deviceManager);

                // Asking again brings the same dialog forward instead of a second one.
                open();
                EXPECT_EQ (window->getFallbackAudioSettingsDialog(), dialog);
            }
        }
    }

    TEST_F (FilterWindowTest, UnknownOrCancelledMenuResultsDoNothing)
    {
        auto window = makeWindow();
        auto* holder = window->getPluginHolder();
        auto chooserCalls = 0;
        // Counts the calls and never invokes the completion, so save and load stop at the chooser
        // and touch no file.
        holder->dialogs.chooseFile = [&] (auto&&...) { ++chooserCalls; };
        const auto* processor = holder->processor.get();

        // A popup menu reports 0 when it is dismissed without a choice; 5 and -1 stand for results
        // that match no item.
        for (const auto result : { 0, 5, -1 })
            window->handleMenuResult (result);

        EXPECT_EQ (chooserCalls, 0);
        EXPECT_EQ (holder->processor.get(), processor);
        EXPECT_EQ (window->getFallbackAudioSettingsDialog(), nullptr);

        // Cross-check for the zero above: real items do reach the counting chooser, so it would
        // have noticed a stray call.
        window->handleMenuResult (Window::saveStateItem);
        window->handleMenuResult (Window::loadStateItem);
        EXPECT_EQ (chooserCalls, 2);
    }

    // A place stored on a display that is gone (another monitor, a larger screen) brings the window
    // back whole onto the screen there is, next to where it was.
    TEST_F (FilterWindowTest, StoredPositionPlacesTheWindowAndMinusOneHundredCentresIt)
    {
        // The user area leaves out task bars and docks, so "whole" below means not hidden behind
        // them either.
        const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

        enum class Expect
        {
            there,
            centred,
            wholeInTheCorner,
            wholeAtTheLeftEdge
        };

        struct Case
        {
            int x, y;
            Expect expect;
        };

        // The first row needs a large enough screen: the editor alone is 800 wide, so x = 123
        // takes at least 923. The two rows with -100 show that the value in either coordinate
        // centres both. On a display ending at x = 1920, a stored 2420 or 1880 both end with the
        // right edge at 1920.
        for (const auto& row : { Case { 123, 77, Expect::there },
                                 Case { -100, 77, Expect::centred },
                                 Case { 123, -100, Expect::centred },
                                 Case { display.getRight() + 500, display.getBottom() + 300, Expect::wholeInTheCorner },
                                 Case { display.getRight() - 40, display.getBottom() - 30, Expect::wholeInTheCorner },
                                 Case { -3000, 200, Expect::wholeAtTheLeftEdge } })
        {
            SCOPED_TRACE (juce::String (row.x) + ", " + juce::String (row.y));
            settings.setValue ("windowX", row.x);
            settings.setValue ("windowY", row.y);

            // Declared outside the inner block because the position is written to the settings
            // when the window is destroyed at the end of that block. What is written is the
            // corrected place: for a stored x of -3000 it is the display's left edge.
            juce::Point<int> where;
            {
                auto window = makeWindow();
                where = window->getPosition();
                const auto bounds = window->getBounds();

                switch (row.expect)
                {
                    case Expect::there:
                        EXPECT_EQ (where, juce::Point<int> (row.x, row.y));
                        break;
                    case Expect::centred:
                        EXPECT_EQ (bounds.getCentre(), display.getCentre());
                        break;
                    case Expect::wholeInTheCorner:
                        EXPECT_EQ (bounds.getBottomRight(), display.getBottomRight());
                        break;
                    case Expect::wholeAtTheLeftEdge:
                        // Only the coordinate that is off the screen is corrected: x moves to the
                        // edge and y keeps its stored 200.
                        EXPECT_EQ (where, juce::Point<int> (display.getX(), 200));
                        break;
                }
                EXPECT_TRUE (display.contains (bounds)) << bounds.toString() << " on " << display.toString();
            }

            // Stored on the way out.
            EXPECT_EQ (settings.getIntValue ("windowX"), where.x);
            EXPECT_EQ (settings.getIntValue ("windowY"), where.y);
        }
    }

    TEST_F (FilterWindowTest, ProcessorWithoutAnEditorGetsTheGenericOne)
    {
        // Emptied before the window is made, so the processor it creates offers no editor and the
        // window has to supply one.
        editorSize.reset();
        auto window = makeWindow();
        EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (content (*window).getEditor()), nullptr);
    }

    TEST_F (FilterWindowTest, OptionsButtonSitsInTheFrameworksTitleBar)
    {
        auto window = makeWindow();
        // The button is a child of the window and is placed in the title bar that the framework
        // draws, so the system's own title bar is switched off first.
        window->setUsingNativeTitleBar (false);
        window->setVisible (true);

        const auto& button = window->optionsButton;
        EXPECT_EQ (button.getParentComponent(), window.get());
        EXPECT_TRUE (button.isVisible());
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (8, 6, 60, window->getTitleBarHeight() - 8));
        // The height depends on the title bar, so this guards against a bar of 18 or less, which
        // would leave the button 10 high or lower.
        EXPECT_GT (button.getHeight(), 10);
        EXPECT_EQ (button.getButtonText(), "Options");
        EXPECT_TRUE (button.getTriggeredOnMouseDown());
    }
} // namespace
