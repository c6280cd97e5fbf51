// The editor base over the product processor: size rule, popups and veil, burger menu placement,
// display check, record key and shut-down.
#include "EditorBaseFixture.h"

#include "identifiers/CoreIdentifiers.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"
#include "support/MouseEvents.h"
#include "support/PictureChecks.h"
#include "support/StubLauncher.h"

#include <algorithm>
#include <optional>

using namespace testing_support;
using hv::HalvaneEditorBase;

namespace
{
    using SizeRuleTest = EditorFixture;
    using PopupMaskTest = EditorFixture;
    using BurgerMenuLayoutTest = EditorFixture;
    using DisplayCheckTest = EditorFixture;
    using EditorLifeTest = EditorFixture;

    // Calls the veil's mouse handler directly with a left press at its centre. No message loop is
    // involved, so the callers can check the result as soon as this returns.
    void clickVeil (HalvaneEditorBase& editor)
    {
        auto& veil = editor.backgroundVeil;
        const juce::Point<float> centre { veil.getWidth() / 2.0f, veil.getHeight() / 2.0f };
        veil.mouseDown (mouseEvent (veil, centre, juce::ModifierKeys::leftButtonModifier, centre));
    }

    /** What a popup's own close button does: hide, then tell the owner. */
    void closeItself (hv::HVPopupWindow& window)
    {
        window.setVisible (false);
        window.onWindowClose();
    }
} // namespace

//==============================================================================
TEST_F (SizeRuleTest, KeepsTheRatioAndStaysWithinTheDisplay)
{
    // Zero marks an absent display or parent in the table. The loop turns it into an empty
    // optional, or leaves the editor without a parent.
    constexpr int noDisplay = 0;
    constexpr int noParent = 0;

    // The display allows a height of 0.9 times its own, while the parent rule allows the parent's
    // full height. Where both apply the smaller width wins: a 2000 px display permits 2524 and an
    // 800 px parent 1122, so 1400 becomes 1122.
    const struct
    {
        int displayHeight;
        bool parentRule;
        int parentHeight;
        int requestedWidth;
        int expectedWidth;
    } cases[] = {
        // 0.9 × 1000 / 0.713 = 1262.27 and 0.9 × 2000 / 0.713 = 2524.54
        { 1000, false, noParent, 1000, 1000 },
        { 1000, false, noParent, 1262, 1262 },
        { 1000, false, noParent, 1500, 1262 },
        { 2000, false, noParent, 2400, 2400 },
        { 2000, false, noParent, 3000, 2524 },
        { noDisplay, false, noParent, 3000, 3000 },
        // The parent-height host rule: 800 / 0.713 = 1122.02.
        { 2000, true, 800, 1400, 1122 },
        { 2000, true, 800, 1000, 1000 },
        { 2000, false, 800, 1400, 1400 },
        { 2000, true, noParent, 1400, 1400 },
    };

    for (const auto& c : cases)
    {
        // The environment is replaced before the editor is made. The starting width of 600 is
        // below all the limits in the table, so the cut under test comes from the later setSize.
        useDisplay (c.displayHeight == noDisplay ? std::nullopt : std::optional (displayOf (4000, c.displayHeight)),
                    c.parentRule);
        auto& e = makeEditor (600);

        juce::Component parent;
        if (c.parentHeight != noParent)
        {
            // The parent is 4000 px wide, so its height is the only dimension that can limit the
            // editor.
            parent.setSize (4000, c.parentHeight);
            parent.addAndMakeVisible (e);
        }

        e.setSize (c.requestedWidth, (int)(c.requestedWidth * 0.713f));

        const auto trace = juce::String (c.displayHeight) + " " + juce::String ((int)c.parentRule) + " "
                           + juce::String (c.parentHeight) + " " + juce::String (c.requestedWidth);
        EXPECT_EQ (e.getWidth(), c.expectedWidth) << trace;
        // The height follows from the width after the cut, not from the one requested. For 1262 it
        // is 0.713 x 1262 = 899.8, truncated to 899, which stays below 0.9 x 1000 = 900.
        EXPECT_EQ (e.getHeight(), (int)(0.713f * (float)c.expectedWidth)) << trace;

        // Deletes the editor while the local parent it sits in still exists, since the parent goes
        // at the end of this pass.
        editor.reset();
    }
}

// The request of 1800 x 1400 is too wide and also has the wrong ratio. The width is cut to the
// display's limit and the requested height is replaced by the one that fits the ratio.
TEST_F (SizeRuleTest, DraggingLargerIsCutAgain)
{
    useDisplay (displayOf (4000, 1000));
    auto& e = makeEditor (1000);

    e.setSize (1800, 1400);
    EXPECT_EQ (e.getWidth(), 1262);
    EXPECT_EQ (e.getHeight(), (int)(0.713f * 1262.0f));
}

// A width of zero bypasses the size rule: the height stays at 500 instead of becoming 0.713 x 0,
// and the layout hook is not called.
TEST_F (SizeRuleTest, ZeroWidthLaysNothingOut)
{
    auto& e = makeEditor (1000);
    // Making the editor already sets a size and may lay out the contents, so the test compares
    // with this count instead of zero.
    const auto layoutsBefore = e.contentLayouts;

    e.setSize (0, 500);

    EXPECT_EQ (e.contentLayouts, layoutsBefore);
    EXPECT_EQ (e.getWidth(), 0);
    EXPECT_EQ (e.getHeight(), 500);
}

//==============================================================================
TEST_F (PopupMaskTest, VeilFollowsTheOpenPopups)
{
    enum Action
    {
        openAbout,
        closeAbout,
        openGate,
        closeGate,
        openPreferences,
        closePreferences,
        markRecording,
        veilClick
    };

    // One action with the state expected right after it. The mask is a sum of popup bits: 0x08 for
    // the gate, 0x20 for about and 0x40 for the recorder, so all three together give 0x68.
    struct Step
    {
        Action action;
        int mask;
        bool veil;
    };

    const std::vector<std::vector<Step>> sequences = {
        // Closing about leaves the gate's veil; closing the gate then hides it.
        { { openAbout, 0x20, true }, { openGate, 0x28, true }, { closeAbout, 0x08, true }, { closeGate, 0, false } },
        { { openGate, 0x08, true }, { closeGate, 0, false }, { closeGate, 0, false } },
        { { openGate, 0x08, true }, { openAbout, 0x28, true }, { veilClick, 0, false } },
        // A veil click leaves the recorder's popup, and so the veil.
        { { markRecording, 0x40, true },
          { openAbout, 0x60, true },
          { openGate, 0x68, true },
          { veilClick, 0x40, true } },
    };

    for (size_t s = 0; s < sequences.size(); ++s)
    {
        // A new editor for each sequence, so the mask, the veil and the recorded veil changes
        // start afresh.
        auto& e = makeEditor (1000);

        for (size_t i = 0; i < sequences[s].size(); ++i)
        {
            const auto& step = sequences[s][i];
            switch (step.action)
            {
                case openAbout:
                    e.burgerMenu.aboutButton.onClick();
                    break;
                case closeAbout:
                    closeItself (e.aboutWindow);
                    break;
                case openGate:
                    e.burgerMenu.gateButton.onClick();
                    break;
                case closeGate:
                    // An open window closes as its own button would close it. The second closeGate
                    // in a row finds it hidden and calls the editor's hide method directly, which
                    // shows that hiding twice clears the bit and does not toggle it back to 0x08.
                    if (e.gateSettingsWindow.isVisible())
                        closeItself (e.gateSettingsWindow);
                    else
                        e.hideGateSettingsWindow();
                    break;
                case openPreferences:
                    e.burgerMenu.settingsButton.onClick();
                    break;
                case closePreferences:
                    closeItself (e.preferencesWindow);
                    break;
                case markRecording:
                    // No recorder window is opened here; the bit is set by hand and the veil then
                    // requested. This is enough to show that a veil click keeps the 0x40 bit and,
                    // with it, the veil.
                    e.setPopupFlag (HalvaneEditorBase::recordingPopupBit, true);
                    e.showBackgroundVeil();
                    break;
                case veilClick:
                    clickVeil (e);
                    break;
            }

            const auto trace = "sequence " + juce::String ((int)s) + " step " + juce::String ((int)i);
            EXPECT_EQ (e.openPopupMask, step.mask) << trace;
            EXPECT_EQ (e.backgroundVeil.isVisible(), step.veil) << trace;
            // The windows and their mask bits must agree after each step, including steps that act
            // on another popup.
            EXPECT_EQ (e.aboutWindow.isVisible(), e.isPopupFlagSet (HalvaneEditorBase::aboutWindowBit)) << trace;
            EXPECT_EQ (e.gateSettingsWindow.isVisible(), e.isPopupFlagSet (HalvaneEditorBase::gateWindowBit)) << trace;
            EXPECT_EQ (e.preferencesWindow.isVisible(), e.isPopupFlagSet (HalvaneEditorBase::preferencesWindowBit))
                << trace;
            if (step.veil)
            {
                // The veil's bounds matter only while it is shown, when it has to cover the whole
                // editor.
                EXPECT_EQ (e.backgroundVeil.getBounds(), e.getLocalBounds()) << trace;
            }
            // The record is empty until the veil first changes, and back() on an empty vector is
            // undefined.
            if (!e.veilChanges.empty())
            {
                EXPECT_EQ (e.veilChanges.back(), step.veil) << trace;
            }
        }
    }
}

// A higher child index means nearer to the front in JUCE. The test runs for both wrapper types,
// because the application uses settingsWindow where the plug-in uses preferencesWindow.
TEST_F (PopupMaskTest, PopupsLieAboveTheVeil)
{
    for (const auto standalone : { false, true })
    {
        auto& e = makeEditor (1000, standalone);
        const auto veil = e.getIndexOfChildComponent (&e.backgroundVeil);
        // The two windows have different types, so one branch is cast to juce::Component to give
        // the conditional a common type.
        juce::Component& settings = standalone ? static_cast<juce::Component&> (e.settingsWindow) : e.preferencesWindow;
        juce::Component& unused = standalone ? static_cast<juce::Component&> (e.preferencesWindow) : e.settingsWindow;

        // The index is -1 if the veil is not a child. Without this stop, any popup that is a child
        // would count as lying above it.
        ASSERT_GE (veil, 0);
        for (auto* popup : std::initializer_list<juce::Component*> {
                 &e.burgerMenu, &e.aboutWindow, &settings, &e.gateSettingsWindow })
            EXPECT_GT (e.getIndexOfChildComponent (popup), veil) << standalone;
        EXPECT_EQ (unused.getParentComponent(), nullptr) << standalone;
    }
}

// Opens one popup and closes it through the veil. The product's hook must run exactly once, and
// comparing the whole vector also catches a repeated show or hide notification.
TEST_F (PopupMaskTest, VeilClickClosesTheProductsPopupsFirst)
{
    auto& e = makeEditor (1000);
    e.burgerMenu.aboutButton.onClick();

    clickVeil (e);

    EXPECT_EQ (e.editorPopupCloses, 1);
    EXPECT_EQ (e.veilChanges, (std::vector<bool> { true, false }));
}

// The expected about width is 0.69 of the editor's, at least 800 and at most 0.9 of the editor. At
// 1000 the 690 is raised to 800; at 850 that minimum does not fit and the width is 765.
TEST_F (PopupMaskTest, PopupsAreCentredAtTheirWidths)
{
    const struct
    {
        int editorWidth;
        float aboutWidth;
        float gateWidth;
    } cases[] = {
        { 850, 765.0f, 765.0f }, // 0.9 × 850, below the 800-px minimum
        { 1000, 800.0f, 840.0f },
        { 2000, 1380.0f, 1680.0f },
    };

    for (const auto& c : cases)
    {
        auto& e = makeEditor (c.editorWidth);
        e.burgerMenu.aboutButton.onClick();
        e.burgerMenu.gateButton.onClick();

        const auto W = (float)e.getWidth();
        const auto H = (float)e.getHeight();
        const auto about = e.aboutWindow.getBoundsInParent().toFloat();
        // Sizes are read from floatBounds, which keeps fractions. The centre is read from
        // whole-pixel bounds and so may be off by up to a pixel.
        EXPECT_FLOAT_EQ (e.aboutWindow.floatBounds.getWidth(), c.aboutWidth) << c.editorWidth;
        EXPECT_FLOAT_EQ (e.aboutWindow.floatBounds.getHeight(), 0.67f * H) << c.editorWidth;
        EXPECT_NEAR (about.getCentreX(), W / 2.0f, 1.0f) << c.editorWidth;
        EXPECT_NEAR (about.getCentreY(), H / 2.0f, 1.0f) << c.editorWidth;

        EXPECT_FLOAT_EQ (e.gateSettingsWindow.floatBounds.getWidth(), c.gateWidth) << c.editorWidth;
        // The gate window's height depends on its own width, not on the editor's height as the
        // about window's does: 840 wide gives 235.2 high.
        EXPECT_FLOAT_EQ (e.gateSettingsWindow.floatBounds.getHeight(), 0.28f * c.gateWidth) << c.editorWidth;
        EXPECT_FLOAT_EQ (e.gateSettingsWindow.quitButtonOffsetX, -0.25f);
        EXPECT_FLOAT_EQ (e.gateSettingsWindow.quitButtonOffsetY, -0.7f);
    }
}

// Covers the arithmetic behind the popup sizes without an editor. The preferred size is raised to
// the minimum first and cut to the available room last, so the room wins over both.
TEST_F (PopupMaskTest, ClampAndFarEdgeRules)
{
    const struct
    {
        // With margin 0.1 and 850 available the room is 765, so a preferred 586.5 goes up to 800
        // and down to 765. Margins outside 0 to 1 behave like the nearer end of that range.
        float margin, available, preferred, minimum, expected;
    } cases[] = {
        { 0.1f, 850.0f, 586.5f, 800.0f, 765.0f },  // the room is smaller than the minimum
        { 0.1f, 1000.0f, 690.0f, 800.0f, 800.0f }, // the minimum wins over the preferred
        { 0.1f, 2000.0f, 1380.0f, 800.0f, 1380.0f },
        { -1.0f, 700.0f, 100.0f, 800.0f, 700.0f }, // a negative margin keeps no margin
        { 2.0f, 700.0f, 100.0f, 800.0f, 0.0f },    // a margin above 1 leaves no room
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (HalvaneEditorBase::clampPopupSize (c.margin, c.available, c.preferred, c.minimum), c.expected)
            << c.margin << " " << c.available;

    // An element 30 long that ends flush with an area starting at 10 and 100 long starts at 10 +
    // 100 - 30 = 80.
    EXPECT_FLOAT_EQ (HalvaneEditorBase::rightEdgeOffset (10.0f, 100.0f, 30.0f), 80.0f);
}

//==============================================================================
TEST_F (BurgerMenuLayoutTest, MinimumWidthMenuGrowsUpwards)
{
    // "See Our Products" is an item only when the build has the maker's address.
    const auto productsItem = hv::getMakerWebsite().isNotEmpty() ? 1 : 0;

    for (const bool withGate : { true, false })
    {
        SCOPED_TRACE (withGate ? "with gate" : "without gate");
        auto& e = makeEditor (500, false, withGate);
        // The figures below all rest on this height: 500 x 0.713 = 356.5, truncated to 356.
        ASSERT_EQ (e.getHeight(), 356);
        e.showBurgerMenu();

        // At 500 x 356 the nominal width 0.3 x 356 = 106.8 is below the 180-px minimum. One row more
        // than items, each 0.17 x 180 = 30.6 high; the bottom stays where the nominal menu's would be:
        // y = 0.62 H + rows x 0.17 x 106.8 - height.
        const auto items = (size_t)(3 + (withGate ? 1 : 0) + productsItem);
        // With five items there are six rows: the height is 6 x 30.6 = 183.6 and the top is 220.72
        // + 108.936 - 183.6 = 146.056. Without the gate it is five rows, 153 high, from 158.5.
        const auto rows = (float)items + 1.0f;
        const auto height = rows * 30.6f;
        const auto y = 0.62f * 356.0f + rows * 0.17f * 106.8f - height;

        // The component sits on whole pixels and floatBounds holds the remaining offset inside it,
        // so their sum is the exact position in the editor.
        const auto b = e.burgerMenu.getBoundsInParent().toFloat() + e.burgerMenu.floatBounds.getPosition();
        EXPECT_EQ (e.burgerMenu.getMenuItems().size(), items);
        EXPECT_NEAR (e.burgerMenu.floatBounds.getWidth(), 180.0f, 1e-3f);
        EXPECT_NEAR (e.burgerMenu.floatBounds.getHeight(), height, 1e-3f);
        EXPECT_NEAR (b.getX(), 500.0f - 3.56f - 180.0f, 1e-3f);
        EXPECT_NEAR (b.getY(), y, 1e-3f);
        EXPECT_TRUE (e.burgerMenu.isVisible());

        e.hideBurgerMenu();
        EXPECT_FALSE (e.burgerMenu.isVisible());
    }
}

// At this size the nominal width of 0.3 H is about 428 px, well above the minimum of 180. The menu
// does not grow upwards, and its top lies exactly at the factor times H.
TEST_F (BurgerMenuLayoutTest, NominalAndAnchoredPlacement)
{
    auto& e = makeEditor (2000);
    const auto H = (float)e.getHeight();

    e.showBurgerMenu();
    const auto nominal = 0.3f * H;
    EXPECT_NEAR (e.burgerMenu.floatBounds.getWidth(), nominal, 1e-3f);
    EXPECT_NEAR (e.burgerMenu.getY() + e.burgerMenu.floatBounds.getY(), 0.62f * H, 1e-3f);

    // Both fields change while the menu is open, so the layout is run again by hand. The top then
    // follows the new factor.
    e.burgerMenuTopAnchored = true;
    e.burgerMenuTopFactor = 0.05f;
    e.layoutBurgerMenu();
    EXPECT_NEAR (e.burgerMenu.getY() + e.burgerMenu.floatBounds.getY(), 0.05f * H, 1e-3f);
}

TEST_F (BurgerMenuLayoutTest, EveryItemHidesTheMenu)
{
    auto& e = makeEditor (1000);

    for (auto* item : e.burgerMenu.getMenuItems())
    {
        // The previous item has hidden the menu, so it is shown again before the next click;
        // otherwise the check below would pass without the item doing anything.
        e.showBurgerMenu();
        item->onClick();
        EXPECT_FALSE (e.burgerMenu.isVisible()) << item->text;
        // Closes whatever the item opened, so the next item starts with no popup in the way.
        e.closeAllPopups();
    }
}

//==============================================================================
TEST_F (DisplayCheckTest, ReactsOncePerDisplayChange)
{
    // The lambda shares this object with the test, so writing to it changes what the environment
    // reports while the same editor lives on. The fixture's useDisplay captures a fixed copy
    // instead.
    auto display = std::make_shared<hv::DisplayInfo> (displayOf (1920, 1080));
    auto environment = hv::HostEnvironment::current();
    environment.displayFor = [display] (juce::Rectangle<int>) { return std::optional (*display); };
    hv::HostEnvironment::overrideForTests (environment);

    auto& e = makeEditor (1000);

    const struct
    {
        int width, height;
        double scale;
        // Running totals, not changes per step. A new size or scale adds one drawing-mode change,
        // and adds a rescale when the scale is 1: going from 2560 x 1440 at 2 to the same size at
        // 1 takes the totals from 3 and 1 to 4 and 2.
        int drawingModeChanges, rescales;
    } steps[] = {
        { 1920, 1080, 1.0, 1, 1 },                            // the first check always reacts
        { 1920, 1080, 1.0, 1, 1 }, { 1920, 1080, 2.0, 2, 1 }, // high density: no rescaling
        { 1920, 1080, 2.0, 2, 1 }, { 2560, 1440, 2.0, 3, 1 }, { 2560, 1440, 1.0, 4, 2 }, { 2560, 1400, 1.0, 5, 3 },
    };

    for (const auto& s : steps)
    {
        *display = displayOf (s.width, s.height, s.scale);
        e.checkDisplayScale();
        EXPECT_EQ (e.drawingModeChanges, s.drawingModeChanges) << s.width << "x" << s.height << "@" << s.scale;
        EXPECT_EQ (e.rescales, s.rescales) << s.width << "x" << s.height << "@" << s.scale;
    }

    // The timer's poll checks on every fifteenth tick.
    *display = displayOf (1920, 1080, 1.0);
    // The display already differs from the last one checked, yet 14 polls must not notice it. They
    // are called directly and no messages are pumped, so the editor's own timer cannot add ticks.
    for (int tick = 1; tick <= 14; ++tick)
        e.pollDisplayScale();
    EXPECT_EQ (e.drawingModeChanges, 5);
    e.pollDisplayScale();
    EXPECT_EQ (e.drawingModeChanges, 6);
}

// The deciding figure is the display scale times the editor's transform, and above 1 is high
// density. A display scale of 2 with an editor scale of 0.5 gives 1, which is not.
TEST_F (DisplayCheckTest, DensityCountsTheEditorsOwnScaling)
{
    const struct
    {
        double displayScale;
        float editorScale;
        bool highDensity;
    } cases[] = {
        { 1.0, 1.0f, false }, { 2.0, 1.0f, true },
        { 1.0, 1.5f, true }, // a host's content scaling arrives as a transform
        { 2.0, 0.5f, false }, { 1.25, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        useDisplay (displayOf (1920, 1080, c.displayScale));
        auto& e = makeEditor (1000);
        e.setTransform (juce::AffineTransform::scale (c.editorScale));

        e.checkDisplayScale();

        EXPECT_EQ (e.isHighDensityDisplay, c.highDensity) << c.displayScale << " " << c.editorScale;
        // Each case has its own editor, so the count starts at zero and the single check rescales
        // once at normal density and not at all at high density.
        EXPECT_EQ (e.rescales, c.highDensity ? 0 : 1) << c.displayScale << " " << c.editorScale;
    }
}

// With no display reported, the check leaves early enough that no hook runs. The density flag is
// true here without a display ever having been seen.
TEST_F (DisplayCheckTest, NoDisplayChangesNothing)
{
    useDisplay (std::nullopt);
    auto& e = makeEditor (1000);

    e.checkDisplayScale();

    EXPECT_EQ (e.drawingModeChanges, 0);
    EXPECT_TRUE (e.isHighDensityDisplay);
}

//==============================================================================
TEST_F (EditorLifeTest, RecordKeyIsTakenOnlyInTheStandaloneApplication)
{
    // A plain r is consumed in the application and left alone in the plug-in. Shift with r is
    // refused too, so the modifiers count as well as the letter.
    const struct
    {
        bool standalone;
        juce::KeyPress key;
        bool consumed;
    } cases[] = {
        { false, juce::KeyPress ('r'), false },
        { true, juce::KeyPress ('r'), true },
        { true, juce::KeyPress ('r', juce::ModifierKeys::shiftModifier, 'R'), false },
        { true, juce::KeyPress ('t'), false },
    };

    for (const auto& c : cases)
    {
        // The wrapper type is fixed when a processor is constructed, so the fixture replaces the
        // processor when standalone changes from one case to the next.
        auto& e = makeEditor (1000, c.standalone);
        EXPECT_EQ (e.keyPressed (c.key), c.consumed) << c.standalone << " " << c.key.getTextDescription();
    }
}

TEST_F (EditorLifeTest, ClosingWithPopupsOpenSwitchesTheTunerFeedOff)
{
    ScopedLogCapture log;
    auto& e = makeEditor (1000);
    e.burgerMenu.aboutButton.onClick();
    e.burgerMenu.gateButton.onClick();
    e.showBurgerMenu();
    // Switched on by hand, so the false value found after the reset must come from closing the
    // editor.
    processor->tunerActive.store (true);

    editor.reset();

    EXPECT_FALSE (processor->tunerActive.load());
    EXPECT_TRUE (log.contains ("HalvaneEditorBase::~HalvaneEditorBase"));

    // Nothing reaches the closed editor afterwards.
    processor->guiState.setProperty (hv::ids::numInputChannels, 7, nullptr);
    // The processor outlives its editor here. This parameter change and the state change before it
    // would reach any listener the editor had left registered, and pumping messages gives queued
    // callbacks time to arrive.
    processor->dspQualityParam->setValueNotifyingHost (1.0f);
    pumpMessages (50);
}

//==============================================================================
TEST_F (EditorLifeTest, SnapshotsOfTheMenuAndTheAboutWindowShowThemInsideTheEditor)
{
    auto& menuEditor = makeEditor (1000);
    menuEditor.showBurgerMenu();
    const auto menuPicture = menuEditor.createComponentSnapshot (menuEditor.getLocalBounds());
    EXPECT_TRUE (saveArtefact (menuPicture, "editor-burger.png"));

    auto& menu = menuEditor.burgerMenu;
    // The check goes down by levels: the menu within the editor, then the named items within the
    // menu, then all its visible descendants.
    EXPECT_TRUE (shownInside (menuEditor, menuEditor.getLocalBounds(), { &menu }));
    EXPECT_TRUE (
        shownInside (menu, menu.getLocalBounds(), { &menu.settingsButton, &menu.userManualButton, &menu.aboutButton }));
    EXPECT_TRUE (visibleDescendantsInside (menu));
    // The picture was taken in the editor's coordinates, so the menu's bounds in its parent select
    // the right area of it.
    EXPECT_TRUE (pictureNotBlank (menuPicture, menu.getBoundsInParent()));

    // These widths exercise both ends of the sizing: at 850 the about window is cut to the
    // available room, and at 2000 it has its preferred width.
    for (const auto width : { 850, 2000 })
    {
        SCOPED_TRACE (width);
        // Making this editor destroys the one behind menuEditor and menu, so those references must
        // not be used from here on.
        auto& e = makeEditor (width);
        e.burgerMenu.aboutButton.onClick();
        ASSERT_TRUE (e.aboutWindow.isVisible());
        EXPECT_TRUE (e.backgroundVeil.isVisible());
        const auto picture = e.createComponentSnapshot (e.getLocalBounds());
        EXPECT_TRUE (saveArtefact (picture, "editor-about-" + juce::String (width) + ".png"));

        auto& about = e.aboutWindow;
        EXPECT_TRUE (shownInside (e, e.getLocalBounds(), { &about }));
        EXPECT_TRUE (visibleDescendantsInside (about));
        EXPECT_TRUE (
            shownInside (about,
                         about.getLocalBounds(),
                         { &about.productLabel, &about.versionLabel, &about.rightsLabel, &about.trademarkLabel }));
        EXPECT_TRUE (pictureNotBlank (picture, about.getBoundsInParent()));
    }
}

TEST_F (EditorLifeTest, SeeOurProductsAcknowledgesTheNews)
{
    const auto& key = hv::ids::lastStoreVersionChecked;
    // Drops the settings object and deletes the folder before asking for the instance again, so
    // the stored number starts at 3 whatever an earlier test left behind.
    hv::SettingsManager::resetForTests();
    hv::ProductPaths::getSettingsFolder().deleteRecursively();
    hv::SettingsManager::getInstance()->setInt (key, 3);

    // The news result is placed in the processor before an editor exists, so the processor is made
    // explicitly here; makeEditor then keeps it, as the wrapper type matches.
    makeProcessor (false);
    // The promise takes the place of the feed's fetch. Its value is set at once, so the future is
    // ready when the check asks for it. Version 5 is newer than the stored 3, which makes the dots
    // appear.
    std::promise<NewsResult> producer;
    processor->newsFeedResult = producer.get_future();
    producer.set_value ({ 5, juce::URL ("https://example.com/news") });

    auto& e = makeEditor (1000);
    hv::WebsiteNewsManager::checkWebsiteNewsAsync (e.websiteNewsManager);
    // The result arrives through the message loop. If the dots did not show first, finding them
    // off after the click would prove nothing.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return e.dotsVisible; }));

    e.showBurgerMenu();
    e.burgerMenu.seeOurProductsButton.onClick();

    EXPECT_FALSE (e.dotsVisible);
    EXPECT_FALSE (e.burgerMenu.isVisible());
    // The click stores the version the news carried, so the number moves from 3 to 5.
    EXPECT_EQ (hv::SettingsManager::getInstance()->getInt (key), 5);
}

TEST_F (EditorLifeTest, UserManualOpensTheFirstOneFoundOrSaysWhereItLooked)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto userShare = home.getChildFile (".local/share");
    const auto machineShare = scratchFile ("machine-share");
    // Points the machine-wide data folders at a scratch folder for the length of the test, so a
    // manual installed on the machine cannot affect the result.
    ScopedEnvironmentVariable dataDirs ("XDG_DATA_DIRS", machineShare.getFullPathName().toRawUTF8());
    // Builds the path with the product's own helpers, so the test puts its files exactly where the
    // product looks for them.
    const auto manualIn = [] (const juce::File& share)
    { return hv::ProductPaths::getUserManualFolder (share).getChildFile (hv::ProductPaths::userManualFileName); };

    struct Case
    {
        const char* what;
        bool inUserShare, inMachineShare, launcherOnPath;
        juce::File opened;    // what the desktop is asked to open; none for a message
        juce::String message; // the message box's reason; empty for none
        juce::StringArray places;
        // Comes last and has a default, so cases where the opener succeeds or is not reached can
        // leave it out of their initialiser.
        const char* launcherExit = "0"; // the desktop opener's exit status
    };
    const juce::String userCopy =
        "~/.local/share/Halvane Digital/Tonedial - Vesper Vovi/Tonedial - Vesper Vovi - User Manual.pdf";

    const Case cases[] = {
        { "none installed",
          false,
          false,
          true,
          {},
          "User manual not found",
          { "Looked for \"Tonedial - Vesper Vovi - User Manual.pdf\" in:",
            "~/.local/share/Halvane Digital/Tonedial - Vesper Vovi",
            // The scratch folder lies in the home folder, written "~".
            "~/" + machineShare.getRelativePathFrom (home) + "/Halvane Digital/Tonedial - Vesper Vovi" } },
        { "machine-wide only", false, true, true, manualIn (machineShare), {}, {} },
        { "the user's copy first", true, true, true, manualIn (userShare), {}, {} },
        { "no desktop opener",
          true,
          false,
          false,
          {},
          "The user manual could not be opened",
          { "xdg-open was not found", "Open it with a PDF reader:", userCopy } },
        // The desktop's opener is there but has no program for PDF files.
        { "the desktop opener fails",
          true,
          false,
          true,
          {},
          "The user manual could not be opened",
          { "xdg-open found no program to open it (exit status 3)", "Open it with a PDF reader:", userCopy },
          "3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both copies are deleted first and written again only where the case wants them, so a
        // manual from the previous case cannot be found by mistake.
        for (const auto& [share, present] :
             { std::pair { userShare, c.inUserShare }, std::pair { machineShare, c.inMachineShare } })
        {
            const auto manual = manualIn (share);
            manual.deleteFile();
            if (present)
            {
                ASSERT_TRUE (manual.getParentDirectory().createDirectory());
                ASSERT_TRUE (manual.replaceWithText ("%PDF-1.4\n"));
            }
        }

        // One of the two is filled per pass: a stub opener that records its calls, or a PATH
        // naming a folder without one. Both last until the end of the pass, which covers the
        // second opening as well.
        std::optional<StubLauncher> launcher;
        std::optional<ScopedEnvironmentVariable> noLauncher;
        if (c.launcherOnPath)
        {
            launcher.emplace ("manual-opener");
            ::setenv ("STUB_EXIT", c.launcherExit, 1);
        }
        else
            noLauncher.emplace ("PATH", scratchFile ("empty-bin").getFullPathName().toRawUTF8());

        auto& e = makeEditor (1000);
        e.showBurgerMenu();
        e.burgerMenu.userManualButton.onClick();
        EXPECT_FALSE (e.burgerMenu.isVisible());

        auto& popup = e.userManualMessagePopup;
        if (c.opened != juce::File())
        {
            // The opener runs as a separate process, so its call may be recorded some time after
            // onClick returns.
            ASSERT_TRUE (launcher->waitForCalls (1));
            const auto calls = launcher->calls();
            ASSERT_EQ (calls.size(), 1u);
            // The opener gets the manual's full path as its sole argument. In the case with both
            // copies present, this also proves that the user's copy comes first.
            EXPECT_EQ (calls[0], juce::StringArray (c.opened.getFullPathName()));
            EXPECT_FALSE (popup.isVisible());
            EXPECT_FALSE (e.backgroundVeil.isVisible());
            continue;
        }

        // A manual the opener was asked for and failed on is named once it has given up.
        const auto askedTheOpener = juce::String (c.launcherExit) != "0";
        // When the opener fails, the message can appear only after the process has ended with its
        // status, so the test waits for it.
        if (askedTheOpener)
        {
            ASSERT_TRUE (pumpMessagesUntil ([&] { return popup.isVisible(); }));
        }

        // Leaves time for a late call to be recorded; without the pause, a count of zero could
        // just mean that the call had not happened yet.
        pumpMessages (300);
        if (launcher.has_value())
        {
            // One call when the opener failed, none when no manual was installed. The case without
            // an opener has no stub to ask.
            EXPECT_EQ (launcher->calls().size(), askedTheOpener ? 1u : 0u);
        }

        // The message box over the veil, inside the editor, its texts in its panel.
        ASSERT_TRUE (popup.isVisible());
        EXPECT_TRUE (e.backgroundVeil.isVisible());
        EXPECT_TRUE (e.getLocalBounds().contains (popup.getBoundsInParent()));
        EXPECT_EQ (popup.messageLabel.getText(), c.message);
        EXPECT_EQ (juce::StringArray::fromLines (popup.placesLabel.getText()), c.places);
        for (auto* label : { &popup.messageLabel, &popup.placesLabel })
        {
            EXPECT_TRUE (popup.getLocalBounds().contains (label->getBoundsInParent()));
            // A lower limit on the font height, so the texts cannot pass the bounds check by being
            // shrunk until they are unreadable.
            EXPECT_GE (label->getFont().getHeight(), 8.0f);
        }
        EXPECT_TRUE (saveArtefact (
            e.createComponentSnapshot (e.getLocalBounds()),
            "editor-user-manual-"
                + juce::String (c.launcherOnPath ? (askedTheOpener ? "failed" : "missing") : "unopened") + ".png"));

        // "OK" closes it and the veil goes; a veil click would have done the same.
        popup.okButton.triggerClick();
        // triggerClick posts the click as a message, so nothing has happened until the loop runs.
        pumpMessagesUntil ([&] { return !popup.isVisible(); });
        EXPECT_FALSE (popup.isVisible());
        EXPECT_FALSE (e.backgroundVeil.isVisible());

        // Opens the message a second time on the same editor to test the other way of closing it.
        // The wait is needed again, because a failing opener has to be run and to fail once more.
        e.burgerMenu.userManualButton.onClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return popup.isVisible(); }));
        e.closeAllPopups();
        EXPECT_FALSE (popup.isVisible());
        EXPECT_FALSE (e.backgroundVeil.isVisible());
    }
}

TEST_F (EditorLifeTest, SeeOurProductsIsAnItemOnlyWithTheMakersAddress)
{
    auto& e = makeEditor (1000);
    const auto listed = e.burgerMenu.getMenuItems();
    // Compares addresses, so it finds this very button and not another item with the same text.
    const auto hasItem = std::find (listed.begin(), listed.end(), &e.burgerMenu.seeOurProductsButton) != listed.end();

    // The expectation is taken from the build's own address, so the test holds both for builds
    // that have one and for builds that do not.
    EXPECT_EQ (hasItem, hv::getMakerWebsite().isNotEmpty());
    EXPECT_EQ (e.burgerMenu.seeOurProductsButton.getParentComponent() != nullptr, hasItem);
    // The about window's link follows the same address.
    EXPECT_EQ (e.aboutWindow.linkButton.isVisible(), hasItem);
}
