/*
 * Supplies the fixture for tests of the preset manager: four parameters on a bare processor, a
 * manager over them, and helpers that set and read values in plain units. Preset data built here
 * takes the same path as real data, from XML through PresetBinaryFormat::wrap to a block or a
 * file. The manager and bar doubles count or record calls, and the manager can also break off a
 * save. Creation times come from a map that replaces the manager's static time function for the
 * length of a test, so order by date does not depend on the disk.
 */
#pragma once

#include "identifiers/CoreIdentifiers.h"
#include "presets/PresetBinaryFormat.h"
#include "presets/StateAndPresetManager.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace presets_testing
{
    /** A product's manager: built-in presets set every parameter to its default and are recorded; a
        save can be made to fail half-way through writing. */
    struct TestPresetManager : hv::StateAndPresetManager
    {
        using StateAndPresetManager::StateAndPresetManager;

        // Sends the defaults through wrap and setStateInformation, so a built-in preset gets the
        // same treatment as one from a file. Being loaded as a preset, it leaves Gate-Threshold
        // where it was even though the XML lists it.
        bool loadBuiltInPreset (const juce::String& name) override
        {
            // Noted before the load, and repeated loads of one name are listed repeatedly.
            builtInLoads.add (name);

            // Every parameter at its default, loaded as a preset of that name.
            juce::XmlElement state ("STATE");
            auto* params = state.createNewChildElement ("PARAMETERS");
            // Parameters that are not ranged have no ID or range to write, so the cast skips them.
            for (auto* parameter : parameters->processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                {
                    auto* param = params->createNewChildElement ("PARAM");
                    param->setAttribute ("id", ranged->paramID);
                    // getDefaultValue is on the 0 to 1 scale, while a preset holds plain values:
                    // the gain's 0.5 is written as 5.
                    param->setAttribute ("value", ranged->convertFrom0to1 (ranged->getDefaultValue()));
                }

            juce::MemoryBlock block;
            hv::PresetBinaryFormat::wrap (state, block);
            // setStateInformation may write to the name it is given, so it gets a copy of the
            // const argument.
            auto presetName = name;
            setStateInformation (block.getData(), (int)block.getSize(), false, presetName);
            return true;
        }

        // Counts the call and then runs the real behaviour, so a test can check both the count and
        // the effect.
        bool loadDefaultPreset() override
        {
            ++defaultPresetLoads;
            return StateAndPresetManager::loadDefaultPreset();
        }

        bool resetEverything() override
        {
            ++everythingResets;
            return StateAndPresetManager::resetEverything();
        }

        void addBuiltInPresetNames() override { builtInPresetNames.add ("Factory Clean"); }

        // With failHalfway set, the first half of the bytes reaches the temporary file and the
        // result is false, as if the disk had filled up: of 301 bytes, 150 are written. The
        // truncated file stays there for the caller to deal with.
        bool writePresetBytes (const juce::File& temporaryFile, const juce::MemoryBlock& data) override
        {
            if (!failHalfway)
                return StateAndPresetManager::writePresetBytes (temporaryFile, data);

            temporaryFile.replaceWithData (data.getData(), data.getSize() / 2);
            return false;
        }

        juce::StringArray builtInLoads;
        int defaultPresetLoads = 0, everythingResets = 0;
        // Off at first; a test raises it just before the save that should fail and may lower it
        // again for a later one.
        bool failHalfway = false;
    };

    /** Records what the manager asks of its bar. */
    struct FakeBar : hv::PresetManagerBar
    {
        void refreshPresetList (bool) override { ++refreshes; }
        void modifiedCurrentPreset() override { ++modifiedCalls; }
        void updateUndoRedoButtons() override { ++undoRedoUpdates; }
        void showCurrentPresetName() override {}
        // The arguments are kept in the order of the calls, so a test can check direction as well
        // as number.
        void selectAdjacentPreset (bool next) override { adjacent.push_back (next); }
        void presetStateWasLoaded() override { ++statesLoaded; }
        void selectPresetItem (int itemId) override { selectedItems.push_back (itemId); }
        void setSnapshotButtonsEnabled (bool, bool) override {}

        // These only go up, so a test interested in one step compares with the count it saw before
        // that step.
        int refreshes = 0, modifiedCalls = 0, undoRedoUpdates = 0, statesLoaded = 0;
        std::vector<bool> adjacent;
        std::vector<int> selectedItems;
    };

    // Tests rely on these ranges and defaults by number, for example 10 as the limit for a gain
    // that is too high and 400 as the default delay. Changing one here means changing the
    // expectations too.
    inline juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        using Range = juce::NormalisableRange<float>;
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "Amp-Gain", 1 }, "Gain", Range (0.0f, 10.0f), 5.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "Gate-Threshold", 1 }, "Gate", Range (-90.0f, 0.0f), -60.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "Delay-Time", 1 }, "Delay", Range (0.0f, 2000.0f), 400.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "Cab-Mix", 1 }, "Mix", Range (0.0f, 1.0f), 1.0f));
        return layout;
    }

    using Values = std::map<juce::String, float>;

    /** A processor with four parameters, its undo manager and GuiState, a manager over them, and a
        clean preset folder whose files get the creation times the test gives them. */
    class PresetManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Removes whatever an earlier, interrupted run left behind. Everything in the folder
            // goes, both here and in TearDown.
            folder().deleteRecursively();
            savedCreationTime = hv::StateAndPresetManager::presetCreationTime;
            // The function is static and so shared by all managers, and this lambda holds the
            // fixture's address. TearDown must put the saved one back, or later calls would reach
            // a fixture that is gone.
            hv::StateAndPresetManager::presetCreationTime = [this] (const juce::File& file)
            {
                const auto found = creationTimes.find (file.getFullPathName());
                // A file without an entry gets the same time as one created at second 0.
                return found != creationTimes.end() ? found->second : juce::Time (1000000000000);
            };
        }

        void TearDown() override
        {
            hv::StateAndPresetManager::presetCreationTime = savedCreationTime;
            folder().deleteRecursively();
        }

        static juce::File folder() { return hv::StateAndPresetManager::getUserPresetFolder(); }

        // Takes a plain value and converts it to the 0 to 1 scale that the parameter expects: 7.5
        // for the gain becomes 0.75. The id must be in the layout, because the pointer is used
        // unchecked.
        void set (const juce::String& id, float value)
        {
            auto* parameter = parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        void set (const Values& values)
        {
            for (const auto& [id, value] : values)
                set (id, value);
        }

        // Returns the plain value, not the 0 to 1 one, so it compares directly with what set was
        // given.
        float get (const juce::String& id) const { return parameters.getRawParameterValue (id)->load(); }

        Values current() const
        {
            Values values;
            for (const auto* id : { "Amp-Gain", "Gate-Threshold", "Delay-Time", "Cab-Mix" })
                values[id] = get (id);
            return values;
        }

        // Checks only the ids it is given. The tolerance absorbs rounding from the conversion to
        // the 0 to 1 scale and back.
        void expectValues (const Values& expected) const
        {
            for (const auto& [id, value] : expected)
                EXPECT_NEAR (get (id), value, 1.0e-3f) << id;
        }

        /** Wraps a "STATE" holding these parameter values, as a preset file holds them. */
        static juce::MemoryBlock presetBlock (const Values& values)
        {
            juce::XmlElement state ("STATE");
            // No PresetName is written here, so the name after a load comes from the one the
            // caller passes in.
            auto* params = state.createNewChildElement ("PARAMETERS");
            for (const auto& [id, value] : values)
            {
                auto* param = params->createNewChildElement ("PARAM");
                param->setAttribute ("id", id);
                param->setAttribute ("value", value);
            }

            juce::MemoryBlock block;
            hv::PresetBinaryFormat::wrap (state, block);
            return block;
        }

        /** Writes a preset file under the preset folder (relative path without ".xml") created at
            the given second. */
        juce::File writePreset (const juce::String& relativePath, const Values& values, int createdAtSecond = 0)
        {
            const auto file = folder().getChildFile (relativePath + ".xml");
            // The relative path may name a subfolder, which has to exist before the file can be
            // written.
            file.getParentDirectory().createDirectory();
            const auto block = presetBlock (values);
            file.replaceWithData (block.getData(), block.getSize());
            setCreated (file, createdAtSecond);
            return file;
        }

        void setCreated (const juce::File& file, int second)
        {
            // Seconds become milliseconds on a fixed base, so second 5 gives 1000000005000. The
            // cast comes before the multiplication to keep large values from overflowing an int.
            creationTimes[file.getFullPathName()] = juce::Time (1000000000000 + (juce::int64)second * 1000);
        }

        /** The item id of the preset file at that relative path (without ".xml"). */
        int itemIdOf (const juce::String& relativePath) const
        {
            return manager.getUserPresetItemId (folder().getChildFile (relativePath + ".xml"));
        }

        // The order of these members matters: the parameters refer to the processor, and the
        // manager to the parameters, undo manager and GUI state. Each is built after what it
        // refers to and destroyed before it.
        testing_support::BareProcessor processor;
        juce::UndoManager undoManager;
        juce::AudioProcessorValueTreeState parameters { processor, nullptr, "PARAMETERS", makeLayout() };
        juce::ValueTree guiState { "GuiState" };
        TestPresetManager manager { parameters, undoManager, guiState };
        std::map<juce::String, juce::Time> creationTimes;
        std::function<juce::Time (const juce::File&)> savedCreationTime;
    };
} // namespace presets_testing
