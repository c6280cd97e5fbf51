// The standalone application's tabbed settings window and the plug-in's preferences window: tab
// switching, closing by a press on the free area, the preferences layout, the keys a fresh home gets
// from the two windows, and pictures of both at the sizes a 1350-px-wide editor gives them.
#include "identifiers/CoreIdentifiers.h"
#include "settings/HVPreferencesWindow.h"
#include "settings/HVTabbedSettingsWindow.h"
#include "settings/HVToggleSettingComponent.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"

#include "DrawnText.h"
#include "support/PictureChecks.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;
using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;

namespace
{
    constexpr float editorWidth = 1350.0f;
    constexpr float editorHeight = editorWidth * 1733.0f / 2430.0f;

    /** The editor's popup width rule: a share of its width, never below 800 px unless the editor
        itself is narrower than that plus a tenth. */
    float popupWidth (float share)
    {
        const auto room = 0.9f * editorWidth;
        return room < 800.0f ? room : juce::jmax (share * editorWidth, 800.0f);
    }

    /** The height the editor gives the preferences window of width w: the sections' rows and headers,
        an inset above and below, and the title band on top. */
    float preferencesHeight (const HVSettingsComponent& settings, float w)
    {
        auto sum = 0.0f;
        for (auto* section : settings.sections)
            sum += (float)section->rows.size() * (0.045f * w + 5.0f) + 0.088f * w;
        return (2.0f * 0.025f * w + sum) / (1.0f - 0.038f);
    }

    HVToggleSettingComponent* toggleRow (HVSettingsSectionComponent* section, const juce::String& title)
    {
        return section != nullptr ? dynamic_cast<HVToggleSettingComponent*> (section->findRow (title)) : nullptr;
    }

    /** Presses a button as the pointer does and waits until the press is delivered. */
    void click (juce::Button& button)
    {
        bool delivered = false;
        button.triggerClick();
        juce::MessageManager::callAsync ([&] { delivered = true; });
        ASSERT_TRUE (pumpMessagesUntil ([&] { return delivered; }));
    }

    juce::StringArray attributeNames()
    {
        juce::StringArray names;
        if (auto root = juce::XmlDocument::parse (ProductPaths::getSettingsFile()))
            for (int i = 0; i < root->getNumAttributes(); ++i)
                names.add (root->getAttributeName (i));
        return names;
    }

    /** The window's front child, when it is the close button. */
    FloatPrecisionTextButton* closeButtonOf (HVPopupWindow& window)
    {
        return dynamic_cast<FloatPrecisionTextButton*> (window.getChildren().getLast());
    }

    /** Stands in for the editor behind the windows. */
    struct EditorStandIn : juce::Component
    {
        EditorStandIn() { setSize ((int)editorWidth, (int)std::ceil (editorHeight)); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    /** Puts the editor on the desktop for as long as it lives, and presses through its peer, so that a
        press reaches whatever component lies under it, as a real one would. */
    class OnDesktop
    {
    public:
        explicit OnDesktop (juce::Component& editorToShow)
            : editor (editorToShow)
        {
            testing_support::ignoreXErrors();
            editor.addToDesktop (0);
            editor.setVisible (true);
        }

        ~OnDesktop()
        {
            send ({ -10.0f, -10.0f }, {});
            editor.removeFromDesktop();
        }

        /** A press and release at the point, in the editor's pixels. */
        void click (juce::Point<float> p)
        {
            send (p, {});
            send (p, juce::ModifierKeys::leftButtonModifier);
            send (p, {});
        }

    private:
        void send (juce::Point<float> p, juce::ModifierKeys mods)
        {
            if (auto* peer = editor.getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        p,
                                        mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
        }

        juce::Component& editor;
    };

    /** Each test starts with no settings manager, no settings folder and no recordings folder. */
    struct SettingsWindowsTest : ::testing::Test
    {
        void SetUp() override { clean(); }
        void TearDown() override { clean(); }

        static void clean()
        {
            SettingsManager::resetForTests();
            ProductPaths::getSettingsFolder().deleteRecursively();
            ProductPaths::getDefaultRecordingsFolder().getParentDirectory().deleteRecursively();
        }

        /** Opens the window centred in the editor at the given size, as the editor does. */
        static void open (EditorStandIn& editor, HVPopupWindow& window, float w, float h)
        {
            editor.addChildComponent (window);
            window.setVisible (true);
            window.onWindowOpen();
            window.setFloatBounds ({ (editorWidth - w) / 2.0f, ((float)editor.getHeight() - h) / 2.0f, w, h });
        }

        /** The tabbed window as the standalone application opens it, in the editor stand-in. */
        HVTabbedSettingsWindow& openTabbed()
        {
            tabbed = std::make_unique<HVTabbedSettingsWindow> (true, true);
            tabbed->settingsComponent.addShowValuePopupsSettingsOption();
            tabbed->settingsComponent.showStereoOption (true);
            tabbed->settingsComponent.selectInputMode (false);
            tabbed->settingsComponent.selectDspQuality (true);
            tabbed->onWindowClose = [this] { ++closes; };

            const auto w = popupWidth (0.75f);
            open (editor, *tabbed, w, 0.72f * w);
            return *tabbed;
        }

        juce::ScopedJuceInitialiser_GUI gui;
        EditorStandIn editor;
        std::unique_ptr<HVTabbedSettingsWindow> tabbed;
        int closes = 0;
    };

    struct TabStep
    {
        const char* click; // "settings" or "in/out"
        bool settingsShown;
    };

    // The panel starts on the input/output page; each tab shows its page and hides the other, and a
    // click on the tab that is already on changes nothing.
    TEST_F (SettingsWindowsTest, TabsSwitchThePages)
    {
        auto& window = openTabbed();
        auto& tabs = window.tabs;

        const auto expectPage = [&] (bool settingsShown)
        {
            EXPECT_EQ (window.settingsComponent.isVisible(), settingsShown);
            EXPECT_EQ (window.inOutSettingsComponent->isVisible(), !settingsShown);
            EXPECT_EQ (tabs.settingsTab.getToggleState(), settingsShown);
            EXPECT_EQ (tabs.inOutTab.getToggleState(), !settingsShown);
        };

        EXPECT_EQ (window.inOutSettingsComponent, &tabs.inOutPage);
        EXPECT_EQ (window.settingsComponent.getParentComponent(), &tabs);
        expectPage (false);

        const TabStep steps[] = {
            { "settings", true }, { "settings", true }, { "in/out", false },
            { "in/out", false },  { "settings", true }, { "in/out", false },
        };
        for (size_t i = 0; i < std::size (steps); ++i)
        {
            SCOPED_TRACE (juce::String ((int)i) + ": " + steps[i].click);
            click (juce::String (steps[i].click) == "settings" ? (juce::Button&)tabs.settingsTab : tabs.inOutTab);
            expectPage (steps[i].settingsShown);
        }
        EXPECT_EQ (closes, 0);
    }

    TEST_F (SettingsWindowsTest, TabsAreNamedAndGroupedAndTheCloseButtonIsOnTop)
    {
        auto& window = openTabbed();
        const auto names = HVComponentNames::getInstance();

        const struct
        {
            juce::Button& tab;
            const ComponentText& text;
        } cases[] = { { window.tabs.inOutTab, names->inputOutput },
                      { window.tabs.settingsTab, names->generalSettings } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.text.name);
            EXPECT_EQ (c.tab.getName(), c.text.name);
            EXPECT_EQ (c.tab.getDescription(), c.text.description);
            EXPECT_EQ (c.tab.getHelpText(), c.text.helpText);
            EXPECT_EQ (c.tab.getRadioGroupId(), 522);
            EXPECT_TRUE (c.tab.isVisible());
        }

        // The close button is the front child, over the panel.
        auto* closeButton = closeButtonOf (window);
        ASSERT_NE (closeButton, nullptr);
        EXPECT_EQ (closeButton->getName(), names->close.name);
        EXPECT_FALSE (window.isOpaque());
    }

    // The window paints nothing of its own: the free area stays clear over the editor. The panel is
    // black under the tabs, and the input/output page is filled in the settings colour.
    TEST_F (SettingsWindowsTest, PanelAndPagesPaintTheirOwnAreas)
    {
        auto& window = openTabbed();
        const auto colours = HVColors::getInstance();
        const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        const auto w = (float)window.getWidth(), h = (float)window.getHeight();

        const struct
        {
            const char* where;
            juce::Point<float> at; // share of the window's size
            juce::Colour colour;
        } cases[] = {
            { "band above the panel", { 0.5f, 0.02f }, juce::Colours::transparentBlack },
            { "strip right of the panel", { 0.99f, 0.5f }, juce::Colours::transparentBlack },
            { "tab column below the tabs", { 0.09f, 0.8f }, colours->windowBackground },
            { "input/output page", { 0.6f, 0.7f }, colours->panelBackground },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.where);
            EXPECT_EQ (image.getPixelAt ((int)(c.at.x * w), (int)(c.at.y * h)), c.colour);
        }
    }

    /** The centre of a component, in the editor's pixels. */
    juce::Point<float> centreInEditor (juce::Component& c, juce::Component& editor)
    {
        return editor.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    // Only a press on the window itself, around the panel, closes it: a press on a tab, a row or a
    // page does not.
    TEST_F (SettingsWindowsTest, PressOnTheFreeAreaClosesTheWindow)
    {
        auto& window = openTabbed();
        OnDesktop desktop (editor);
        const auto area = window.getBounds().toFloat();
        auto& settings = window.settingsComponent;

        const struct
        {
            const char* where;
            std::function<juce::Point<float>()> point;
            bool onSettingsPage, closes;
        } cases[] = {
            { "settings tab", [&] { return centreInEditor (window.tabs.settingsTab, editor); }, false, false },
            { "in/out page", [&] { return centreInEditor (window.tabs.inOutPage, editor); }, false, false },
            { "mute switch", [&] { return centreInEditor (window.tabs.inOutPage.muteButton, editor); }, false, false },
            { "row label",
              [&] { return centreInEditor (toggleRow (settings.getAudioSection(), "DSP quality:")->label, editor); },
              true,
              false },
            { "in/out tab", [&] { return centreInEditor (window.tabs.inOutTab, editor); }, true, false },
            { "band above the panel",
              [&] { return juce::Point<float> (area.getCentreX(), area.getY() + 0.02f * area.getHeight()); },
              false,
              true },
            { "strip right of the panel",
              [&] { return juce::Point<float> (area.getRight() - 0.01f * area.getWidth(), area.getCentreY()); },
              true,
              true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.where);
            window.setVisible (true);
            window.tabs.settingsTab.setToggleState (c.onSettingsPage, juce::sendNotificationSync);
            window.tabs.inOutTab.setToggleState (!c.onSettingsPage, juce::sendNotificationSync);
            ASSERT_EQ (settings.isVisible(), c.onSettingsPage);
            const auto closesBefore = closes;

            desktop.click (c.point());
            if (c.closes)
            {
                EXPECT_TRUE (pumpMessagesUntil ([&] { return !window.isVisible(); }));
                EXPECT_EQ (closes, closesBefore + 1);
            }
            else
            {
                pumpMessages (100);
                EXPECT_TRUE (window.isVisible());
                EXPECT_EQ (closes, closesBefore);
            }
        }
    }

    // A window 1000 × 720: the panel leaves a band of 0.04 of the height on top and 0.025 of the width
    // on the right, where the close button sits in the corner; inside the panel the tabs stack on the
    // left, a fifth of the width wide, and both pages share the rest.
    TEST_F (SettingsWindowsTest, TabbedLayout)
    {
        auto& window = openTabbed();
        window.setFloatBounds ({ 100.0f, 100.0f, 1000.0f, 720.0f });
        auto& tabs = window.tabs;

        const auto exact = [] (const auto& c) { return c.floatLocalBounds + c.getPosition().toFloat(); };
        const auto near = [] (juce::Rectangle<float> a, juce::Rectangle<float> b)
        {
            EXPECT_NEAR (a.getX(), b.getX(), 1.0e-3f);
            EXPECT_NEAR (a.getY(), b.getY(), 1.0e-3f);
            EXPECT_NEAR (a.getWidth(), b.getWidth(), 1.0e-3f);
            EXPECT_NEAR (a.getHeight(), b.getHeight(), 1.0e-3f);
        };

        near (exact (tabs), { 0.0f, 28.8f, 975.0f, 691.2f });
        auto* closeButton = closeButtonOf (window);
        ASSERT_NE (closeButton, nullptr);
        near (exact (*closeButton), { 975.0f, 0.0f, 25.0f, 25.0f });

        // Inside the panel, positions count from its exact origin.
        const auto o = tabs.floatLocalBounds.getPosition();
        const auto t = 0.0025f * 691.2f;
        EXPECT_NEAR (tabs.outlineThickness, t, 1.0e-4f);
        EXPECT_NEAR (tabs.cornerSize, 0.005f * 691.2f, 1.0e-4f);
        near (exact (tabs.inOutTab), juce::Rectangle<float> { t, t, 0.19f * 975.0f, 0.13f * 691.2f } + o);
        near (exact (tabs.settingsTab),
              juce::Rectangle<float> { t, t + 0.13f * 691.2f, 0.19f * 975.0f, 0.13f * 691.2f } + o);
        const auto page =
            juce::Rectangle<float> { t + 0.19f * 975.0f, t, 975.0f - 2.0f * t - 0.19f * 975.0f, 691.2f - 2.0f * t } + o;
        near (exact (tabs.inOutPage), page);
        near (exact (window.settingsComponent), page);
    }
} // namespace

namespace
{
    // The layout ratios follow the number of sections the settings body has when the window is built:
    // exactly one gives a shallow window with the close button above it.
    TEST_F (SettingsWindowsTest, PreferencesRatiosFollowTheSectionCount)
    {
        const struct
        {
            bool showRecording, showDspQuality;
            int sections;
            float contentHeight, closeOffsetY;
        } cases[] = {
            { false, true, 1, 0.2f, -1.1f },
            { true, false, 1, 0.2f, -1.1f },
            { true, true, 2, 0.33f, -0.7f },
            { false, false, 0, 0.33f, -0.7f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String ("recording ") + (c.showRecording ? "on" : "off") + ", DSP quality "
                          + (c.showDspQuality ? "on" : "off"));
            HVPreferencesWindow window (c.showRecording, c.showDspQuality);
            ASSERT_NE (window.preferences, nullptr);
            EXPECT_EQ (window.preferences->settings.sections.size(), c.sections);
            EXPECT_FLOAT_EQ (window.contentHeightRatio, c.contentHeight);
            EXPECT_FLOAT_EQ (window.quitButtonSizeRatio, 3.0f / 70.0f);
            EXPECT_FLOAT_EQ (window.quitButtonOffsetX, -0.2f);
            EXPECT_FLOAT_EQ (window.quitButtonOffsetY, c.closeOffsetY);

            // Adding the value row later keeps the ratios.
            window.preferences->settings.addShowValuePopupsSettingsOption();
            EXPECT_FLOAT_EQ (window.contentHeightRatio, c.contentHeight);
        }
    }

    TEST_F (SettingsWindowsTest, PreferencesSectionExistsOnlyOnceTheValueRowIsAdded)
    {
        HVPreferencesWindow window (true, true);
        auto& settings = window.preferences->settings;
        EXPECT_EQ (settings.getPreferencesSection(), nullptr);

        settings.addShowValuePopupsSettingsOption();
        auto* section = settings.getPreferencesSection();
        ASSERT_NE (section, nullptr);
        EXPECT_EQ (section->getSectionName(), "Preferences");
        EXPECT_NE (section->findRow ("Show values:"), nullptr);
    }

    // The title reads above the settings: the settings start below a band of 0.038 of the window's
    // height, and the title is centred in that band.
    TEST_F (SettingsWindowsTest, PreferencesTitleShowsAboveTheSettings)
    {
        HVPreferencesWindow window (false, true);
        auto& preferences = *window.preferences;
        auto& settings = preferences.settings;
        settings.addShowValuePopupsSettingsOption();

        const auto w = popupWidth (0.6f);
        const auto h = preferencesHeight (settings, w);
        window.contentHeightRatio = h / w;
        open (editor, window, w, h);

        const auto band = 0.038f * h;
        EXPECT_NEAR (preferences.titleHeight, band, 1.0e-3f);
        EXPECT_EQ (preferences.title.getText(), "Audio Settings");
        EXPECT_TRUE (preferences.title.isVisible());

        const auto top = (float)preferences.getY() + preferences.floatLocalBounds.getY();
        const auto titleArea = preferences.title.getBoundsInParent().toFloat();
        const auto settingsTop = (float)settings.getY() + settings.floatLocalBounds.getY();
        EXPECT_NEAR (settingsTop - top, band, 1.0e-3f);
        EXPECT_LE (titleArea.getBottom(), (float)settings.getY() + 1.0f);
        EXPECT_NEAR (titleArea.getCentreY() - top, band / 2.0f, 1.0f);
        EXPECT_NEAR (titleArea.getCentreX(), w / 2.0f, 1.0f);
        EXPECT_NEAR (titleArea.getHeight(), 0.8f * band, 1.0f);

        // The content fills the window, and the last section ends above the bottom inset.
        EXPECT_NEAR ((float)preferences.getBottom(), (float)window.getHeight(), 1.0f);
        auto* last = settings.sections.getLast();
        EXPECT_LE ((float)(last->getBottom() + settings.getY()), h - 0.025f * w + 1.0f);

        // Nothing covers the title: it is drawn, on a band in the settings' colour.
        EXPECT_TRUE (testing_support::drawnTextLines (preferences).contains ("AudioSettings"));
        const auto image = preferences.createComponentSnapshot ({ 0, 0, 20, (int)band }, true, 1.0f);
        EXPECT_EQ (image.getPixelAt (5, (int)(band / 2.0f)), HVColors::getInstance()->panelBackground);
    }

    // On a fresh home the two windows the editor builds write their keys in a fixed order: the
    // recordings folder (standalone only), then the value pop-ups choice; a later format choice
    // comes after them.
    TEST_F (SettingsWindowsTest, FreshHomeGetsTheKeysInTheEditorsOrder)
    {
        const struct
        {
            const char* host;
            bool standalone;
            juce::StringArray keys;
        } cases[] = {
            { "standalone", true, { ids::recFolderDir, ids::dontShowValuePopups } },
            { "plug-in", false, { ids::dontShowValuePopups } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.host);
            clean();
            HVTabbedSettingsWindow settingsWindow (c.standalone, true);
            HVPreferencesWindow preferencesWindow (c.standalone, true);
            if (c.standalone)
                settingsWindow.settingsComponent.addShowValuePopupsSettingsOption();
            preferencesWindow.preferences->settings.addShowValuePopupsSettingsOption();

            auto& manager = *SettingsManager::getInstance();
            EXPECT_EQ (attributeNames(), c.keys);
            EXPECT_EQ (manager.getString (ids::dontShowValuePopups), "0");
            if (!c.standalone)
                continue;

            EXPECT_EQ (manager.getString (ids::recFolderDir),
                       ProductPaths::getDefaultRecordingsFolder().getFullPathName());
            auto* format = toggleRow (settingsWindow.settingsComponent.getRecordingSection(), "Format:");
            ASSERT_NE (format, nullptr);
            click (format->secondButton);
            auto keys = c.keys;
            keys.add (ids::recOggFormat);
            EXPECT_EQ (attributeNames(), keys);
            EXPECT_EQ (manager.getString (ids::recOggFormat), "1");
        }
    }

    /** The window with a margin of the editor around it, wide enough for a close button that
        straddles its edge. */
    juce::Image snapshotOf (EditorStandIn& editor, juce::Component& window)
    {
        return editor.createComponentSnapshot (window.getBounds().expanded (40), true, 1.0f);
    }

    // The windows at the sizes a 1350-px-wide editor gives them: the settings window 0.75 of the
    // editor's width wide and 0.72 of that high; the preferences window 0.6 of the editor's width wide
    // (at least 800 px) and as high as its sections and title need.
    TEST_F (SettingsWindowsTest, SnapshotsShowEachPageInsideItsWindow)
    {
        using namespace testing_support;
        auto& window = openTabbed();
        auto& tabs = window.tabs;
        const auto expectPageShown = [&] (juce::Component& page, const juce::Image& picture)
        {
            EXPECT_TRUE (pictureNotBlank (picture));
            EXPECT_TRUE (
                shownInside (window, window.getLocalBounds(), { &tabs, &tabs.inOutTab, &tabs.settingsTab, &page }));
            EXPECT_TRUE (visibleDescendantsInside (tabs));
        };

        const auto inOut = snapshotOf (editor, window);
        EXPECT_TRUE (saveArtefact (inOut, "settings-tab-inout.png"));
        expectPageShown (*window.inOutSettingsComponent, inOut);

        click (tabs.settingsTab);
        ASSERT_TRUE (window.settingsComponent.isVisible());
        const auto settingsPage = snapshotOf (editor, window);
        EXPECT_TRUE (saveArtefact (settingsPage, "settings-tab-settings.png"));
        expectPageShown (window.settingsComponent, settingsPage);

        const auto page = editor.getLocalArea (&window.settingsComponent, window.settingsComponent.getLocalBounds())
                          - window.getBounds().expanded (40).getPosition();
        EXPECT_GT (pixelMismatches (inOut, settingsPage, page), page.getWidth() * page.getHeight() / 20);
        window.setVisible (false);

        // A plug-in on a stereo track.
        HVPreferencesWindow preferences (false, true);
        auto& settings = preferences.preferences->settings;
        settings.addShowValuePopupsSettingsOption();
        settings.showStereoOption (true);
        settings.selectInputMode (false);
        settings.selectDspQuality (true);

        const auto w = popupWidth (0.6f);
        const auto h = preferencesHeight (settings, w);
        preferences.contentHeightRatio = h / w;
        preferences.quitButtonOffsetY = settings.sections.size() == 1 ? -1.1f : -0.85f;
        open (editor, preferences, w, h);
        const auto preferencesPicture = snapshotOf (editor, preferences);
        EXPECT_TRUE (saveArtefact (preferencesPicture, "preferences-window.png"));

        ASSERT_NE (preferences.preferences, nullptr);
        auto& content = *preferences.preferences;
        EXPECT_TRUE (pictureNotBlank (preferencesPicture));
        EXPECT_TRUE (shownInside (preferences, preferences.getLocalBounds(), { &content, &content.title, &settings }));
        EXPECT_TRUE (visibleDescendantsInside (content));
    }
} // namespace
