// The editor base's settings wiring: the settings and preferences windows' sizes, the quality and
// channel-count reactions from other threads, and the input-mode and quality choices.
#include "EditorBaseFixture.h"
#include "support/AllocationCounter.h"
#include "support/PictureChecks.h"

#include "identifiers/CoreIdentifiers.h"
#include "settings/HVToggleSettingComponent.h"

#include <thread>

using namespace testing_support;
using hv::HalvaneEditorBase;

namespace
{
    using EditorSettingsTest = EditorFixture;

    // Only void functions can use ASSERT_TRUE, and a refused layout ends just this helper: the
    // calling test is marked as failed but runs on.
    void setLayout (juce::AudioProcessor& processor, int inputs, int outputs)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
        ASSERT_TRUE (processor.setBusesLayout (layout)) << inputs << " in, " << outputs << " out";
    }

    /** Runs the function on a thread of its own and waits for it. */
    template <typename Function>
    void onAnotherThread (Function&& function)
    {
        // Joining before returning keeps by-reference captures valid and makes the function's
        // writes visible to the caller. The calling thread is blocked meanwhile and dispatches no
        // messages, so a function that waited for the message thread would hang here.
        std::thread thread (std::forward<Function> (function));
        thread.join();
    }

    // A missing button counts as off, so a false result alone does not prove that the button
    // exists. The tests therefore also wait for the same or the other choice to be on.
    bool isOn (juce::Component& root, const juce::String& buttonName)
    {
        auto* button = findButton (root, buttonName);
        return button != nullptr && button->getToggleState();
    }

    // The text must match exactly, colon included. isVisible() reads the label's own flag, not
    // that of its parents, so a row counts even if the window around it is not showing.
    bool hasRow (juce::Component& root, const juce::String& labelText)
    {
        return findComponent<juce::Label> (root,
                                           [&] (juce::Label& l) { return l.isVisible() && l.getText() == labelText; })
               != nullptr;
    }

    /** Everything the host side hears of one parameter. */
    struct HostSide : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            // Runs on whichever thread changes the parameter, and the vector has no lock, so
            // changes must come from the thread that reads it.
            changes.push_back ({ index, value });
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::vector<std::pair<int, float>> changes;
    };
} // namespace

//==============================================================================
TEST_F (EditorSettingsTest, SettingsWindowIsWideAndProportioned)
{
    const struct
    {
        // The width is a different share of the editor in each case: 0.9 of 850 is 765, 0.8 of
        // 1000 is 800 and 0.75 of 2000 is 1500.
        int editorWidth;
        float width;
    } cases[] = { { 850, 765.0f }, { 1000, 800.0f }, { 2000, 1500.0f } };

    for (const auto& c : cases)
    {
        auto& e = makeEditor (c.editorWidth, true);
        e.burgerMenu.settingsButton.onClick();

        EXPECT_TRUE (e.settingsWindow.isVisible());
        // Comparing the whole mask, not just testing one bit, also proves that no other popup is
        // marked as open.
        EXPECT_EQ (e.openPopupMask, HalvaneEditorBase::settingsWindowBit);
        EXPECT_TRUE (e.backgroundVeil.isVisible());
        EXPECT_FLOAT_EQ (e.settingsWindow.floatBounds.getWidth(), c.width) << c.editorWidth;
        EXPECT_FLOAT_EQ (e.settingsWindow.floatBounds.getHeight(), 0.72f * c.width) << c.editorWidth;
        EXPECT_FALSE (e.preferencesWindow.isVisible());

        e.closeAllPopups();
        EXPECT_EQ (e.openPopupMask, 0);
        EXPECT_FALSE (e.backgroundVeil.isVisible());
    }
}

TEST_F (EditorSettingsTest, PreferencesHeightFollowsTheSections)
{
    // Each section adds rows × (0.045 w + 5) + 0.088 w; the title band takes 0.038 of the height.
    // At W = 1000 the window is 800 wide: a one-row section adds 111.4, a two-row one 152.4.
    const struct
    {
        // With w = 800 a row takes 0.045 × 800 + 5 = 41 and a section's fixed part 0.088 × 800 =
        // 70.4, hence 111.4 for one row and 82 + 70.4 = 152.4 for two. Dividing by 0.962 adds the
        // title band: the three heights come to about 157.4, 273.2 and 315.8.
        int inputs;
        bool withDspQuality;
        float height;
        float quitOffsetY;
    } cases[] = {
        { 1, false, (40.0f + 111.4f) / 0.962f, -1.1f },          // "Preferences" alone
        { 1, true, (40.0f + 111.4f + 111.4f) / 0.962f, -0.85f }, // "Audio" with the quality row
        { 2, true, (40.0f + 152.4f + 111.4f) / 0.962f, -0.85f }, // "Audio" with both rows
    };

    for (const auto& c : cases)
    {
        // The layout is set before the editor is made, so the number of rows is settled when the
        // window opens. This test pumps no messages, so it could not wait for a later update.
        makeProcessor (false);
        setLayout (*processor, c.inputs, 2);
        auto& e = makeEditor (1000, false, true, c.withDspQuality);

        e.burgerMenu.settingsButton.onClick();

        const auto& bounds = e.preferencesWindow.floatBounds;
        EXPECT_TRUE (e.preferencesWindow.isVisible());
        EXPECT_EQ (e.openPopupMask, HalvaneEditorBase::preferencesWindowBit);
        EXPECT_FLOAT_EQ (bounds.getWidth(), 800.0f);
        EXPECT_NEAR (bounds.getHeight(), c.height, 1e-3f) << c.inputs << " " << c.withDspQuality;
        // The ratio is height over width, about 0.197 in the first case (157.4 / 800).
        EXPECT_NEAR (e.preferencesWindow.contentHeightRatio, c.height / 800.0f, 1e-5f);
        EXPECT_FLOAT_EQ (e.preferencesWindow.quitButtonOffsetY, c.quitOffsetY);
        EXPECT_FLOAT_EQ (e.preferencesWindow.quitButtonOffsetX, -0.2f);
        // Component bounds are whole pixels while the window's own rectangle is fractional, so the
        // centre may be off by up to a pixel.
        EXPECT_NEAR (e.preferencesWindow.getBoundsInParent().toFloat().getCentreY(), e.getHeight() / 2.0f, 1.0f);
        EXPECT_FALSE (e.settingsWindow.isVisible());
    }
}

//==============================================================================
TEST_F (EditorSettingsTest, QualityChangedElsewhereReachesTheRadioOnTheMessageThread)
{
    auto& e = makeEditor (1000);
    auto& settings = e.getAudioSettingsComponent();
    // Starting from a confirmed "Normal" makes the later switch to "High" a real change and not a
    // state left by the set-up.
    processor->dspQualityParam->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return isOn (settings, "Normal (low CPU)"); }));

    // The thread has finished when this returns, but no message has been dispatched yet, so the
    // next check does not depend on timing.
    onAnotherThread ([this] { processor->dspQualityParam->setValueNotifyingHost (1.0f); });
    EXPECT_FALSE (isOn (settings, "High")) << "the radio is touched only on the message thread";

    EXPECT_TRUE (pumpMessagesUntil ([&] { return isOn (settings, "High"); }));
    EXPECT_FALSE (isOn (settings, "Normal (low CPU)"));
}

// Host automation calls the listener on the audio thread: it may neither allocate nor lock there.
TEST_F (EditorSettingsTest, QualityListenerAllocatesNothingOnTheCallingThread)
{
    auto& e = makeEditor (1000);
    auto& settings = e.getAudioSettingsComponent();
    processor->dspQualityParam->setValueNotifyingHost (1.0f);
    pumpMessages (20);

    std::size_t allocations = 0;
    onAnotherThread (
        [&]
        {
            // Building a juce::String from text allocates, so the id is made before counting
            // starts.
            const juce::String id ("DSP-Quality");
            testing_support::ScopedAllocationCount count;
            // The listener is called directly, which keeps allocations made by the parameter's own
            // notification out of the count. The parameter itself stays at 1, so setting it to 0
            // below is still a change.
            e.parameterChanged (id, 0.0f);
            allocations = count.count();
        });
    EXPECT_EQ (allocations, 0u);

    // The change still arrives on the message thread.
    processor->dspQualityParam->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return isOn (settings, "Normal (low CPU)"); }));
}

// The editor is destroyed after the change was made on another thread but before any message was
// dispatched. Pumping afterwards gives a leftover update the chance to reach the dead editor; the
// test passes if that does no harm and the parameter keeps its new value.
TEST_F (EditorSettingsTest, QualityChangeForAClosedEditorDoesNothing)
{
    makeEditor (1000);

    onAnotherThread ([this] { processor->dspQualityParam->setValueNotifyingHost (0.0f); });
    editor.reset();
    pumpMessages (50);

    EXPECT_EQ (processor->dspQualityParam->getIndex(), 0);
}

TEST_F (EditorSettingsTest, ChannelCountFromAnotherThreadShowsTheInputModeRow)
{
    makeProcessor (false);
    setLayout (*processor, 1, 2);
    auto& e = makeEditor (1000);
    auto& settings = e.getAudioSettingsComponent();
    // Refreshing by hand brings the rows in line with the mono input at once, so the row's later
    // appearance can only come from the layout change.
    e.refreshAudioSettings (settings);
    ASSERT_FALSE (hasRow (settings, "Input mode:"));

    onAnotherThread ([this] { setLayout (*processor, 2, 2); });

    EXPECT_TRUE (pumpMessagesUntil ([&] { return hasRow (settings, "Input mode:"); }));
}

//==============================================================================
TEST_F (EditorSettingsTest, InputModeChoiceWritesTheStateAndPublishesTheConfiguration)
{
    const struct
    {
        bool standalone;
        bool mono;
        int channelConfig;
    } cases[] = {
        { false, false, HalvaneProcessorBase::stereo },
        { false, true, HalvaneProcessorBase::monoToStereo },
        { true, false, HalvaneProcessorBase::stereo },
        { true, true, HalvaneProcessorBase::monoToStereo },
    };

    for (const auto& c : cases)
    {
        auto& e = makeEditor (1000, c.standalone);
        // State and published configuration both start at the opposite choice. For mono = true
        // they begin as stereo, so the checks below pass only if setMonoStatus changes both.
        processor->guiState.setProperty (hv::ids::monoInputMode, !c.mono, nullptr);
        processor->updateChannelConfig();

        e.getAudioSettingsComponent().setMonoStatus (c.mono);

        EXPECT_EQ ((bool)processor->guiState.getProperty (hv::ids::monoInputMode), c.mono) << c.standalone;
        EXPECT_EQ ((int)processor->guiState.getProperty (hv::ids::channelConfig), c.channelConfig) << c.standalone;
    }
}

TEST_F (EditorSettingsTest, QualityChoiceSetsTheParameterAndTellsTheHost)
{
    const struct
    {
        bool standalone;
        bool high;
    } cases[] = { { false, true }, { false, false }, { true, true }, { true, false } };

    for (const auto& c : cases)
    {
        auto& e = makeEditor (1000, c.standalone);
        // The parameter starts at the opposite value, and the listener is added only afterwards,
        // so this set-up change is not among those recorded.
        processor->dspQualityParam->setValueNotifyingHost (c.high ? 0.0f : 1.0f);
        HostSide host;
        processor->addListener (&host);

        e.getAudioSettingsComponent().setUltraQualityStatus (c.high);

        // The listener lives on the stack and must be removed before it goes out of scope. Doing
        // so ahead of the checks covers the early return of ASSERT_EQ too.
        processor->removeListener (&host);
        EXPECT_EQ (processor->dspQualityParam->getIndex(), c.high ? 1 : 0) << c.standalone;
        // Exactly one change: none would leave the host uninformed, two would mean a repeated
        // notification. The assertion also guards the indexing below.
        ASSERT_EQ (host.changes.size(), 1u) << c.standalone;
        EXPECT_EQ (host.changes[0].first, processor->dspQualityParam->getParameterIndex());
        EXPECT_FLOAT_EQ (host.changes[0].second, c.high ? 1.0f : 0.0f);
    }
}

TEST_F (EditorSettingsTest, MissingQualityParameterIsReportedAndTreatedAsNormal)
{
    auto& e = makeEditor (1000);
    auto* quality = processor->dspQualityParam;
    processor->dspQualityParam = nullptr;
    ScopedLogCapture log;

    // Each of these two calls meets the null parameter once, which gives the two warnings expected
    // below. Asking for high quality still leaves the radio on "Normal".
    e.getAudioSettingsComponent().setUltraQualityStatus (true);
    e.refreshAudioSettings (e.getAudioSettingsComponent());

    // The pointer is put back before any check, so the fixture gets its processor back intact
    // whatever the outcome.
    processor->dspQualityParam = quality;
    EXPECT_EQ (log.count ("Warning: dspQualityParam is nullptr"), 2);
    EXPECT_TRUE (isOn (e.getAudioSettingsComponent(), "Normal (low CPU)"));
}

TEST_F (EditorSettingsTest, SnapshotOfThePreferencesWindow)
{
    auto& e = makeEditor (1000);
    e.burgerMenu.settingsButton.onClick();
    ASSERT_TRUE (e.preferencesWindow.isVisible());

    const auto picture = e.createComponentSnapshot (e.getLocalBounds());
    // Saved before the layout checks, so the picture is there to look at when one of them fails.
    EXPECT_TRUE (saveArtefact (picture, "editor-preferences.png"));

    auto& window = e.preferencesWindow;
    ASSERT_NE (window.preferences, nullptr);
    auto& content = *window.preferences;
    // The checks go from the outside in: window within editor, content within window, then
    // everything visible within the content. The last one converts the content's area to editor
    // coordinates, because the picture shows the whole editor.
    EXPECT_TRUE (shownInside (e, e.getLocalBounds(), { &window }));
    EXPECT_TRUE (shownInside (window, window.getLocalBounds(), { &content, &content.title, &content.settings }));
    EXPECT_TRUE (visibleDescendantsInside (content));
    EXPECT_TRUE (pictureNotBlank (picture, e.getLocalArea (&content, content.getLocalBounds())));
}

TEST_F (EditorSettingsTest, RowLabelsShowTheirWholeTextAtTheSmallestEditor)
{
    for (const auto standalone : { true, false })
    {
        SCOPED_TRACE (standalone ? "settings window" : "preferences window");
        auto& e = makeEditor (500, standalone);
        e.burgerMenu.settingsButton.onClick();
        juce::Component& window = standalone ? static_cast<juce::Component&> (e.settingsWindow)
                                             : static_cast<juce::Component&> (e.preferencesWindow);
        ASSERT_TRUE (window.isVisible());

        // Every label of every row, "Show values:" among them, draws its text inside its border.
        int labels = 0;
        bool sawShowValues = false;
        // A lambda cannot name itself, so it is held in a std::function that it captures by
        // reference and calls for each child.
        std::function<void (juce::Component&)> check = [&] (juce::Component& c)
        {
            if (auto* row = dynamic_cast<hv::HVBaseSettingsComponent*> (&c))
            {
                // The row's title and a toggle row's two choices (a folder row's path is elided by
                // design).
                std::vector<hv::NimbraLabel*> rowLabels { &row->label };
                if (auto* toggle = dynamic_cast<hv::HVToggleSettingComponent*> (row))
                    rowLabels.insert (rowLabels.end(), { &toggle->firstOptionLabel, &toggle->secondOptionLabel });
                for (auto* l : rowLabels)
                {
                    // Hidden or empty labels are not counted, so they cannot help to reach the
                    // minimum checked at the end.
                    if (!l->isVisible() || l->getText().isEmpty())
                        continue;
                    ++labels;
                    sawShowValues = sawShowValues || l->getText() == "Show values:";
                    // The border takes its left and right parts from the width: a label 120 wide
                    // with 5 on each side has room for 110.
                    const auto room = l->floatLocalBounds.getWidth() - (float)l->getBorderSize().getLeftAndRight();
                    EXPECT_LE (l->getFont().getStringWidthFloat (l->getText()), room) << l->getText();
                }
            }
            for (auto* child : c.getChildren())
                check (*child);
        };
        check (window);
        // Without these two checks the test would also pass if the walk found no rows at all.
        EXPECT_GT (labels, 2);
        EXPECT_TRUE (sawShowValues);
        EXPECT_TRUE (saveArtefact (e.createComponentSnapshot (e.getLocalBounds()),
                                   juce::String (standalone ? "settings" : "preferences") + "_at_500.png"));
        e.closeAllPopups();
    }
}
