// The text tables: the product's changes over the one-knob texts, the keys shared with the
// maker-wide table, and texts that must reach the screen byte for byte.
#include "theme/HVComponentNames.h"
#include "theme/MonoturnComponentNames.h"
#include "theme/ToneDialComponentNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using namespace hv;

    // Checks the three fields of an entry as byte strings. EXPECT_EQ goes on after a mismatch, so
    // one run shows every field that differs.
    void expectTexts (const ComponentText& actual, const char* name, const char* description, const char* helpText)
    {
        EXPECT_EQ (actual.name.toStdString(), name);
        EXPECT_EQ (actual.description.toStdString(), description);
        EXPECT_EQ (actual.helpText.toStdString(), helpText);
    }

    TEST (ComponentNames, TablesDeclareTheirEntriesAndNothingElse)
    {
        // The sizes stand in for a count of entries: a member added to or removed from a table
        // changes its size and fails here, so the number must change with the table. The product's
        // table has the 36 entries of the one-knob table and 12 more.
        EXPECT_EQ (sizeof (MonoturnComponentNames), 36 * sizeof (ComponentText));
        EXPECT_EQ (sizeof (ToneDialComponentNames), (36 + 12) * sizeof (ComponentText));
        // The one String beyond the 53 entries leaves room for tooltipTranslations, which the last
        // test reads as a bare text without name, description and help.
        EXPECT_EQ (sizeof (HVComponentNames), 53 * sizeof (ComponentText) + sizeof (juce::String));
    }

    TEST (ComponentNames, ProductNamesItsFirstCabTheMatchedCab)
    {
        const auto product = ToneDialComponentNames::getInstance();
        const auto oneKnob = MonoturnComponentNames::getInstance();

        // Only the name and description are the product's own; the help text is expected to equal
        // the one-knob table's. The raw pointer points into oneKnob's string, which outlives the
        // call.
        expectTexts (product->cab1, "Matched Cab", "Use the matched cab", oneKnob->cab1.helpText.toRawUTF8());
        expectTexts (oneKnob->cab1, "Cab 1", "Use the first cab", "Use the cab matched to this amp by its producer.");
        EXPECT_EQ (product->cab2, oneKnob->cab2);
        // Together with the checks above, this means that both cabs carry the same help text in
        // both tables.
        EXPECT_EQ (oneKnob->cab1.helpText, oneKnob->cab2.helpText);
    }

    TEST (ComponentNames, ProductPedalsCarryTheEffectTexts)
    {
        const auto product = ToneDialComponentNames::getInstance();
        const auto oneKnob = MonoturnComponentNames::getInstance();

        // Whole entries are compared here, and the next two lines pin the actual words. Without
        // those, a pedal and its effect could change together unnoticed.
        EXPECT_EQ (product->pedal, product->vibrelEffect);
        EXPECT_EQ (product->pedal2, product->delayEffect);
        expectTexts (product->pedal, "Vibrel effect", "Vibrel On/Off", "Switches the Vibrel effect on or off.");
        expectTexts (product->pedal2, "Delay effect", "Delay On/Off", "Switches the delay effect on or off.");

        // The one-knob table has a single generic text for both pedals, so this also shows that
        // the product's effect texts have not leaked into it. The list holds pointers, so no entry
        // is copied.
        for (const auto* pedal : { &oneKnob->pedal, &oneKnob->pedal2 })
            expectTexts (*pedal, "Pedal", "Pedal On/Off", "Switch the pedal on or off.");
    }

    TEST (ComponentNames, BothDelayTimeReadoutsShareOneName)
    {
        const auto product = ToneDialComponentNames::getInstance();

        // The milliseconds and note readouts have the same name, so only the description and help
        // text tell a user which one is meant. The two EXPECT_NE lines keep these from becoming
        // equal as well.
        EXPECT_EQ (product->delayTimeMs.name, "Delay time");
        EXPECT_EQ (product->delayTimeNote.name, product->delayTimeMs.name);
        EXPECT_NE (product->delayTimeNote.description, product->delayTimeMs.description);
        EXPECT_NE (product->delayTimeNote.helpText, product->delayTimeMs.helpText);
    }

    TEST (ComponentNames, MakerWideEntriesMatchTheOneKnobTextsOfTheSameKey)
    {
        const auto maker = HVComponentNames::getInstance();
        const auto oneKnob = MonoturnComponentNames::getInstance();

        // Pairs the same member of two unrelated table types through pointers to members, which
        // lets one loop compare them all. The key is there only to name the entry in a failure
        // message.
        struct SharedKey
        {
            const char* key;
            ComponentText HVComponentNames::*maker;
            ComponentText MonoturnComponentNames::*oneKnob;
        };

        // An entry that both tables are meant to share needs a row here, as nothing finds shared
        // keys by itself. A row that names two different members would compare the wrong texts, so
        // key and both pointers must agree.
        const SharedKey keys[] = {
            { "close", &HVComponentNames::close, &MonoturnComponentNames::close },
            { "website", &HVComponentNames::website, &MonoturnComponentNames::website },
            { "mono", &HVComponentNames::mono, &MonoturnComponentNames::mono },
            { "stereo", &HVComponentNames::stereo, &MonoturnComponentNames::stereo },
            { "highQuality", &HVComponentNames::highQuality, &MonoturnComponentNames::highQuality },
            { "normalQuality", &HVComponentNames::normalQuality, &MonoturnComponentNames::normalQuality },
            { "oggFormat", &HVComponentNames::oggFormat, &MonoturnComponentNames::oggFormat },
            { "wavFormat", &HVComponentNames::wavFormat, &MonoturnComponentNames::wavFormat },
            { "recordingFolder", &HVComponentNames::recordingFolder, &MonoturnComponentNames::recordingFolder },
            { "gateOn", &HVComponentNames::gateOn, &MonoturnComponentNames::gateOn },
            { "gateOff", &HVComponentNames::gateOff, &MonoturnComponentNames::gateOff },
            { "gateThreshold", &HVComponentNames::gateThreshold, &MonoturnComponentNames::gateThreshold },
            { "gateReset", &HVComponentNames::gateReset, &MonoturnComponentNames::gateReset },
            { "muteOutput", &HVComponentNames::muteOutput, &MonoturnComponentNames::muteOutput },
            { "inputOutput", &HVComponentNames::inputOutput, &MonoturnComponentNames::inputOutput },
            { "settings", &HVComponentNames::settings, &MonoturnComponentNames::settings },
            { "gateSettings", &HVComponentNames::gateSettings, &MonoturnComponentNames::gateSettings },
            { "seeOurProducts", &HVComponentNames::seeOurProducts, &MonoturnComponentNames::seeOurProducts },
            { "about", &HVComponentNames::about, &MonoturnComponentNames::about },
        };

        for (const auto& k : keys)
        {
            // The comparison below is the same line for all 19 rows; the trace adds the key to a
            // failure, so it shows which row failed.
            SCOPED_TRACE (k.key);
            // The pointer to member is applied after the dereference: this reads as
            // (*maker).*(k.maker), where the first maker is the table and the second the row's
            // field.
            EXPECT_EQ (*maker.*k.maker, *oneKnob.*k.oneKnob);
            // Two blank entries would be equal too, so equality alone would not notice a text
            // missing from both tables.
            EXPECT_TRUE ((*maker.*k.maker).name.isNotEmpty());
        }

        // The second settings entry and both halves of each speed-trainer pair repeat their texts.
        EXPECT_EQ (maker->generalSettings, maker->settings);
        EXPECT_EQ (maker->speedTrainerIncrease2, maker->speedTrainerIncrease);
        EXPECT_EQ (maker->speedTrainerInterval2, maker->speedTrainerInterval);
    }

    // Texts the screen shows as they stand, slips and all: compared as bytes.
    TEST (ComponentNames, TextsAreShownLetterForLetter)
    {
        const auto maker = HVComponentNames::getInstance();
        const auto oneKnob = MonoturnComponentNames::getInstance();
        const auto product = ToneDialComponentNames::getInstance();

        // Holds a reference to the table's string, not a copy, so the three tables above have to
        // stay alive until the loop is done.
        struct Case
        {
            const juce::String& actual;
            const char* expected;
        };

        // The expected strings are the reference for what is shown, odd spellings included.
        // Changing a text means changing the table and its row here together; tidying only one
        // side fails the test. Each row covers one field, so an entry with several notable texts,
        // such as decreaseBeats, has several rows.
        const Case cases[] = {
            { oneKnob->tunerPitch.helpText, "Set referefence pitch for the tuner." },
            { oneKnob->about.helpText, "Genereal plugin information" },
            { maker->about.helpText, "Genereal plugin information" },
            { oneKnob->gain.helpText, "Settgs the amount of amp gain and distortion." },
            { oneKnob->noCab.helpText, "Don't use cab ir" },
            { oneKnob->normalQuality.name, "Normal (low CPU)" },
            { oneKnob->muteOutput.helpText, "Mutes output to prevent feedback loop if I/O is not set up properly." },
            { maker->dontSaveRecording.name, "Don't save recording" },
            { maker->dontSaveRecording.description, "Dob't save the recorded idea" },
            { maker->startRecording.helpText,
              "Press the 'rec' button to start recording the plugin audio. Press again to turn recording." },
            { maker->bpm.helpText, "Metronome beats per minut (BPM) value. This sets the metronome tempo." },
            { maker->decreaseBeats.name, "Decrease BPM" },
            { maker->decreaseBeats.helpText, "Remove beats to construct a different rhythm pattern" },
            { maker->speedTrainerEnabled.description, "Enable or disabled the Speed Trainer" },
            { maker->speedTrainerEnabled.helpText, "Enable or disabled the Speed Trainer." },
            { maker->tooltipTranslations, "Tooltip Translations" },
            { product->delayPingPong.name, "Delay ping-ping" },
            { product->delayPingPong.description, "Toggle PingPong On/Off" },
            { product->advancedPanel.description, "Advanced panel Open/Close" },
        };

        // Comparing as std::string checks every byte, case and punctuation included, and prints
        // both texts on failure, which identifies the row without a trace.
        for (const auto& c : cases)
            EXPECT_EQ (c.actual.toStdString(), std::string (c.expected));
    }
} // namespace
