// The two-choice option row: its layout, the click handling with the settings it writes, and a
// picture of a few rows in the settings look.
#include "identifiers/CoreIdentifiers.h"
#include "settings/HVSettingsLookAndFeel.h"
#include "settings/HVToggleSettingComponent.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"
#include "theme/HVColors.h"
#include "theme/HVFonts.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace hv;
using testing_support::pumpMessagesUntil;

namespace
{
    // Used in the click table for the start state, the tick that is clicked and the state
    // afterwards. As a clicked tick, none is no choice of its own: the test clicks the second
    // button for anything but first.
    enum class Tick
    {
        none,
        first,
        second
    };

    /** Clicks a tick the way the pointer does, and waits for the click to be delivered. */
    void click (juce::Button& button)
    {
        // Set by a message queued behind the click, so once it is true the click has already been
        // handled.
        bool delivered = false;
        button.triggerClick();
        // triggerClick posts the click; one pass of the loop delivers it.
        juce::MessageManager::callAsync ([&] { delivered = true; });
        // A timeout here marks the test as failed but returns only from this helper; the caller
        // carries on.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return delivered; }));
    }

    /** Each test starts with no settings manager and no settings folder. */
    class ToggleRowSettings : public ::testing::Test
    {
    protected:
        void SetUp() override { clean(); }
        void TearDown() override { clean(); }

        // Run on both sides of each test. The manager goes before its folder, so no live instance
        // keeps values from a file that has been deleted.
        static void clean()
        {
            SettingsManager::resetForTests();
            ProductPaths::getSettingsFolder().deleteRecursively();
        }

        // The raw file, so that even a rewrite with different content under other keys shows up. A
        // missing file gives an empty block, and two empty blocks compare equal.
        static juce::MemoryBlock settingsBytes()
        {
            juce::MemoryBlock block;
            SettingsManager::getInstance()->getSettingsFile().loadFileAsData (block);
            return block;
        }
    };
} // namespace

TEST_F (ToggleRowSettings, ClickTable)
{
    const auto& invertedKey = ids::dontShowValuePopups;
    const auto& plainKey = ids::recOggFormat;

    const struct
    {
        const char* name;
        juce::String key;
        bool inverted;
        Tick start;
        Tick clicked;
        // The values passed to onStateChanged, in order; empty means the owner must hear nothing.
        std::vector<bool> reported;
        Tick onAfter;
        // The value expected under the key. With nullopt the click must leave the file's bytes
        // alone and neither key may exist. For example, going from first to second on an inverted
        // row reports false and stores true.
        std::optional<bool> stored;
    } cases[] = {
        // An inverted row stores the opposite of the first option.
        { "inverted, first from none", invertedKey, true, Tick::none, Tick::first, { true }, Tick::first, false },
        { "inverted, first again", invertedKey, true, Tick::first, Tick::first, { true }, Tick::first, false },
        { "inverted, second from first", invertedKey, true, Tick::first, Tick::second, { false }, Tick::second, true },
        { "inverted, first from second", invertedKey, true, Tick::second, Tick::first, { true }, Tick::first, false },
        { "inverted, second again", invertedKey, true, Tick::second, Tick::second, {}, Tick::second, std::nullopt },
        // Only the first tick listens: with neither on, the second turns nothing off and reports nothing.
        { "inverted, second from none", invertedKey, true, Tick::none, Tick::second, {}, Tick::second, std::nullopt },
        { "plain, second from first", plainKey, false, Tick::first, Tick::second, { false }, Tick::second, false },
        { "plain, first from second", plainKey, false, Tick::second, Tick::first, { true }, Tick::first, true },
        { "no key, second from first", {}, false, Tick::first, Tick::second, { false }, Tick::second, std::nullopt },
        { "no key, first from second", {}, true, Tick::second, Tick::first, { true }, Tick::first, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* settings = SettingsManager::getInstance();
        // Both keys go before each case, because the manager is shared by the whole table.
        // Otherwise "inverted, second again" would find the key written by the cases before it.
        settings->removeKey (invertedKey);
        settings->removeKey (plainKey);

        HVToggleSettingComponent row ("Show values:", c.key, 1234);
        row.inverted = c.inverted;

        // A snapshot of both ticks taken inside the callback. Reading them after the click would
        // miss a moment when both or neither were on.
        struct Report
        {
            bool state, firstOn, secondOn;
        };
        std::vector<Report> reports;
        row.onStateChanged = [&] (bool state) {
            reports.push_back ({ state, row.firstButton.getToggleState(), row.secondButton.getToggleState() });
        };

        // The start state is set silently, so it adds no report and any report seen later comes
        // from the click. Tick::none needs no step, as a new row has both ticks off.
        if (c.start == Tick::first)
            row.firstButton.setToggleState (true, juce::dontSendNotification);
        if (c.start == Tick::second)
            row.secondButton.setToggleState (true, juce::dontSendNotification);

        // Taken after the keys are removed and the start state is set, so a difference can only
        // come from the click.
        const auto bytesBefore = settingsBytes();
        click (c.clicked == Tick::first ? row.firstButton : row.secondButton);
        if (!c.stored.has_value())
        {
            EXPECT_EQ (settingsBytes(), bytesBefore) << "the file was written";
        }

        // Must stop the test on a mismatch, since the loop below indexes c.reported by the number
        // of reports received.
        ASSERT_EQ (reports.size(), c.reported.size());
        for (size_t i = 0; i < reports.size(); ++i)
        {
            EXPECT_EQ (reports[i].state, c.reported[i]);
            // The row reads consistently while the owner hears about the click.
            EXPECT_EQ (reports[i].firstOn, c.reported[i]);
            EXPECT_EQ (reports[i].secondOn, !c.reported[i]);
        }

        EXPECT_EQ (row.firstButton.getToggleState(), c.onAfter == Tick::first);
        EXPECT_EQ (row.secondButton.getToggleState(), c.onAfter == Tick::second);

        // The fallback only gives keyless rows some key to name. They store nothing, so both
        // hasKey checks below expect false whichever one is picked.
        const auto& key = c.key.isNotEmpty() ? c.key : (c.inverted ? invertedKey : plainKey);
        // Both keys are checked, so a value written under the wrong one fails too.
        EXPECT_EQ (settings->hasKey (invertedKey), c.stored.has_value() && key == invertedKey);
        EXPECT_EQ (settings->hasKey (plainKey), c.stored.has_value() && key == plainKey);
        if (c.stored.has_value())
        {
            EXPECT_EQ (settings->getBool (key), *c.stored);
        }
    }
}

TEST_F (ToggleRowSettings, UnreadableSettingsStillReportTheClick)
{
    const auto file = SettingsManager::getInstance()->getSettingsFile();
    ASSERT_TRUE (file.replaceWithText ("<TonedialVesperVovi rec-ogg-format=\"0\"/>"));
    juce::MemoryBlock before;
    file.loadFileAsData (before);

    // Dropping the manager that supplied the path makes the row work with a fresh one. The faults
    // are set before the row is built, so they are in place before the click.
    SettingsManager::resetForTests();
    SettingsManager::injectFaultsForTests ({ true, false });

    HVToggleSettingComponent row ("Format:", ids::recOggFormat, 124);
    std::vector<bool> reports;
    row.onStateChanged = [&] (bool state) { reports.push_back (state); };
    click (row.firstButton);

    EXPECT_EQ (reports, std::vector<bool> { true });
    juce::MemoryBlock after;
    file.loadFileAsData (after);
    // The failed access must not cost the user the existing file: its bytes stay as they were.
    EXPECT_EQ (after, before);
}

TEST (HVToggleSettingComponent, LayoutChainsOnPixelEdges)
{
    const auto fonts = HVFonts::getInstance();
    HVToggleSettingComponent row ("DSP quality:", {}, 1);
    row.labelColumnWidth = 300.0f;
    row.optionColumnWidth = 100.0f;

    const struct
    {
        juce::String first, second;
    } texts[] = { { "On", "Off" }, { "High", "Normal (low CPU)" } };

    for (const auto& t : texts)
    {
        // The second pass repeats the same bounds with other texts, so the last label's width has
        // to follow the new text and not the old one.
        row.setOptionTexts (t.first, t.second);
        // W 1000, H 50: text height 0.03 W = 30, tick 25.5, gap 15.
        row.setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 50.0f });

        EXPECT_EQ (row.getFirstOptionText(), t.first);
        // Text is centred in the height: (50 - 30) / 2 = 10.
        EXPECT_EQ (row.label.getBounds(), juce::Rectangle<int> (0, 10, 300, 30));
        EXPECT_FLOAT_EQ (row.label.getFont().getHeight(), 30.0f);
        // The tick starts one gap after the label column, 300 + 15 = 315, and ends at 340.5.
        // Vertically it spans 12.25 to 37.75. Rounding outwards to whole pixels gives 26 by 26.
        EXPECT_EQ (row.firstButton.getBounds(), juce::Rectangle<int> (315, 12, 26, 26));
        // Each next piece starts from the previous one's pixel edge, not its exact edge.
        EXPECT_EQ (row.firstOptionLabel.getBounds(), juce::Rectangle<int> (356, 10, 100, 30));
        // The first option's text starts at 341 + 15 = 356 and ends at 456; a double gap of 30
        // then leads to 486.
        EXPECT_EQ (row.secondButton.getBounds(), juce::Rectangle<int> (486, 12, 26, 26));
        // 486 + 26 + 15 = 527. Chaining from the exact edge, 511.5, would give 526.
        EXPECT_EQ (row.secondOptionLabel.getX(), 527);
        // The last text is measured at the row's height, wider than it is drawn, plus the label's
        // border.
        EXPECT_FLOAT_EQ (row.secondOptionLabel.floatBounds.getWidth(),
                         fonts->regular.withHeight (50.0f).getStringWidthFloat (t.second)
                             + (float)row.secondOptionLabel.getBorderSize().getLeftAndRight());
        EXPECT_FLOAT_EQ (row.secondOptionLabel.getFont().getHeight(), 30.0f);
    }
}

TEST (HVToggleSettingComponent, StartsWithNeitherTickAndTheLabelAsTitle)
{
    HVToggleSettingComponent row ("Input mode:", "some-key", 9);
    EXPECT_EQ (row.getTitle(), "Input mode:");
    EXPECT_EQ (row.label.getText(), "Input mode:");
    EXPECT_EQ (row.label.getJustificationType(), juce::Justification (juce::Justification::right));
    // A scale of 1 means the label's text is never squeezed horizontally to fit.
    EXPECT_EQ (row.label.getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ (row.getFirstOptionText(), "On");
    EXPECT_EQ (row.secondOptionLabel.getText(), "Off");
    // Building a row selects neither side, even with a key, so the start state is left to the
    // owner.
    EXPECT_FALSE (row.firstButton.getToggleState());
    EXPECT_FALSE (row.secondButton.getToggleState());
    // The shared group id is what makes one tick turn the other off.
    EXPECT_EQ (row.firstButton.getRadioGroupId(), 9);
    EXPECT_EQ (row.secondButton.getRadioGroupId(), 9);
}

TEST (HVToggleSettingComponent, SnapshotUnderTheSettingsLook)
{
    // Declared before the page and its rows, so it outlives the components that draw with it.
    HVSettingsLookAndFeel lookAndFeel;
    const auto colours = HVColors::getInstance();

    // Gives the page a known background, which the check on an unlit tick's centre compares
    // against.
    struct Page : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (HVColors::getInstance()->panelBackground); }
    } page;
    page.setLookAndFeel (&lookAndFeel);
    page.setSize (1000, 200);

    const struct
    {
        const char* label;
        const char* first;
        const char* second;
        bool firstOn;
    } rows[] = {
        { "Input mode:", "Mono", "Stereo", true },
        { "DSP quality:", "High", "Normal (low CPU)", false },
        { "Show values:", "On", "Off", true },
    };

    std::vector<std::unique_ptr<HVToggleSettingComponent>> built;
    float y = 20.0f;
    for (const auto& r : rows)
    {
        // Each row needs its own group id. Radio groups work among siblings, and all the ticks'
        // rows share this page, so distinct ids keep the groups apart: 100, 101 and 102.
        auto row = std::make_unique<HVToggleSettingComponent> (r.label, juce::String(), 100 + (int)built.size());
        row->setOptionTexts (r.first, r.second);
        (r.firstOn ? row->firstButton : row->secondButton).setToggleState (true, juce::dontSendNotification);
        row->labelColumnWidth = 260.0f;
        row->optionColumnWidth = 180.0f;
        page.addAndMakeVisible (*row);
        row->setFloatBounds ({ 0.0f, y, 1000.0f, 50.0f });
        // Rows of 50 with a gap of 5 start at 20, 75 and 130, so the last ends at 180, inside the
        // page's 200.
        y += 55.0f;
        built.push_back (std::move (row));
    }

    const auto image = page.createComponentSnapshot (page.getLocalBounds());
    EXPECT_TRUE (testing_support::saveArtefact (image, "settings-rows.png"));

    // The first tick of the first row is on (filled), the second row's second tick is.
    const auto& first = *built[0];
    // 25 is half the row's height, so the sampled pixel is the middle of the tick, where only a
    // filled one shows the text colour.
    EXPECT_EQ (image.getPixelAt (first.firstButton.getBounds().getCentreX(), first.getY() + 25), colours->text);
    EXPECT_EQ (image.getPixelAt (first.secondButton.getBounds().getCentreX(), first.getY() + 25),
               colours->panelBackground);
    const auto& second = *built[1];
    EXPECT_EQ (image.getPixelAt (second.secondButton.getBounds().getCentreX(), second.getY() + 25), colours->text);

    // The rows go first, then the page lets go of the look, so nothing refers to it when it is
    // destroyed.
    built.clear();
    page.setLookAndFeel (nullptr);
}
