/*
 * Checks how the manager writes its state to a binary block and what it takes back from one. A
 * test sets parameters through the fixture, gets a block from getStateInformation or builds one
 * from XML, and feeds it to setStateInformation, whose third argument tells a preset (false) from
 * a full state (true). The difference matters throughout: a preset leaves the gate alone and takes
 * the name passed in, while a full state also restores the gate, the UI fields and snapshot B.
 * Results are read from the live parameters and the manager's public fields.
 */
#include "PresetTestSupport.h"

#include "support/TestHelpers.h"

#include <cmath>

using namespace presets_testing;

namespace
{
    // Gives the caller ownership of the parsed tree. Pointers found inside it die with it, so a
    // test that keeps such a pointer must also keep the tree.
    std::unique_ptr<juce::XmlElement> unwrapped (const juce::MemoryBlock& block)
    {
        return hv::PresetBinaryFormat::unwrap (block.getData(), block.getSize());
    }

    // The way back from unwrapped, used to turn XML built by hand into a block that
    // setStateInformation accepts.
    juce::MemoryBlock wrap (const juce::XmlElement& element)
    {
        juce::MemoryBlock block;
        hv::PresetBinaryFormat::wrap (element, block);
        return block;
    }

    // Searches the direct children in order and returns the first match, or nullptr, which the
    // exclusion tests use to prove that a parameter was not written. The result belongs to the
    // parent.
    const juce::XmlElement* paramWithId (const juce::XmlElement& parent, const juce::String& id)
    {
        for (auto* param : parent.getChildIterator())
            if (param->getStringAttribute ("id") == id)
                return param;
        return nullptr;
    }

    // Each value differs from its default in makeLayout (gain 5, gate -60, delay 400, mix 1), so a
    // load that did nothing cannot pass for one that worked.
    const Values crunch {
        { "Amp-Gain", 7.5f }, { "Gate-Threshold", -30.0f }, { "Delay-Time", 250.0f }, { "Cab-Mix", 0.25f }
    };
} // namespace

using PresetStateFormat = PresetManagerTest;

TEST_F (PresetStateFormat, APresetIsTheWrappedStateWithItsParametersAndName)
{
    set (crunch);
    manager.aSnapshotPresetName = "Crunch";

    juce::MemoryBlock block;
    manager.getStateInformation (block, false);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Four bytes of magic, four of length and one closing zero make nine. The check must stop the
    // test here, because the lines below read at fixed offsets and subtract 9 from an unsigned
    // size.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The stored length counts the text alone, without the header and the closing zero: a block of
    // 309 bytes stores 300.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto state = unwrapped (block);
    ASSERT_NE (state, nullptr);
    EXPECT_TRUE (state->hasTagName ("STATE"));
    // The root of a preset is bare. In a full state it carries the eight attributes that the round
    // trip test lists.
    EXPECT_EQ (state->getNumAttributes(), 0);
    ASSERT_EQ (state->getNumChildElements(), 1);

    const auto* params = state->getFirstChildElement();
    EXPECT_TRUE (params->hasTagName ("PARAMETERS"));
    EXPECT_EQ (params->getStringAttribute ("PresetName"), "Crunch");
    // The name has to be the last attribute, so an attribute added to this element must go in
    // front of it.
    EXPECT_EQ (params->getAttributeName (params->getNumAttributes() - 1), "PresetName");
    EXPECT_EQ (params->getNumChildElements(), 4);

    for (const auto& [id, value] : crunch)
    {
        const auto* param = paramWithId (*params, id);
        ASSERT_NE (param, nullptr) << id;
        EXPECT_TRUE (param->hasTagName ("PARAM"));
        // Values are stored in the parameter's own units, so the gain reads 7.5 and not the 0.75
        // it has on the 0 to 1 scale. The tolerance allows for the trip through text.
        EXPECT_NEAR (param->getDoubleAttribute ("value"), value, 1.0e-4) << id << ": not normalised";
    }

    // Back in under another name: every value but the gate's returns.
    set ({ { "Amp-Gain", 1.0f }, { "Delay-Time", 1000.0f }, { "Cab-Mix", 0.75f } });
    // The block still says "Crunch" inside. The name passed by the caller wins over the stored
    // one, as the last expectation shows.
    juce::String name ("Crunch again");
    manager.setStateInformation (block.getData(), (int)block.getSize(), false, name);

    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 7.5f);
    EXPECT_FLOAT_EQ (get ("Delay-Time"), 250.0f);
    EXPECT_FLOAT_EQ (get ("Cab-Mix"), 0.25f);
    EXPECT_EQ (manager.getCurrentSnapshotPresetName(), "Crunch again");
}

// Every case must fail before anything is touched: values, name and loading flag stay as they
// were, whether the data comes as a preset or as a full state.
TEST_F (PresetStateFormat, DataThatDoesNotUnwrapChangesNothing)
{
    const auto good = presetBlock (crunch);
    // Copies are damaged rather than the good block, because the later cases are cut from it too.
    auto otherMagic = good;
    static_cast<char*> (otherMagic.getData())[0] = 'X';
    auto zeroLength = good;
    // Clearing everything and then putting the four magic bytes back leaves a block of the right
    // size and magic whose length field says zero.
    zeroLength.fillWith (0);
    zeroLength.copyFrom (good.getData(), 0, 4);
    // The header is genuine, so its length belongs to the longer text of the good block, while
    // only 18 characters follow. They break off inside a tag, which makes the XML parser the one
    // to refuse.
    juce::MemoryBlock notXml (good.getData(), 8);
    notXml.append ("<STATE><PARAMETERS", 18);

    const struct
    {
        const char* what;
        juce::MemoryBlock data;
    } cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "another magic", otherMagic },
        { "length zero", zeroLength },
        { "text that does not parse", notXml },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        manager.aSnapshotPresetName = "Before";
        // Taken anew for each case, so that a change made by one case is not reported again by
        // those after it.
        const auto before = current();

        for (const auto fullState : { false, true })
        {
            // A fresh capture for each call lets the count below mean exactly one log line per
            // refused block.
            testing_support::ScopedLogCapture log;
            juce::String name ("Incoming");
            manager.setStateInformation (c.data.getData(), (int)c.data.getSize(), fullState, name);

            EXPECT_EQ (current(), before);
            EXPECT_EQ (manager.getCurrentSnapshotPresetName(), "Before");
            EXPECT_EQ (log.lines().size(), 1);
            // A property that was never set also converts to false, so this holds both when the
            // flag was never raised and when it was lowered again.
            EXPECT_FALSE ((bool)guiState[hv::ids::isPresetBeingLoaded]);
        }
    }
}

// A length field that claims too much is tolerated: reading ends where the data ends and the
// preset still loads.
TEST_F (PresetStateFormat, ALengthBeyondTheDataReadsTheTextThatIsThere)
{
    auto block = presetBlock (crunch);
    // Four times the block size is more than the text can have; a block of 300 bytes would claim
    // 1200. The swap keeps the bytes little endian on any machine, since they are copied raw over
    // the length field at offset 4.
    const auto tooLong = juce::ByteOrder::swapIfBigEndian ((juce::uint32)block.getSize() * 4);
    block.copyFrom (&tooLong, 4, 4);

    juce::String name ("Crunch");
    manager.setStateInformation (block.getData(), (int)block.getSize(), false, name);

    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 7.5f);
}

TEST_F (PresetStateFormat, ExcludedParametersStayOutOfTheFileAndKeepTheirValueOnLoad)
{
    // Must be added before the block is written, since this list acts on saving. The load below
    // then finds no delay in the file and leaves that parameter alone.
    manager.presetSaveExclusions.add ("Delay-Time");
    set (crunch);

    juce::MemoryBlock block;
    manager.getStateInformation (block, false);
    const auto state = unwrapped (block);
    EXPECT_EQ (paramWithId (*state->getChildByName ("PARAMETERS"), "Delay-Time"), nullptr);
    EXPECT_NE (paramWithId (*state->getChildByName ("PARAMETERS"), "Amp-Gain"), nullptr);

    // The full state keeps every parameter.
    juce::MemoryBlock full;
    manager.getStateInformation (full, true);
    EXPECT_NE (paramWithId (*unwrapped (full)->getChildByName ("PARAMETERS"), "Delay-Time"), nullptr);

    // Both move away from the crunch values, so the two outcomes can be told apart: the delay
    // stays at 1500 because the file lacks it, the gain returns from 2 to 7.5.
    set ({ { "Delay-Time", 1500.0f }, { "Amp-Gain", 2.0f } });
    juce::String name ("Crunch");
    manager.setStateInformation (block.getData(), (int)block.getSize(), false, name);
    EXPECT_FLOAT_EQ (get ("Delay-Time"), 1500.0f);
    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 7.5f);

    // A load exclusion keeps the value even when the file has one.
    manager.presetLoadExclusions.add ("Cab-Mix");
    // presetBlock builds its XML without the manager, so no exclusion list touches it and Cab-Mix
    // really is in the data. The gain of 3 proves that the load itself took place.
    const auto withMix = presetBlock ({ { "Cab-Mix", 0.5f }, { "Amp-Gain", 3.0f } });
    manager.setStateInformation (withMix.getData(), (int)withMix.getSize(), false, name);
    EXPECT_FLOAT_EQ (get ("Cab-Mix"), 0.25f);
    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 3.0f);
}

TEST_F (PresetStateFormat, APresetNeverMovesTheGateButAFullStateDoes)
{
    // The crunch block holds -30 for the gate, so -45 surviving the first load shows that the
    // stored value was passed over.
    set ("Gate-Threshold", -45.0f);
    const auto preset = presetBlock (crunch);

    juce::String name ("Crunch");
    manager.setStateInformation (preset.getData(), (int)preset.getSize(), false, name);
    EXPECT_FLOAT_EQ (get ("Gate-Threshold"), -45.0f);
    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 7.5f);

    juce::XmlElement full ("STATE");
    // The element is copied because the unwrapped tree is a temporary that dies at the end of this
    // statement, and released because addChildElement takes ownership. The values are the same as
    // in the preset; only the flag of the load differs.
    full.addChildElement (
        std::make_unique<juce::XmlElement> (*unwrapped (preset)->getChildByName ("PARAMETERS")).release());
    const auto fullBlock = wrap (full);
    manager.setStateInformation (fullBlock.getData(), (int)fullBlock.getSize(), true, name);
    EXPECT_FLOAT_EQ (get ("Gate-Threshold"), -30.0f);
}

TEST_F (PresetStateFormat, APresetLoadedWithoutANameIsCalledDefaultAndClearsTheMarks)
{
    // Both marks are raised first, since otherwise their being clear after the load would prove
    // nothing.
    manager.presetWasModified = true;
    manager.aSnapshotWasModified = true;
    const auto preset = presetBlock (crunch);

    juce::String name;
    manager.setStateInformation (preset.getData(), (int)preset.getSize(), false, name);

    // The name is passed by reference and written back, so the caller learns which name was chosen
    // for its empty one.
    EXPECT_EQ (name, "Default");
    EXPECT_EQ (manager.aSnapshotPresetName, "Default");
    EXPECT_FALSE (manager.presetWasModified);
    EXPECT_EQ (manager.getCurrentPresetDisplayName(), "Default");
}

TEST_F (PresetStateFormat, AFullStateWithoutAttributesTakesTheDefaults)
{
    // None of these is the value expected after the load, so each default seen below was put there
    // by the load. The name of snapshot A is the exception: without its attribute it is kept.
    manager.currentSnapshotIsA = false;
    manager.lastUIWidth = 900;
    manager.presetId = 7;
    manager.aSnapshotPresetName = "Kept A";
    manager.bSnapshotWasModified = true;

    juce::XmlElement full ("STATE");
    full.addChildElement (
        std::make_unique<juce::XmlElement> (*unwrapped (presetBlock (crunch))->getChildByName ("PARAMETERS"))
            .release());
    const auto block = wrap (full);
    juce::String name;
    manager.setStateInformation (block.getData(), (int)block.getSize(), true, name);

    EXPECT_TRUE (manager.currentSnapshotIsA);
    EXPECT_EQ (manager.lastUIWidth, 1350);
    EXPECT_EQ (manager.presetId, 0);
    // An empty name passed with a full state does not turn into "Default", as it does with a
    // preset.
    EXPECT_EQ (manager.aSnapshotPresetName, "Kept A");
    EXPECT_FALSE (manager.bSnapshotWasModified);
}

TEST_F (PresetStateFormat, AFullStateRoundTripReplacesOnlyTheSnapshotThatIsNotCurrent)
{
    // B holds the gain 2, A (live) the crunch values.
    manager.switchToSnapshot (true);
    // Set while B is current. Switching back to A is what stores this gain in B, so the order of
    // these calls matters.
    set ("Amp-Gain", 2.0f);
    manager.switchToSnapshot (false);
    set (crunch);
    manager.aSnapshotPresetName = "Crunch";
    manager.bSnapshotPresetName = "Lead";
    manager.bSnapshotWasModified = true;
    manager.presetId = 4;
    manager.lastUIWidth = 1200;

    juce::MemoryBlock block;
    manager.getStateInformation (block, true);

    const auto state = unwrapped (block);
    ASSERT_NE (state, nullptr);
    const juce::StringArray attributes { "PresetID",
                                         "lastUIWidth",
                                         "presetWasModified",
                                         "currentSnapshotIsA",
                                         "aSnapshotPresetName",
                                         "bSnapshotPresetName",
                                         "aSnapshotWasModified",
                                         "bSnapshotWasModified" };
    // The count is checked first so that the loop can compare by index; the order of the
    // attributes is part of the format.
    ASSERT_EQ (state->getNumAttributes(), attributes.size());
    for (int i = 0; i < attributes.size(); ++i)
        EXPECT_EQ (state->getAttributeName (i), attributes[i]);
    EXPECT_EQ (state->getStringAttribute ("currentSnapshotIsA"), "1");
    EXPECT_EQ (state->getStringAttribute ("bSnapshotWasModified"), "1");
    EXPECT_EQ (state->getChildElement (1)->getTagName(), "aSnapshot");
    EXPECT_EQ (state->getChildElement (2)->getTagName(), "bSnapshot");
    // The name of snapshot B travels in the root attribute bSnapshotPresetName and is not repeated
    // on its element.
    EXPECT_FALSE (state->getChildElement (2)->hasAttribute ("PresetName"));

    // Everything moves on; reading the state back takes the live values and snapshot B from it.
    set ({ { "Amp-Gain", 9.0f }, { "Gate-Threshold", -10.0f } });
    // Overwrites B with the live values, where the gain is 9, so the 2 found after the last switch
    // can only have come from the block.
    manager.bSnapshot = parameters.copyState();
    manager.bSnapshotPresetName = "Other";
    manager.presetId = 0;
    manager.lastUIWidth = 700;

    juce::String name;
    manager.setStateInformation (block.getData(), (int)block.getSize(), true, name);

    expectValues (crunch);
    EXPECT_EQ (manager.bSnapshotPresetName, "Lead");
    EXPECT_EQ (manager.presetId, 4);
    EXPECT_EQ (manager.lastUIWidth, 1200);

    manager.switchToSnapshot (true);
    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 2.0f);
    // Snapshot B was read from an element tagged "bSnapshot", yet once it is live the tree must
    // have its usual type again.
    EXPECT_EQ (parameters.state.getType().toString(), "PARAMETERS");
}

TEST_F (PresetStateFormat, ValuesThatAreNoFiniteNumberNeverReachTheParameters)
{
    // A preset file written by hand: its values are read as text.
    const auto presetFile = [] (const juce::String& value)
    {
        juce::XmlElement state ("STATE");
        auto* params = state.createNewChildElement ("PARAMETERS");
        for (const auto* id : { "Amp-Gain", "Delay-Time", "Cab-Mix" })
        {
            auto* param = params->createNewChildElement ("PARAM");
            param->setAttribute ("id", id);
            if (value.isNotEmpty())
                param->setAttribute ("value", juce::String (id) == "Amp-Gain" ? value : "0.5");
        }
        return state;
    };

    const struct
    {
        const char* what;
        juce::String gain;
        // 6 is the gain set before each load, so it stands for "left as it was". A finite 25 is
        // instead limited to the top of the range, 10.
        float gainAfterPreset;
    } cases[] = {
        { "nan", "nan", 6.0f },          { "infinity", "inf", 6.0f }, { "too large", "1e999", 6.0f },
        { "out of range", "25", 10.0f }, { "in range", "7", 7.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set ({ { "Amp-Gain", 6.0f }, { "Delay-Time", 100.0f }, { "Cab-Mix", 0.1f } });

        // A preset: a value that is no finite number leaves its parameter as it was, the others load.
        const auto file = folder().getChildFile ("Hand made.xml");
        // SetUp has deleted the preset folder, so it has to be made before a file can be written
        // there.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        const auto block = wrap (presetFile (c.gain));
        ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
        // Scanned after the file is written, so that the manager's list takes in the new file
        // before it is asked for by name.
        manager.scanUserPresets();
        ASSERT_TRUE (manager.loadUserPreset ("Hand made"));
        EXPECT_FLOAT_EQ (get ("Amp-Gain"), c.gainAfterPreset);
        EXPECT_FLOAT_EQ (get ("Cab-Mix"), 0.5f);
        // Looks at the 0 to 1 value held by the parameter itself, whereas get reads the plain
        // value kept beside it.
        EXPECT_TRUE (std::isfinite (parameters.getParameter ("Amp-Gain")->getValue()));

        // A full state whose other snapshot holds the value: switching to it gives the default
        // where the value is unusable.
        auto full = presetFile ("3");
        // Makes A the live snapshot, so the "bSnapshot" element added below is the one waiting to
        // be switched to.
        full.setAttribute ("currentSnapshotIsA", 1);
        auto snapshot = std::make_unique<juce::XmlElement> (*presetFile (c.gain).getChildByName ("PARAMETERS"));
        snapshot->setTagName ("bSnapshot");
        full.addChildElement (snapshot.release());
        const auto fullBlock = wrap (full);
        juce::String name;
        manager.setStateInformation (fullBlock.getData(), (int)fullBlock.getSize(), true, name);
        EXPECT_FLOAT_EQ (get ("Amp-Gain"), 3.0f);

        manager.switchToSnapshot (true);
        // A snapshot has no earlier value to fall back on, so an unusable gain becomes the default
        // 5 here where the preset left 6. The usable cases give 10 and 7 as before.
        EXPECT_FLOAT_EQ (get ("Amp-Gain"), c.gainAfterPreset == 6.0f ? 5.0f : c.gainAfterPreset);
        EXPECT_FLOAT_EQ (get ("Cab-Mix"), 0.5f);
        EXPECT_TRUE (std::isfinite (parameters.getParameter ("Amp-Gain")->getValue()));
        // Returns to A, so that the next case again loads its preset into A.
        manager.switchToSnapshot (false);
    }

    // A snapshot that lacks a parameter gives that one its default too.
    juce::XmlElement full ("STATE");
    full.addChildElement (new juce::XmlElement (*presetFile ("3").getChildByName ("PARAMETERS")));
    auto* b = full.createNewChildElement ("bSnapshot");
    b->createNewChildElement ("PARAM")->setAttribute ("id", "Cab-Mix");
    b->getChildElement (0)->setAttribute ("value", 0.75);
    set ("Delay-Time", 1500.0f);
    const auto fullBlock = wrap (full);
    juce::String name;
    manager.setStateInformation (fullBlock.getData(), (int)fullBlock.getSize(), true, name);
    manager.switchToSnapshot (true);
    EXPECT_FLOAT_EQ (get ("Cab-Mix"), 0.75f);
    // 400 is the layout's default. It is neither the 1500 set before the load nor the 0.5 in the
    // file's own PARAMETERS, so nothing from A leaks into B.
    EXPECT_FLOAT_EQ (get ("Delay-Time"), 400.0f);
    EXPECT_FLOAT_EQ (get ("Amp-Gain"), 5.0f);
}
