// The settings body: section order, the shared columns, the layout, the option rows it builds, their
// start states and what their choices call and store, and a picture of the whole page.
#include "identifiers/CoreIdentifiers.h"
#include "settings/HVFormatToggleSettingsComponent.h"
#include "settings/HVLocationSelectorComponent.h"
#include "settings/HVSettingsComponent.h"
#include "settings/HVToggleSettingComponent.h"
#include "settings/ProductPaths.h"
#include "settings/SettingsManager.h"
#include "theme/HVColors.h"
#include "theme/HVComponentNames.h"
#include "theme/HVFonts.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace hv;
using testing_support::pumpMessagesUntil;

namespace
{
    /** Clicks a tick as the pointer does and waits until the click is delivered. */
    void click (juce::Button& button)
    {
        // triggerClick only posts a message, so the handler has not run when it returns. The
        // callback is posted after it on the same message queue, and messages arrive in posting
        // order, so once `delivered` is true the click has been handled. A failed wait ends only
        // this helper, not the calling test.
        bool delivered = false;
        button.triggerClick();
        juce::MessageManager::callAsync ([&] { delivered = true; });
        ASSERT_TRUE (pumpMessagesUntil ([&] { return delivered; }));
    }

    // Names come in the order of `sections`, so comparing the list checks order and membership
    // together.
    juce::StringArray sectionNames (const HVSettingsComponent& settings)
    {
        juce::StringArray names;
        for (auto* section : settings.sections)
            names.add (section->getSectionName());
        return names;
    }

    // A null section gives an empty list. A missing section therefore shows up as a failed
    // comparison instead of a crash.
    juce::StringArray rowTitles (const HVSettingsSectionComponent* section)
    {
        juce::StringArray titles;
        if (section != nullptr)
            for (auto* row : section->rows)
                titles.add (row->getTitle());
        return titles;
    }

    // Null when the section is null, when no row has that title, or when the row found is of
    // another type. Callers can pass a section getter's result straight in without checking it.
    HVToggleSettingComponent* toggleRow (HVSettingsSectionComponent* section, const juce::String& title)
    {
        return section != nullptr ? dynamic_cast<HVToggleSettingComponent*> (section->findRow (title)) : nullptr;
    }

    /** Where the component really lies in its parent, sub-pixel offset included. */
    template <typename Placed>
    juce::Rectangle<float> exactBounds (const Placed& c)
    {
        // JUCE positions are whole pixels, so the fraction is read from floatLocalBounds. With an
        // integer position of 203 and a local offset of 0.6, the result is 203.6.
        return c.floatLocalBounds + c.getPosition().toFloat();
    }

    // `none` is a real state: the audio rows begin without a tick until the processor's state
    // selects one.
    enum class Tick
    {
        none,
        first,
        second
    };

    Tick tickOf (const HVToggleSettingComponent& row)
    {
        // Two ticks at once is recorded as a failure but does not stop the test; the function then
        // still answers `first`.
        const auto first = row.firstButton.getToggleState(), second = row.secondButton.getToggleState();
        EXPECT_FALSE (first && second) << "both ticks of " << row.getTitle() << " are on";
        return first ? Tick::first : second ? Tick::second : Tick::none;
    }

    /** Each test starts with no settings manager, no settings folder and no recordings folder. */
    class SettingsComponentTest : public ::testing::Test
    {
    protected:
        void SetUp() override { clean(); }
        void TearDown() override { clean(); }

        // Static and separate from SetUp because the table tests also call it at the start of each
        // case, so one case's stored keys cannot leak into the next.
        static void clean()
        {
            // The manager goes first, so the next getInstance starts without the files deleted
            // below instead of with values it has already loaded.
            SettingsManager::resetForTests();
            ProductPaths::getSettingsFolder().deleteRecursively();
            // The parent is removed as well, so neither the recordings folder nor the folder that
            // holds it is left over.
            ProductPaths::getDefaultRecordingsFolder().getParentDirectory().deleteRecursively();
        }

        // Reads the file itself, not the manager's view of it. When there is no file the block
        // stays empty, which lets a fresh home be compared with its state after a first write.
        static juce::MemoryBlock settingsBytes()
        {
            juce::MemoryBlock block;
            ProductPaths::getSettingsFile().loadFileAsData (block);
            return block;
        }

        /** Writes the settings file with these attributes and starts the manager on it. */
        static void writeSettings (const juce::String& attributes, bool unreadable = false)
        {
            // Drops any manager that already holds older values, so the text written below is what
            // the next one starts from.
            SettingsManager::resetForTests();
            const auto file = ProductPaths::getSettingsFile();
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            // The declaration, the blank line and the CRLF endings matter:
            // ValueRowStartsFromTheStoredChoice compares whole files, and its "stored false" case
            // expects identical bytes although "0" is stored again over this text.
            ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TonedialVesperVovi "
                                               + attributes + "/>\r\n"));
            SettingsManager::injectFaultsForTests ({ unreadable, false });
        }
    };

    // Each vector keeps its values in call order, so comparing it with { true } checks the number
    // of calls as well as the value passed.
    struct Recorded
    {
        std::vector<bool> mono, quality, popups;
    };

    /** Installs recorders in the three function members. */
    void record (HVSettingsComponent& settings, Recorded& recorded)
    {
        // The lambdas refer to `recorded` instead of copying it, so it must live for as long as
        // they can be called. Assigning an empty Recorded clears the lists and leaves the
        // recorders connected.
        settings.setMonoStatus = [&] (bool v) { recorded.mono.push_back (v); };
        settings.setUltraQualityStatus = [&] (bool v) { recorded.quality.push_back (v); };
        settings.setValuePopupsStatus = [&] (bool v) { recorded.popups.push_back (v); };
    }
} // namespace

// Checks the comparison by itself, in both directions for several pairs, since a sort needs the
// answers for (a, b) and (b, a) to be opposite.
TEST (HVSettingsComponent, CompareSectionsTable)
{
    // "Recording" is placed after every other name in the table, even "Zulu", which the alphabet
    // alone would put last. The remaining pairs follow natural order.
    const struct
    {
        const char* first;
        const char* second;
        int sign;
    } cases[] = {
        { "Recording", "Audio", 1 },
        { "Audio", "Recording", -1 },
        { "Recording", "Zulu", 1 },
        { "Zulu", "Recording", -1 },
        { "Preferences", "Audio", 1 },
        { "Audio", "Preferences", -1 },
        // Only the exact word is forced last; in lower case it sorts like any other name.
        { "recording", "Sec", -1 },
        { "recording", "Preferences", 1 },
        { "recording", "Recording", -1 },
        { "Recording", "recording", 1 },
        // Runs of digits compare by value, letters ignoring case.
        { "Sec 2", "Sec 10", -1 },
        { "Sec 10", "Sec 2", 1 },
        { "audio", "Preferences", -1 },
        { "Sec 2", "sec 2", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + " vs " + c.second);
        HVSettingsSectionComponent first (c.first), second (c.second);
        const auto result = HVSettingsComponent::compareSections (first, second);
        // Reduces the result to -1, 0 or 1, because a text comparison promises only the sign. A
        // result of 7 gives 1 - 0 = 1, and -7 gives 0 - 1 = -1.
        EXPECT_EQ ((result > 0) - (result < 0), c.sign);
    }
}

TEST_F (SettingsComponentTest, SectionsKeepTheirOrderWhateverTheCreationOrder)
{
    // The list has to start sorted. next_permutation returns false after the highest order, so
    // only a start from the lowest one visits all 3! = 6 creation orders.
    std::vector<juce::String> names { "Audio", "Preferences", "Recording" };
    do
    {
        SCOPED_TRACE (juce::StringArray (names.data(), (int)names.size()).joinIntoString (", "));
        // A new page for each order, so that no section from the previous round is already in
        // place.
        HVSettingsComponent settings (false, false);
        for (const auto& name : names)
            settings.showSection (name, true);
        EXPECT_EQ (sectionNames (settings), juce::StringArray ({ "Audio", "Preferences", "Recording" }));
    } while (std::next_permutation (names.begin(), names.end()));

    // Lower-case "recording" is not forced last; numbers sort by value.
    HVSettingsComponent settings (false, false);
    // Created out of order on purpose. "Recording" is made first and must end up last, while "Sec
    // 2" is made after "Sec 10" and must come before it.
    for (const auto* name : { "Recording", "Sec 10", "recording", "Sec 2", "Audio" })
        settings.showSection (name, true);
    EXPECT_EQ (sectionNames (settings), juce::StringArray ({ "Audio", "recording", "Sec 2", "Sec 10", "Recording" }));

    // Hiding deletes only the named section; showing twice adds nothing.
    settings.showSection ("Sec 2", false);
    settings.showSection ("Audio", true);
    EXPECT_EQ (sectionNames (settings), juce::StringArray ({ "Audio", "recording", "Sec 10", "Recording" }));
    // Five sections were made and one was hidden, so four children remain. This shows that the
    // hidden section has left the component tree as well as the list, and that the repeated
    // "Audio" was not added again.
    EXPECT_EQ (settings.getNumChildComponents(), 4);

    // The full standalone page, whose "Preferences" comes last.
    HVSettingsComponent standalone (true, true);
    // The constructor builds the "Audio" and "Recording" sections here. "Preferences" is only
    // created by the next call, yet has to slot in between them.
    standalone.addShowValuePopupsSettingsOption();
    standalone.showStereoOption (true);
    EXPECT_EQ (sectionNames (standalone), juce::StringArray ({ "Audio", "Preferences", "Recording" }));
    // Compares pointers, so each getter must return the very section in the list and not merely
    // one with the same name.
    EXPECT_EQ (standalone.getAudioSection(), standalone.sections[0]);
    EXPECT_EQ (standalone.getPreferencesSection(), standalone.sections[1]);
    EXPECT_EQ (standalone.getRecordingSection(), standalone.sections[2]);
    // "DSP quality:" comes from the constructor and "Input mode:" is added later by
    // showStereoOption, so the rows stand in the order in which they were added.
    EXPECT_EQ (rowTitles (standalone.getAudioSection()), juce::StringArray ({ "DSP quality:", "Input mode:" }));
    EXPECT_EQ (rowTitles (standalone.getPreferencesSection()), juce::StringArray ({ "Show values:" }));
    EXPECT_EQ (rowTitles (standalone.getRecordingSection()), juce::StringArray ({ "Format:", "Save to:" }));
}

TEST_F (SettingsComponentTest, WithoutOptionsThereIsNoSectionUntilTheValueRow)
{
    // With both flags false the constructor adds no section, which is how the page starts when it
    // has neither recording nor DSP quality options.
    HVSettingsComponent settings (false, false);
    EXPECT_TRUE (settings.sections.isEmpty());
    EXPECT_EQ (settings.getAudioSection(), nullptr);
    EXPECT_EQ (settings.getPreferencesSection(), nullptr);
    EXPECT_EQ (settings.getRecordingSection(), nullptr);
    EXPECT_EQ (settings.getNumChildComponents(), 0);

    // Lays out nothing and asks for nothing.
    settings.setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 600.0f });
    // The rows these calls address do not exist, so both must return without touching anything.
    settings.selectInputMode (true);
    settings.selectDspQuality (true);

    settings.addShowValuePopupsSettingsOption();
    EXPECT_EQ (sectionNames (settings), juce::StringArray ({ "Preferences" }));
    ASSERT_NE (settings.getPreferencesSection(), nullptr);
    // The section name serves as the component's title and as the visible header text, so both are
    // checked.
    EXPECT_EQ (settings.getPreferencesSection()->getTitle(), "Preferences");
    EXPECT_EQ (settings.getPreferencesSection()->header.getText(), "Preferences");

    // A second call adds no second row.
    settings.addShowValuePopupsSettingsOption();
    EXPECT_EQ (rowTitles (settings.getPreferencesSection()), juce::StringArray ({ "Show values:" }));
}

TEST_F (SettingsComponentTest, StereoOptionComesAndGoes)
{
    // Hiding the option removes the "Input mode:" row, and the "Audio" section goes with it if no
    // other row is left. Without the DSP row the section disappears; with it, one row keeps the
    // section alive.
    const struct
    {
        bool showDspQuality;
        juce::StringArray rowsWithStereo;
        bool audioAfterHiding;
    } cases[] = {
        { false, { "Input mode:" }, false },
        { true, { "DSP quality:", "Input mode:" }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.showDspQuality ? "with DSP quality" : "without DSP quality");
        HVSettingsComponent settings (false, c.showDspQuality);
        // The bounds are set before the option is shown, so the height check further down proves
        // that adding a row triggers a layout without another resize.
        settings.setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 600.0f });

        settings.showStereoOption (true);
        // The repeated call must change nothing. The expected list contains "Input mode:" once.
        settings.showStereoOption (true);
        EXPECT_EQ (rowTitles (settings.getAudioSection()), c.rowsWithStereo);
        EXPECT_TRUE (settings.stereoOptionShown);
        auto* inputMode = toggleRow (settings.getAudioSection(), "Input mode:");
        ASSERT_NE (inputMode, nullptr);
        EXPECT_TRUE (inputMode->isVisible());
        EXPECT_EQ (inputMode->getParentComponent(), settings.getAudioSection());
        // Laid out at once: the new row has its place on the panel.
        EXPECT_GT (inputMode->getHeight(), 0);

        settings.showStereoOption (false);
        EXPECT_EQ (settings.getAudioSection() != nullptr, c.audioAfterHiding);
        // This check fits both cases, because toggleRow answers null for a missing section as well
        // as for a missing row.
        EXPECT_EQ (toggleRow (settings.getAudioSection(), "Input mode:"), nullptr);
        if (c.audioAfterHiding)
        {
            EXPECT_EQ (rowTitles (settings.getAudioSection()), juce::StringArray ({ "DSP quality:" }));
        }
        else
        {
            // "Audio" was the only section in this case, so the page must be left without any
            // child.
            EXPECT_EQ (settings.getNumChildComponents(), 0);
        }

        // Without the row there is nothing to select.
        settings.selectInputMode (true);
    }
}

TEST_F (SettingsComponentTest, LayoutAtWidth1000)
{
    struct Expected
    {
        const char* name;
        float y, height;
    };

    // A section's unscaled height is 50 per row plus 88. "Audio" is scaled by 0.91 with the DSP
    // row alone, 0.93 with input mode alone and 0.95 with both, giving 125.58, 128.34 and 178.6.
    // "Preferences" and "Recording" are not scaled: one row gives 138, two give 188. Sections
    // stack without gaps from 25, so "everything" puts "Preferences" at 25 + 178.6 = 203.6 and
    // "Recording" at 203.6 + 138 = 341.6.
    const struct
    {
        const char* name;
        bool showRecording, showDspQuality, stereo, valueRow;
        std::vector<Expected> sections;
    } cases[] = {
        { "DSP row alone", false, true, false, false, { { "Audio", 25.0f, (50.0f + 88.0f) * 0.91f } } },
        { "both audio rows", false, true, true, false, { { "Audio", 25.0f, (2.0f * 50.0f + 88.0f) * 0.95f } } },
        { "input mode alone", false, false, true, false, { { "Audio", 25.0f, (50.0f + 88.0f) * 0.93f } } },
        { "value row alone", false, false, false, true, { { "Preferences", 25.0f, 138.0f } } },
        { "everything",
          true,
          true,
          true,
          true,
          { { "Audio", 25.0f, 178.6f }, { "Preferences", 203.6f, 138.0f }, { "Recording", 341.6f, 188.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HVSettingsComponent settings (c.showRecording, c.showDspQuality);
        if (c.valueRow)
            settings.addShowValuePopupsSettingsOption();
        if (c.stereo)
            settings.showStereoOption (true);
        // Set last, once all rows exist, so the measured layout covers the complete page.
        settings.setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 600.0f });

        ASSERT_EQ (settings.sections.size(), (int)c.sections.size());
        for (size_t i = 0; i < c.sections.size(); ++i)
        {
            const auto& expected = c.sections[i];
            const auto* section = settings.sections[(int)i];
            SCOPED_TRACE (expected.name);
            EXPECT_EQ (section->getSectionName(), expected.name);
            // Uses the exact position because whole pixels would lose the .6 in tops such as
            // 203.6, far more than the tolerance allows.
            const auto bounds = exactBounds (*section);
            EXPECT_NEAR (bounds.getX(), 0.0f, 1.0e-4f);
            EXPECT_NEAR (bounds.getY(), expected.y, 1.0e-3f);
            EXPECT_NEAR (bounds.getWidth(), 1000.0f, 1.0e-4f);
            EXPECT_NEAR (bounds.getHeight(), expected.height, 1.0e-3f);

            // These measures are the same for each section at this width. The "Audio" factor
            // changes the section's height but not its text, insets or header.
            EXPECT_FLOAT_EQ (section->textHeight, 30.0f);
            EXPECT_FLOAT_EQ (section->sideInset, 60.0f);
            EXPECT_FLOAT_EQ (section->headerHeight, 70.0f);

            // From the section's exact top: header above the panel; rows from 80 down, 50 apart, inside the
            // insets.
            const auto header = exactBounds (section->header) - section->floatLocalBounds.getPosition();
            EXPECT_NEAR (header.getX(), 60.0f, 1.0e-3f);
            // The header text starts at 29 and is 30 high, so it ends at 59 and leaves 11 before
            // the panel begins at 70.
            EXPECT_NEAR (header.getY(), 70.0f - 30.0f - 11.0f, 1.0e-3f);
            EXPECT_NEAR (header.getWidth(), 180.0f, 1.0e-3f);
            EXPECT_NEAR (header.getHeight(), 30.0f, 1.0e-3f);
            for (int r = 0; r < section->rows.size(); ++r)
            {
                // Children are placed relative to the section's whole-pixel corner. Taking away
                // the section's own fraction gives the same expected numbers for a section at
                // 203.6 as for one at 25.
                const auto row = exactBounds (*section->rows[r]) - section->floatLocalBounds.getPosition();
                EXPECT_NEAR (row.getX(), 60.0f, 1.0e-3f);
                EXPECT_NEAR (row.getY(), 80.0f + 50.0f * (float)r, 1.0e-3f);
                // The full width less both side insets: 1000 - 2 * 60 = 880. Rows are 45 high but
                // 50 apart, so 5 remain free between them.
                EXPECT_NEAR (row.getWidth(), 880.0f, 1.0e-3f);
                EXPECT_NEAR (row.getHeight(), 45.0f, 1.0e-3f);
            }
        }
    }
}

TEST_F (SettingsComponentTest, AllRowsShareTheColumnsOfTheLongestTexts)
{
    // The height must equal the textHeight the sections use at width 1000. With any other size the
    // widths measured below would not match the columns.
    const auto font = HVFonts::getInstance()->regular.withHeight (30.0f);

    HVSettingsComponent settings (true, true);
    settings.addShowValuePopupsSettingsOption();
    settings.showStereoOption (true);
    settings.setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 600.0f });

    // "DSP quality:" and "Show values:" are equally long; the first in section order wins. Four first
    // options have four characters; "High" comes first. "Save to:" has no first option.
    EXPECT_EQ (settings.getLongestLabelText(), "DSP quality:");
    EXPECT_EQ (settings.getLongestFirstOptionText(), "High");
    // Asked of one section, the answer covers that section's rows only, so "High" from "Audio"
    // plays no part here.
    EXPECT_EQ (settings.getRecordingSection()->getLongestFirstOptionText(), ".WAV");
    // Guards the test itself. If both labels were equally wide in this font, the column check
    // below could not tell measuring the text from counting its characters.
    ASSERT_NE (font.getStringWidthFloat ("DSP quality:"), font.getStringWidthFloat ("Show values:"));

    // The columns are as wide as the widest text measured, not the longest by characters ("Show
    // values:" is wider than "DSP quality:"), plus the labels' borders: nothing is cut.
    const auto border = (float)settings.sections[0]->rows[0]->label.getBorderSize().getLeftAndRight();
    ASSERT_GT (border, 0.0f);
    // The extra 1.0 is added on top of text and border, so the column is slightly wider than the
    // widest label needs.
    const auto labelColumn =
        juce::jmax (font.getStringWidthFloat ("DSP quality:"), font.getStringWidthFloat ("Show values:")) + border
        + 1.0f;
    // The maximum runs over all sections, not over one at a time, since every row on the page has
    // to get the same option column.
    float widestOption = 0.0f;
    for (auto* section : settings.sections)
        for (auto* row : section->rows)
            widestOption = juce::jmax (widestOption, font.getStringWidthFloat (row->getFirstOptionText()));
    const auto optionColumn = widestOption + border + 1.0f;
    for (auto* section : settings.sections)
    {
        EXPECT_FLOAT_EQ (section->labelColumnWidth, labelColumn);
        for (auto* row : section->rows)
        {
            SCOPED_TRACE (row->getTitle());
            EXPECT_FLOAT_EQ (row->labelColumnWidth, labelColumn);
            EXPECT_FLOAT_EQ (row->optionColumnWidth, optionColumn);
        }
    }

    // The same tie rule inside one section, in both orders.
    const struct
    {
        // "WWW:" and "MMM:" have four characters each and "ii:" has three. Swapping the first two
        // changes the winner, which shows that position decides a tie. Without rows the answer is
        // an empty text.
        juce::StringArray labels;
        const char* longest;
    } ties[] = {
        { { "ii:", "WWW:", "MMM:" }, "WWW:" },
        { { "ii:", "MMM:", "WWW:" }, "MMM:" },
        { {}, "" },
    };
    for (const auto& t : ties)
    {
        HVSettingsSectionComponent section ("Sec");
        for (const auto& label : t.labels)
            section.rows.add (std::make_unique<HVToggleSettingComponent> (label, juce::String(), 1));
        EXPECT_EQ (section.getLongestLabelText(), t.longest);
    }
}

TEST_F (SettingsComponentTest, RowsAndButtonsCarryTheirNames)
{
    // Must stay in scope until the end of the test, because the table below keeps references to
    // the texts inside it.
    const auto names = HVComponentNames::getInstance();

    HVSettingsComponent settings (true, true);
    settings.addShowValuePopupsSettingsOption();
    settings.showStereoOption (true);

    const struct
    {
        const char* section;
        const char* row;
        // Both ticks of a row carry the same group id, which is how JUCE switches one off when the
        // other goes on. The ids differ from row to row.
        int radioGroup;
        const char* firstText;
        const char* secondText;
        const ComponentText& firstName;
        const ComponentText& secondName;
    } cases[] = {
        { "Audio", "Input mode:", 121, "Mono", "Stereo", names->mono, names->stereo },
        { "Audio", "DSP quality:", 123, "High", "Normal (low CPU)", names->highQuality, names->normalQuality },
        { "Preferences", "Show values:", 126, "On", "Off", names->valuePopupsOn, names->valuePopupsOff },
        { "Recording", "Format:", 124, ".WAV", ".OGG", names->wavFormat, names->oggFormat },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        // Looks the section up by name so that one loop can serve all the rows. If nothing matches
        // it stays null, and the assertion on `row` reports it.
        HVSettingsSectionComponent* section = nullptr;
        for (auto* s : settings.sections)
            if (s->getSectionName() == c.section)
                section = s;
        auto* row = toggleRow (section, c.row);
        ASSERT_NE (row, nullptr);

        EXPECT_EQ (row->label.getText(), c.row);
        EXPECT_EQ (row->firstOptionLabel.getText(), c.firstText);
        EXPECT_EQ (row->secondOptionLabel.getText(), c.secondText);
        EXPECT_EQ (row->firstButton.getRadioGroupId(), c.radioGroup);
        EXPECT_EQ (row->secondButton.getRadioGroupId(), c.radioGroup);

        // Gathers the button's name, description and help text into one value, so a single
        // comparison covers all three.
        const auto textOf = [] (const juce::Button& b) {
            return ComponentText { b.getName(), b.getDescription(), b.getHelpText() };
        };
        EXPECT_EQ (textOf (row->firstButton), c.firstName);
        EXPECT_EQ (textOf (row->secondButton), c.secondName);
    }

    // The table takes its expected names from the same object as the rows may do, so two of them
    // are also checked against literal words.
    EXPECT_EQ (toggleRow (settings.getAudioSection(), "Input mode:")->firstButton.getName(), "Mono");
    EXPECT_EQ (toggleRow (settings.getAudioSection(), "DSP quality:")->secondButton.getName(), "Normal (low CPU)");

    // Only the value row has a key of its own; it stores the opposite of "On".
    EXPECT_EQ (toggleRow (settings.getPreferencesSection(), "Show values:")->settingKey, ids::dontShowValuePopups);
    // Being inverted, "On" stores false and "Off" stores true under dontShowValuePopups.
    EXPECT_TRUE (toggleRow (settings.getPreferencesSection(), "Show values:")->inverted);
    for (const auto* row : { "Input mode:", "DSP quality:" })
        EXPECT_TRUE (toggleRow (settings.getAudioSection(), row)->settingKey.isEmpty());
    // The key is empty although this row does store its choice:
    // ChoicesReachTheirFunctionsAndSettings finds it under recOggFormat. The generic key is not
    // the path it takes.
    EXPECT_TRUE (toggleRow (settings.getRecordingSection(), "Format:")->settingKey.isEmpty());
}

TEST_F (SettingsComponentTest, SelectingFromTheProcessorTellsNobody)
{
    HVSettingsComponent settings (false, true);
    settings.showStereoOption (true);
    Recorded recorded;
    // The recorders are installed before anything is selected, so even the first selection would
    // be caught if it were reported.
    record (settings, recorded);

    auto* inputMode = toggleRow (settings.getAudioSection(), "Input mode:");
    auto* quality = toggleRow (settings.getAudioSection(), "DSP quality:");
    ASSERT_NE (inputMode, nullptr);
    ASSERT_NE (quality, nullptr);
    // The rows start with neither tick; the processor's state selects one.
    EXPECT_EQ (tickOf (*inputMode), Tick::none);
    EXPECT_EQ (tickOf (*quality), Tick::none);

    // The first round moves each row out of the state with no tick, and the other two switch it
    // both ways. The rows always get opposite values, so a call that reached the wrong row would
    // be noticed.
    for (const bool first : { true, false, true })
    {
        settings.selectInputMode (first);
        settings.selectDspQuality (!first);
        EXPECT_EQ (tickOf (*inputMode), first ? Tick::first : Tick::second);
        EXPECT_EQ (tickOf (*quality), first ? Tick::second : Tick::first);
    }
    EXPECT_TRUE (recorded.mono.empty());
    EXPECT_TRUE (recorded.quality.empty());
    // Selecting must not store anything either. SetUp removed the file, so its absence shows that
    // no step of this test has written settings.
    EXPECT_FALSE (ProductPaths::getSettingsFile().exists());
}

TEST_F (SettingsComponentTest, ChoicesReachTheirFunctionsAndSettings)
{
    enum class Target
    {
        mono,
        quality,
        popups,
        oggFormat
    };

    // Each row is clicked in both directions. The first option reports true and the second false.
    // What is stored is the opposite: "Off" stores true because its key says "don't show", and
    // ".OGG" stores true because its key asks for that format.
    const struct
    {
        const char* row;
        Tick clicked;
        Target target;
        bool reported;
        std::optional<bool> stored; // under the row's key
    } cases[] = {
        { "Input mode:", Tick::second, Target::mono, false, std::nullopt },
        { "Input mode:", Tick::first, Target::mono, true, std::nullopt },
        { "DSP quality:", Tick::second, Target::quality, false, std::nullopt },
        { "DSP quality:", Tick::first, Target::quality, true, std::nullopt },
        { "Show values:", Tick::second, Target::popups, false, true },
        { "Show values:", Tick::first, Target::popups, true, false },
        { "Format:", Tick::second, Target::oggFormat, false, true },
        { "Format:", Tick::first, Target::oggFormat, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + (c.clicked == Tick::first ? " first" : " second"));
        clean();
        HVSettingsComponent settings (true, true);
        Recorded recorded;
        record (settings, recorded);
        settings.addShowValuePopupsSettingsOption();
        settings.showStereoOption (true);
        // Start from the option that is not clicked, so the click changes something.
        settings.selectInputMode (c.clicked != Tick::first);
        // For a click on the first option the argument is false, which ticks the second one, and
        // the other way round.
        settings.selectDspQuality (c.clicked != Tick::first);
        // Adding the value row to a fresh home has already reported true once. Clearing the lists
        // here leaves only what the click causes.
        recorded = {};

        HVToggleSettingComponent* row = nullptr;
        for (auto* section : settings.sections)
            if (row == nullptr)
                row = toggleRow (section, c.row);
        ASSERT_NE (row, nullptr);
        // "Show values:" and "Format:" start on their first option in a fresh home, so a click on
        // it would change nothing. The second option is ticked without notification, which neither
        // reports nor stores. For a click on the second option the starting state already fits.
        if (c.clicked == Tick::first)
            row->secondButton.setToggleState (true, juce::dontSendNotification);

        auto* manager = SettingsManager::getInstance();
        // Remembers whether the key existed before the click, so that the rows other than
        // "Format:" can be shown to leave it as it was.
        const auto ogg = manager->hasKey (ids::recOggFormat);
        click (c.clicked == Tick::first ? row->firstButton : row->secondButton);

        const std::vector<bool> expected { c.reported };
        // All three lists are compared in each case, so a choice that reached a second function
        // would fail as surely as one that reached none.
        EXPECT_EQ (recorded.mono, c.target == Target::mono ? expected : std::vector<bool> {});
        EXPECT_EQ (recorded.quality, c.target == Target::quality ? expected : std::vector<bool> {});
        EXPECT_EQ (recorded.popups, c.target == Target::popups ? expected : std::vector<bool> {});
        EXPECT_EQ (tickOf (*row), c.clicked);

        if (c.target == Target::popups)
        {
            EXPECT_EQ (manager->getBool (ids::dontShowValuePopups), *c.stored);
        }
        if (c.target == Target::oggFormat)
        {
            // Presence is checked separately, so a stored false for ".WAV" cannot be confused with
            // a key that was never written.
            ASSERT_TRUE (manager->hasKey (ids::recOggFormat));
            EXPECT_EQ (manager->getBool (ids::recOggFormat), *c.stored);
        }
        else
        {
            EXPECT_EQ (manager->hasKey (ids::recOggFormat), ogg);
        }
    }
}

TEST_F (SettingsComponentTest, ValueRowStartsFromTheStoredChoice)
{
    // Without a usable stored value the row starts on "On", reports true and stores "0". A stored
    // "0" takes the same path but leaves the bytes alike. A stored "1" selects "Off" and neither
    // reports nor writes. With the unreadable file the row behaves as in a fresh home, yet the
    // file must keep its "1".
    const struct
    {
        const char* name;
        std::optional<juce::String> attributes; // no file at all when empty
        bool unreadable;
        Tick selected;
        std::vector<bool> reported;
        bool bytesChanged;
        juce::String storedAfter; // the attribute's text afterwards
    } cases[] = {
        { "fresh home", std::nullopt, false, Tick::first, { true }, true, "0" },
        { "missing key", "rec-ogg-format=\"1\"", false, Tick::first, { true }, true, "0" },
        // "On" stores false again: the same bytes.
        { "stored false", "dont-show-value-popups=\"0\"", false, Tick::first, { true }, false, "0" },
        { "stored true", "dont-show-value-popups=\"1\"", false, Tick::second, {}, false, "1" },
        { "unreadable file", "dont-show-value-popups=\"1\"", true, Tick::first, { true }, false, "1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clean();
        if (c.attributes.has_value())
            writeSettings (*c.attributes, c.unreadable);
        // Taken after the file is written and before the page is built, so any difference later
        // comes from the component.
        const auto before = settingsBytes();

        HVSettingsComponent settings (false, false);
        Recorded recorded;
        record (settings, recorded);
        settings.addShowValuePopupsSettingsOption();

        auto* row = toggleRow (settings.getPreferencesSection(), "Show values:");
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (tickOf (*row), c.selected);
        EXPECT_EQ (recorded.popups, c.reported);

        const auto after = settingsBytes();
        EXPECT_EQ (after != before, c.bytesChanged);
        // The file is parsed here instead of asking the manager, because with an unreadable file
        // the two may differ and it is the user's file that has to survive.
        juce::XmlDocument document (after.toString());
        const auto root = document.getDocumentElement();
        // Holds for the fresh home too: adding the value row must have created the file by then.
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getStringAttribute (ids::dontShowValuePopups), c.storedAfter);
    }
}

TEST_F (SettingsComponentTest, FormatRowStartsFromTheStoredChoice)
{
    // The table expects only a starting tick, with ".WAV" selected whenever no stored choice can
    // be read.
    const struct
    {
        const char* name;
        std::optional<juce::String> attributes;
        bool unreadable;
        Tick selected;
    } cases[] = {
        { "fresh home", std::nullopt, false, Tick::first },
        { "stored true", "rec-ogg-format=\"1\"", false, Tick::second },
        { "stored false", "rec-ogg-format=\"0\"", false, Tick::first },
        { "unreadable file", "rec-ogg-format=\"1\"", true, Tick::first },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clean();
        if (c.attributes.has_value())
            writeSettings (*c.attributes, c.unreadable);

        HVSettingsComponent settings (true, false);
        EXPECT_EQ (sectionNames (settings), juce::StringArray ({ "Recording" }));
        auto* format = toggleRow (settings.getRecordingSection(), "Format:");
        ASSERT_NE (format, nullptr);
        // "Format:" needs its own row type: a plain toggle row with an empty key would also pass
        // toggleRow.
        EXPECT_NE (dynamic_cast<HVFormatToggleSettingsComponent*> (format), nullptr);
        EXPECT_EQ (tickOf (*format), c.selected);
        EXPECT_NE (dynamic_cast<HVLocationSelectorComponent*> (settings.getRecordingSection()->findRow ("Save to:")),
                   nullptr);
    }

    // Reopening after a choice shows the stored choice.
    clean();
    // The rounds build on each other, with no clean() in between. The first changes the initial
    // ".WAV" to ".OGG"; the second starts from the stored ".OGG" and changes it back, so both
    // clicks make a real change.
    for (const auto ogg : { true, false })
    {
        {
            // The inner scope destroys this page before the manager is reset, so no component from
            // the old manager's time is left.
            HVSettingsComponent settings (true, false);
            auto* format = toggleRow (settings.getRecordingSection(), "Format:");
            click (ogg ? format->secondButton : format->firstButton);
        }
        // A new manager has to read the file, so the reopened page shows what was really saved and
        // not a value kept in memory.
        SettingsManager::resetForTests();
        HVSettingsComponent reopened (true, false);
        EXPECT_EQ (tickOf (*toggleRow (reopened.getRecordingSection(), "Format:")), ogg ? Tick::second : Tick::first);
    }
}

TEST_F (SettingsComponentTest, SnapshotOfTheWholePage)
{
    const auto colours = HVColors::getInstance();

    HVSettingsComponent settings (true, true);
    settings.addShowValuePopupsSettingsOption();
    settings.showStereoOption (true);
    // False selects the second option, "Stereo", and true selects the first, "High". The pixel
    // checks at the end depend on these two choices.
    settings.selectInputMode (false);
    settings.selectDspQuality (true);
    // 25 + 178.6 + 138 + 188.
    settings.setFloatBounds ({ 0.0f, 0.0f, 1000.0f, 529.6f });
    // Component sizes are whole pixels, so 529.6 becomes 530 and the snapshot includes the last,
    // partly covered pixel row.
    ASSERT_EQ (settings.getHeight(), 530);

    const auto image = settings.createComponentSnapshot (settings.getLocalBounds());
    EXPECT_TRUE (testing_support::saveArtefact (image, "settings-component.png"));

    // The page's grey around the sections' darker panels.
    EXPECT_EQ (image.getPixelAt (20, 20), colours->panelBackground);
    // The first point lies above the first section, which starts at 25. This one is level with
    // "Preferences" (203.6 to 341.6) but left of the panel, whose side inset is 60.
    EXPECT_EQ (image.getPixelAt (30, 300), colours->panelBackground);
    for (auto* section : settings.sections)
    {
        SCOPED_TRACE (section->getSectionName());
        // The panel begins 70 below the section's top. One more pixel allows for sections whose
        // exact top lies between two pixels.
        const auto panelTop = section->getY() + 71;
        // The panel spans x from 60 to 940, so 65 and 935 are each 5 pixels inside it, clear of
        // blended edge pixels.
        EXPECT_EQ (image.getPixelAt (65, panelTop + 2), colours->grey13);
        EXPECT_EQ (image.getPixelAt (935, section->getBottom() - 3), colours->grey13);
        // Beside the panel, level with its top.
        EXPECT_EQ (image.getPixelAt (970, panelTop + 4), colours->panelBackground);
    }

    // "Stereo" and "High" are ticked.
    const auto tickCentre = [&] (HVToggleSettingComponent& row, juce::Button& tick)
    { return settings.getLocalPoint (&row, tick.getBounds().getCentre()); };
    auto& inputMode = *toggleRow (settings.getAudioSection(), "Input mode:");
    auto& quality = *toggleRow (settings.getAudioSection(), "DSP quality:");
    // The tick's bounds are relative to its row, so the centre has to be converted to page
    // coordinates before it can address a pixel of the snapshot.
    const auto stereo = tickCentre (inputMode, inputMode.secondButton);
    const auto mono = tickCentre (inputMode, inputMode.firstButton);
    const auto high = tickCentre (quality, quality.firstButton);
    EXPECT_EQ (image.getPixelAt (stereo.x, stereo.y), colours->text);
    EXPECT_EQ (image.getPixelAt (high.x, high.y), colours->text);
    // An unticked box only has to differ from the tick colour at its centre; its exact shade is
    // left open.
    EXPECT_NE (image.getPixelAt (mono.x, mono.y), colours->text);
}

TEST_F (SettingsComponentTest, AnEmptiedFunctionMemberIsSkipped)
{
    HVSettingsComponent settings (false, true);
    // Calling an empty std::function throws std::bad_function_call, so the page has to test these
    // members before using them.
    settings.setUltraQualityStatus = nullptr;
    settings.setValuePopupsStatus = nullptr;

    // Selecting "On" runs the click handling at once; it still stores the key.
    settings.addShowValuePopupsSettingsOption();
    // Storing must not depend on the function being set. On a fresh home the row selects "On"
    // itself, which writes the key with nobody to tell.
    EXPECT_TRUE (SettingsManager::getInstance()->hasKey (ids::dontShowValuePopups));

    auto* quality = toggleRow (settings.getAudioSection(), "DSP quality:");
    ASSERT_NE (quality, nullptr);
    click (quality->firstButton);
    // The tick still changes when there is no function to report to.
    EXPECT_TRUE (quality->firstButton.getToggleState());
}

TEST_F (SettingsComponentTest, FreshHomeWritesTheKeysInTheOrderTheWindowsAskForThem)
{
    // Lists the attributes in file order, which shows the order in which the keys were first
    // written. A missing or unparsable file gives an empty list.
    const auto attributeNames = []
    {
        juce::StringArray names;
        if (auto root = juce::XmlDocument::parse (ProductPaths::getSettingsFile()))
            for (int i = 0; i < root->getNumAttributes(); ++i)
                names.add (root->getAttributeName (i));
        return names;
    };

    // In the standalone case, building the "Recording" section stores the folder before the value
    // row is added, so its key comes first. The plug-in has no such section and writes only the
    // value row's key.
    const struct
    {
        const char* name;
        bool standalone;
        juce::StringArray keys;
    } cases[] = {
        { "standalone", true, { "rec-folder-dir", "dont-show-value-popups" } },
        { "plug-in", false, { "dont-show-value-popups" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clean();
        // Both windows of the editor, as it builds them.
        HVSettingsComponent tabbed (c.standalone, true), preferences (c.standalone, true);
        if (c.standalone)
            tabbed.addShowValuePopupsSettingsOption();
        // This page gets the row in both cases, so the plug-in writes the key as well, although
        // its tabbed page has no value row.
        preferences.addShowValuePopupsSettingsOption();
        EXPECT_EQ (attributeNames(), c.keys);
        EXPECT_EQ (SettingsManager::getInstance()->getString (ids::dontShowValuePopups), "0");

        if (c.standalone)
        {
            click (toggleRow (preferences.getRecordingSection(), "Format:")->secondButton);
            // Merely building the "Format:" row wrote no key, as the comparison above shows. Only
            // the click adds it, so it comes after the keys that were already there.
            auto keys = c.keys;
            keys.add ("rec-ogg-format");
            EXPECT_EQ (attributeNames(), keys);
            EXPECT_EQ (SettingsManager::getInstance()->getString (ids::recOggFormat), "1");
        }
    }
}
