/*
 * Builds the settings page as sections of option rows and keeps it consistent as options come and
 * go. The constructor creates the sections its two flags ask for; the input mode and value pop-up
 * rows are added later through public calls. A click travels from a row through its onStateChanged
 * to one of the owner's function members or straight to SettingsManager, while the select calls
 * move ticks the other way without notifying. Sections and rows are looked up by their names and
 * labels, so adding is guarded against duplicates. After rows change, resized() must run to give
 * them bounds and recompute the columns shared by the whole page.
 */
#include "HVSettingsComponent.h"

#include "HVFormatToggleSettingsComponent.h"
#include "HVLocationSelectorComponent.h"
#include "HVToggleSettingComponent.h"
#include "SettingsManager.h"
#include "identifiers/CoreIdentifiers.h"

namespace hv
{
    namespace
    {
        // Each name is both what a section is constructed with and the key findSection matches
        // exactly, so creation and lookup must use the same constant. The Recording name also
        // decides the sort order in compareSections.
        const juce::String audioName { "Audio" };
        const juce::String preferencesName { "Preferences" };
        const juce::String recordingName { "Recording" };

        // A label doubles as the row's key within its section: addToggleRow refuses a second row
        // with the same label, and the select and remove calls find rows by it.
        const juce::String inputModeLabel { "Input mode:" };
        const juce::String dspQualityLabel { "DSP quality:" };
        const juce::String showValuesLabel { "Show values:" };
        const juce::String formatLabel { "Format:" };
        const juce::String saveToLabel { "Save to:" };

        // JUCE unticks the other buttons that share a parent and a nonzero radio group, so each
        // kind of row has a number of its own.
        constexpr int inputModeRadioGroup = 121;
        constexpr int dspQualityRadioGroup = 123;
        constexpr int formatRadioGroup = 124;
        constexpr int showValuesRadioGroup = 126;

        /** What a two-choice row shows and whom it tells. */
        struct ToggleRowSpec
        {
            juce::String firstText, secondText;
            // References, not copies: the spec is a temporary that lives for one addToggleRow
            // call, and the texts belong to the shared HVComponentNames object.
            const ComponentText& firstName;
            const ComponentText& secondName;
            std::function<void (bool)> onChoice;
            // True when the row's stored key means the opposite of its first option, as with "Show
            // values:" and its "don't show" key.
            bool inverted = false;
        };

        void nameButton (juce::Button& button, const ComponentText& text)
        {
            // The description and help text are what JUCE offers to accessibility clients such as
            // screen readers.
            button.setName (text.name);
            button.setDescription (text.description);
            button.setHelpText (text.helpText);
        }

        /** Appends a row built from the arguments to the section, unless one with the same label is
            there; returns the new row, or null when the label was taken. */
        template <typename Row, typename... RowArguments>
        Row* addToggleRow (HVSettingsSectionComponent& section,
                           const juce::String& label,
                           const ToggleRowSpec& spec,
                           RowArguments&&... rowArguments)
        {
            // The check comes before anything is built, so a repeated call leaves the existing row
            // and its ticks untouched.
            if (section.findRow (label) != nullptr)
                return nullptr;

            // The raw pointer is taken before the move, because the section's array owns the row
            // afterwards and the unique_ptr is then empty.
            auto created = std::make_unique<Row> (std::forward<RowArguments> (rowArguments)...);
            auto* row = created.get();
            section.rows.add (std::move (created));
            section.addAndMakeVisible (row);
            row->inverted = spec.inverted;
            row->onStateChanged = spec.onChoice;
            row->setOptionTexts (spec.firstText, spec.secondText);
            nameButton (row->firstButton, spec.firstName);
            nameButton (row->secondButton, spec.secondName);
            return row;
        }

        /** Forwards a choice to a function member the owner may have emptied. */
        std::function<void (bool)> forwardTo (std::function<void (bool)>& target)
        {
            // Captures the member itself rather than its present value, so a function the owner
            // assigns after the row was built is still the one called. The reference stays valid
            // because sections is declared after the function members, and the rows are therefore
            // destroyed first.
            return [&target] (bool state)
            {
                if (target)
                    target (state);
            };
        }

        /** Turns one of the two ticks on and the other off, telling nobody. */
        void selectWithoutNotifying (HVToggleSettingComponent& row, bool first)
        {
            (first ? row.secondButton : row.firstButton).setToggleState (false, juce::dontSendNotification);
            (first ? row.firstButton : row.secondButton).setToggleState (true, juce::dontSendNotification);
        }

        /** Sorts an owned array of sections by compareSections. */
        struct SectionOrder
        {
            // The static function OwnedArray::sort expects from its comparator: negative, zero or
            // positive.
            static int compareElements (const HVSettingsSectionComponent* first,
                                        const HVSettingsSectionComponent* second)
            {
                return HVSettingsComponent::compareSections (*first, *second);
            }
        };
    } // namespace

    HVSettingsComponent::HVSettingsComponent (bool showRecordingToUse, bool showDspQualityToUse)
        : setMonoStatus ([] (bool) {})
        , setUltraQualityStatus ([] (bool) {})
        , setValuePopupsStatus ([] (bool) {})
        , showRecording (showRecordingToUse)
        , showDspQuality (showDspQualityToUse)
    {
        // Child components without a look of their own inherit this one, so it covers sections
        // added later too.
        setLookAndFeel (&lookAndFeel);

        // stereoOptionShown is still false here, so "Audio" starts out only if the DSP quality row
        // is wanted; showStereoOption can create it later.
        showSection (audioName, stereoOptionShown || showDspQuality);
        removeStereoOption();

        if (showDspQuality)
        {
            // Dereferencing is fine here, since showDspQuality being true made showSection create
            // "Audio" just above.
            addToggleRow<HVToggleSettingComponent> (*getAudioSection(),
                                                    dspQualityLabel,
                                                    { "High",
                                                      "Normal (low CPU)",
                                                      componentNames->highQuality,
                                                      componentNames->normalQuality,
                                                      forwardTo (setUltraQualityStatus) },
                                                    dspQualityLabel,
                                                    juce::String(),
                                                    dspQualityRadioGroup);
        }

        if (showRecording)
            addRecordingRows();
    }

    HVSettingsComponent::~HVSettingsComponent()
    {
        // JUCE requires a look and feel to be detached before it is destroyed, and lookAndFeel is
        // a member that goes before the Component base does.
        setLookAndFeel (nullptr);
    }

    int HVSettingsComponent::compareSections (const HVSettingsSectionComponent& first,
                                              const HVSettingsSectionComponent& second)
    {
        const auto firstName = first.getTitle(), secondName = second.getTitle();
        // Equal names must be settled first: two sections called "Recording" would otherwise each
        // claim to go after the other, which is no valid order for a sort.
        if (firstName == secondName)
            return 0;
        if (firstName == recordingName)
            return 1;
        if (secondName == recordingName)
            return -1;
        // Neither name is "Recording" here. "Audio" against "Preferences" gives a negative result,
        // so "Audio" comes first.
        return firstName.compareNatural (secondName, false);
    }

    void HVSettingsComponent::showSection (const juce::String& name, bool show)
    {
        // Showing a section that is present, or hiding one that is absent, changes nothing, so
        // callers can simply state what they want.
        auto* section = findSection (name);

        if (show && section == nullptr)
            addAndMakeVisible (sections.add (std::make_unique<HVSettingsSectionComponent> (name)));
        else if (!show && section != nullptr)
            sections.removeObject (section);

        if (sections.size() >= 2)
        {
            SectionOrder order;
            // The true asks for a stable sort, so sections that compare equal keep their relative
            // order. Only the array is reordered; positions on screen follow at the next
            // resized().
            sections.sort (order, true);
        }
    }

    HVSettingsSectionComponent* HVSettingsComponent::findSection (const juce::String& name) const
    {
        for (auto* section : sections)
            if (section->getSectionName() == name)
                return section;
        return nullptr;
    }

    HVSettingsSectionComponent* HVSettingsComponent::getAudioSection() const
    {
        return findSection (audioName);
    }

    HVSettingsSectionComponent* HVSettingsComponent::getRecordingSection() const
    {
        return findSection (recordingName);
    }

    HVSettingsSectionComponent* HVSettingsComponent::getPreferencesSection() const
    {
        return findSection (preferencesName);
    }

    HVToggleSettingComponent* HVSettingsComponent::findToggleRow (const juce::String& sectionName,
                                                                  const juce::String& rowTitle) const
    {
        // The cast yields null both for a missing row and for one of another type, such as the
        // folder row, so callers need a single null check.
        if (auto* section = findSection (sectionName))
            return dynamic_cast<HVToggleSettingComponent*> (section->findRow (rowTitle));
        return nullptr;
    }

    void HVSettingsComponent::addStereoOption()
    {
        // The "Audio" section must exist already; showStereoOption sees to that. Without it a
        // debug build asserts and a release build returns with nothing added.
        auto* audio = getAudioSection();
        jassert (audio != nullptr);
        if (audio == nullptr)
            return;

        // The row is appended, so it sits below "DSP quality:" when that row is present.
        addToggleRow<HVToggleSettingComponent> (
            *audio,
            inputModeLabel,
            { "Mono", "Stereo", componentNames->mono, componentNames->stereo, forwardTo (setMonoStatus) },
            inputModeLabel,
            juce::String(),
            inputModeRadioGroup);
    }

    void HVSettingsComponent::removeStereoOption()
    {
        if (auto* audio = getAudioSection())
            if (auto* row = audio->findRow (inputModeLabel))
                audio->rows.removeObject (row);
    }

    void HVSettingsComponent::showStereoOption (bool show)
    {
        // The flag is stored first because both the section test below and the height factors in
        // resized() read it. Hiding the option without a DSP quality row deletes the whole "Audio"
        // section, and removeStereoOption then finds nothing; with one, only the input mode row
        // goes.
        stereoOptionShown = show;
        showSection (audioName, stereoOptionShown || showDspQuality);

        if (stereoOptionShown)
            addStereoOption();
        else
            removeStereoOption();

        // A newly added row has no bounds yet, and the remaining sections must move to fit the new
        // height.
        resized();
    }

    void HVSettingsComponent::selectInputMode (bool mono)
    {
        // The row exists only while the option is shown, so the state has to be set again after
        // showStereoOption has recreated it.
        if (auto* row = findToggleRow (audioName, inputModeLabel))
            selectWithoutNotifying (*row, mono);
    }

    void HVSettingsComponent::selectDspQuality (bool high)
    {
        if (!showDspQuality)
            return;

        if (auto* row = findToggleRow (audioName, dspQualityLabel))
            selectWithoutNotifying (*row, high);
    }

    void HVSettingsComponent::addShowValuePopupsSettingsOption()
    {
        // The section must exist before the row is added, as it is dereferenced below.
        // setValuePopupsStatus should be filled in before this call: a stored "On" is reported
        // immediately, and would otherwise reach only the empty function set by the constructor.
        showSection (preferencesName, true);

        auto* settings = SettingsManager::getInstance();
        // An unreadable settings file has no keys and stores nothing, so this is a no-op there.
        if (!settings->hasKey (ids::dontShowValuePopups))
            settings->setBool (ids::dontShowValuePopups, false);

        // The last value in the braces is the inverted flag: the key says "don't show", so the
        // first option, "On", corresponds to a stored false.
        addToggleRow<HVToggleSettingComponent> (*getPreferencesSection(),
                                                showValuesLabel,
                                                { "On",
                                                  "Off",
                                                  componentNames->valuePopupsOn,
                                                  componentNames->valuePopupsOff,
                                                  forwardTo (setValuePopupsStatus),
                                                  true },
                                                showValuesLabel,
                                                ids::dontShowValuePopups,
                                                showValuesRadioGroup);

        // Switched on with notification: "On" runs the row's click handling at once (the owner hears
        // true and the key is stored again); "Off" turns nothing off on a fresh row, so nothing runs.
        if (auto* row = findToggleRow (preferencesName, showValuesLabel))
        {
            auto& button = settings->getBool (ids::dontShowValuePopups) ? row->secondButton : row->firstButton;
            button.setToggleState (true, juce::sendNotificationSync);
        }
    }

    void HVSettingsComponent::addRecordingRows()
    {
        showSection (recordingName, true);
        // The reference is valid because showSection has just made sure that the section exists.
        auto& recording = *getRecordingSection();

        // The key records the second option, hence the negation: choosing ".OGG" passes false and
        // stores true, choosing ".WAV" passes true and stores false.
        auto* format = addToggleRow<HVFormatToggleSettingsComponent> (
            recording,
            formatLabel,
            { ".WAV",
              ".OGG",
              componentNames->wavFormat,
              componentNames->oggFormat,
              [] (bool wav) { SettingsManager::getInstance()->setBool (ids::recOggFormat, !wav); } },
            this,
            formatLabel,
            juce::String(),
            formatRadioGroup);

        // Null means that the format row was already there, so the folder row is not added a
        // second time either.
        if (format == nullptr)
            return;

        // An unreadable settings file reads false, so the row starts on ".WAV".
        selectWithoutNotifying (*format, !SettingsManager::getInstance()->getBool (ids::recOggFormat));

        recording.addAndMakeVisible (recording.rows.add (std::make_unique<HVLocationSelectorComponent> (saveToLabel)));
    }

    juce::String HVSettingsComponent::getLongestLabelText() const
    {
        // Length is counted in characters and only a strictly longer text replaces the current
        // one: "DSP quality:" and "Show values:" both have 12, so the earlier stays. With no
        // sections the result is empty.
        juce::String longest;
        for (auto* section : sections)
        {
            const auto text = section->getLongestLabelText();
            if (text.length() > longest.length())
                longest = text;
        }
        return longest;
    }

    juce::String HVSettingsComponent::getLongestFirstOptionText() const
    {
        // Works like getLongestLabelText, and likewise says nothing about drawn width, which is
        // why resized() measures each row as well.
        juce::String longest;
        for (auto* section : sections)
        {
            const auto text = section->getLongestFirstOptionText();
            if (text.length() > longest.length())
                longest = text;
        }
        return longest;
    }

    void HVSettingsComponent::paint (juce::Graphics& g)
    {
        g.setColour (colours->panelBackground);
        g.fillRect (floatLocalBounds);
    }

    void HVSettingsComponent::resized()
    {
        // Sizes derive from the width alone; the component's height is not consulted. At a width
        // of 1000 the text is 30 high and the first section starts 25 below the top.
        const auto origin = floatLocalBounds.getPosition();
        const auto w = floatLocalBounds.getWidth();
        const auto textHeight = 0.03f * w;
        const auto font = fonts->regular.withHeight (textHeight);

        // Each column holds its widest text, measured, plus the labels' own borders: the fewest
        // characters can still be the widest ("Show values:"), and a label draws inside its border.
        float widestLabel = font.getStringWidthFloat (getLongestLabelText());
        float widestOption = font.getStringWidthFloat (getLongestFirstOptionText());
        float border = 0.0f;
        for (auto* section : sections)
        {
            // The maximum is taken over all sections before any is laid out, so that the columns
            // line up down the whole page.
            for (auto* row : section->rows)
            {
                widestLabel = juce::jmax (widestLabel, font.getStringWidthFloat (row->label.getText()));
                widestOption = juce::jmax (widestOption, font.getStringWidthFloat (row->getFirstOptionText()));
                border = juce::jmax (border, (float)row->label.getBorderSize().getLeftAndRight());
            }
        }
        const auto labelColumnWidth = widestLabel + border + 1.0f;
        const auto optionColumnWidth = widestOption + border + 1.0f;

        auto y = origin.y + 0.025f * w;
        for (auto* section : sections)
        {
            // These values, and the option column of each row, have to be in place before
            // setFloatBounds triggers the layout that uses them.
            section->textHeight = textHeight;
            section->sideInset = 0.06f * w;
            section->headerHeight = 0.07f * w;
            section->labelColumnWidth = labelColumnWidth;
            for (auto* row : section->rows)
                row->optionColumnWidth = optionColumnWidth;

            // Each row adds 0.045 of the width plus 5, on top of a fixed 0.088 of the width. At a
            // width of 1000, one row gives 50 + 88 = 138 and two give 188.
            auto h = (float)section->rows.size() * (0.045f * w + 5.0f) + 0.088f * w;
            if (section->getSectionName() == audioName)
            {
                // "Audio" is tightened by a factor that depends on its rows. At a width of 1000,
                // both rows give 188 * 0.95 = 178.6, DSP quality alone 138 * 0.91 = 125.58 and
                // input mode alone 138 * 0.93 = 128.34.
                if (showDspQuality && stereoOptionShown)
                    h *= 0.95f;
                else if (showDspQuality)
                    h *= 0.91f;
                else if (stereoOptionShown)
                    h *= 0.93f;
            }

            // setFloatBounds lays the section out.
            section->setFloatBounds ({ origin.x, y, w, h });
            // Stacks the sections in array order, so the order left by showSection is the order on
            // screen.
            y += h;
        }
    }
} // namespace hv
