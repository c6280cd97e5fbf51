// The processor's host parameters and how it reacts to them: their IDs and version hints, the knob
// reaching both amplifier engines, the quality choice picking the model, and the chorus and delay
// settings lowering the dry branch.
#include "modules/amp/AmpProcessor.h"
#include "modules/gainer/GainerProcessor.h"
#include "processor/ToneDialProcessor.h"
#include "support/HostParameterTable.h"

#include <gtest/gtest.h>

namespace
{
    void setValue (ToneDialProcessor& p, const juce::String& id, float plainValue)
    {
        auto* parameter = p.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float gainerDb (ToneDialProcessor& p)
    {
        return p.gainerProcessor->getGainParameter().get();
    }
} // namespace

TEST (ParameterReactions, IdsAndVersionHintsFollowTheHostTable)
{
    // The host test's table, less its last row (the client layer's bypass, which the plug-in
    // wrapper adds). A VST3 host never sees the version hints; hosts of other formats order and
    // match parameters by them, so they are checked here, in the same order the host lists them.
    const auto& table = testing_support::hostParameterTable;
    ToneDialProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ ((size_t)parameters.size() + 1, table.size());

    for (size_t i = 0; i + 1 < table.size(); ++i)
    {
        const auto& expected = table[i];
        SCOPED_TRACE (expected.name);
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[(int)i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (1024), expected.name);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), expected.versionHint);
    }
}

TEST (ParameterReactions, KnobReachesBothEngines)
{
    ToneDialProcessor processor;
    ASSERT_NE (processor.ampProcessor, nullptr);

    EXPECT_NEAR (processor.ampProcessor->getDsp (0).getKnob(), 0.67f, 1.0e-6f);

    for (const float gain : { 0.0f, 2.5f, 10.0f })
    {
        setValue (processor, "Amp-Gain", gain);
        EXPECT_NEAR (processor.ampProcessor->getDsp (0).getKnob(), gain * 0.1f, 1.0e-6f);
        EXPECT_NEAR (processor.ampProcessor->getDsp (1).getKnob(), gain * 0.1f, 1.0e-6f);
    }
}

TEST (ParameterReactions, QualityChoiceAndOfflineRenderingPickTheModel)
{
    struct Case
    {
        int qualityIndex;
        bool offline;
        bool lighterModel;
    };
    const Case cases[] = { { 1, false, false }, { 0, false, true }, { 0, true, false }, { 1, true, false } };

    ToneDialProcessor processor;
    for (auto& c : cases)
    {
        processor.setNonRealtime (c.offline);
        processor.dspQualityParam->setValueNotifyingHost ((float)c.qualityIndex);
        EXPECT_EQ (processor.ampProcessor->getDsp (0).getUsePerfModel(), c.lighterModel)
            << "quality " << c.qualityIndex << " offline " << c.offline;
        EXPECT_EQ (processor.ampProcessor->getDsp (1).getUsePerfModel(), c.lighterModel);
    }
}

TEST (ParameterReactions, DryBranchCompensationTable)
{
    struct Case
    {
        float amount;
        bool chorusOn;
        float delayLevel;
        bool delayOn;
        float expectedDb;
    };

    const Case cases[] = {
        { 50.0f, true, 35.0f, true, 0.0f },     // defaults
        { 75.0f, true, 35.0f, false, -0.8f },   // 2 (sqrt 2 - 1) = 0.828 dB on a 0.1 dB grid
        { 100.0f, true, 100.0f, true, -5.0f },  // both full
        { 100.0f, false, 100.0f, true, -3.0f }, // chorus off: no chorus part
        { 100.0f, true, 100.0f, false, -2.0f }, // delay off: no delay part
        { 50.0f, true, 50.0f, true, 0.0f },     // half scale and below count for nothing
        { 100.0f, false, 50.0f, false, 0.0f },
        { 51.0f, true, 35.0f, true, 0.0f },  // 2 (2^0.02 - 1) = 0.028 dB snaps to 0
        { 90.0f, true, 80.0f, true, -3.0f }, // 2 (2^0.8 - 1) + 3 (2^0.6 - 1) = 1.482 + 1.547
    };

    ToneDialProcessor processor;
    ASSERT_NE (processor.gainerProcessor, nullptr);
    EXPECT_FLOAT_EQ (gainerDb (processor), 0.0f);

    for (auto& c : cases)
    {
        setValue (processor, "amount", c.amount);
        setValue (processor, "doubler_power", c.chorusOn ? 1.0f : 0.0f);
        setValue (processor, "Delay-Level", c.delayLevel);
        setValue (processor, "Delay-On", c.delayOn ? 1.0f : 0.0f);
        EXPECT_NEAR (gainerDb (processor), c.expectedDb, 1.0e-4f)
            << c.amount << " " << c.chorusOn << " " << c.delayLevel << " " << c.delayOn;
    }
}

TEST (ParameterReactions, OnlyTheFourInputsRunTheCompensation)
{
    ToneDialProcessor processor;
    setValue (processor, "amount", 100.0f);
    ASSERT_NEAR (gainerDb (processor), -2.0f, 1.0e-4f);

    // Put the gain somewhere the compensation would never leave it, then touch the others.
    auto& gain = processor.gainerProcessor->getGainParameter();
    gain.setValueNotifyingHost (gain.convertTo0to1 (7.0f));

    for (const auto* id : { "depth", "Delay-Time", "Delay-Feedback", "pan", "Amp-Gain", "Input-Volume" })
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (1.0f - p->getValue());
        EXPECT_NEAR (gainerDb (processor), 7.0f, 1.0e-4f) << id;
    }

    // Any of the four inputs recomputes, whatever its own value.
    setValue (processor, "Delay-Level", 10.0f);
    EXPECT_NEAR (gainerDb (processor), -2.0f, 1.0e-4f);
}

TEST (ParameterReactions, ComputesFromNormalisedValuesInDoublePrecision)
{
    ToneDialProcessor processor;
    setValue (processor, "amount", 75.0f);
    setValue (processor, "Delay-On", 0.0f);
    EXPECT_NEAR (processor.computeDryCompensationDb(), 2.0f * (std::sqrt (2.0f) - 1.0f), 1.0e-5f);
}
