#include "NeuralTestSupport.h"
#include "neural/ToneDialEngine.h"
#include "resources/ModelData.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using Engine = ToneDialEngine<40, 32, 1>;
    using Json = nlohmann::json;
    using neural_testing::makeDocument;
    using neural_testing::makeDocumentText;
    using neural_testing::makeRandomWeights;
    using neural_testing::makeSweep;

    enum class Slot
    {
        full,
        lighter
    };

    int hiddenSize (Slot slot)
    {
        return slot == Slot::full ? 40 : 32;
    }

    bool load (Engine& engine, Slot slot, const juce::String& name, const std::string& text)
    {
        return slot == Slot::full ? engine.loadFullModelDocument (name, text)
                                  : engine.loadLighterModelDocument (name, text);
    }

    std::vector<float> run (Engine& engine, Slot slot)
    {
        engine.setKnob (true, 0.7f);
        engine.setUsePerfModel (slot == Slot::lighter);
        engine.prepare (256, 96000.0);

        auto samples = makeSweep (256, 1.0f);
        float* channels[] = { samples.data() };
        engine.process (juce::dsp::AudioBlock<float> (channels, 1, samples.size()));
        return samples;
    }

    //==============================================================================
    struct LoadFault
    {
        const char* name;
        std::function<std::string (Json document, int hiddenSize)> makeText;
        const char* expectedProblem; // part of the diagnostic line
    };

    std::string erase (Json document, const char* key)
    {
        document["state_dict"].erase (key);
        return document.dump();
    }

    const LoadFault loadFaults[] = {
        { "EmptyText", [] (Json, int) { return std::string(); }, "the document is empty" },
        { "NotJson",
          [] (Json, int) { return std::string ("{\"state_dict\": {\"rec.weight_ih_l0\": [[0.1], "); },
          "the document is not valid JSON (" },
        { "NotAnObject", [] (Json, int) { return std::string ("[1, 2, 3]"); }, "the document is not a JSON object" },
        { "Placeholder", [] (Json, int) { return std::string ("{}"); }, "\"/state_dict/rec.weight_ih_l0\" is missing" },
        { "StateDictIsAnArray",
          [] (Json d, int)
          {
              d["state_dict"] = Json::array();
              return d.dump();
          },
          "\"/state_dict/rec.weight_ih_l0\" is missing" },
        { "NoInputWeights",
          [] (Json d, int) { return erase (d, "rec.weight_ih_l0"); },
          "\"/state_dict/rec.weight_ih_l0\" is missing" },
        { "NoRecurrentWeights",
          [] (Json d, int) { return erase (d, "rec.weight_hh_l0"); },
          "\"/state_dict/rec.weight_hh_l0\" is missing" },
        { "NoInputBias",
          [] (Json d, int) { return erase (d, "rec.bias_ih_l0"); },
          "\"/state_dict/rec.bias_ih_l0\" is missing" },
        { "NoRecurrentBias",
          [] (Json d, int) { return erase (d, "rec.bias_hh_l0"); },
          "\"/state_dict/rec.bias_hh_l0\" is missing" },
        { "NoDenseWeights",
          [] (Json d, int) { return erase (d, "lin.weight"); },
          "\"/state_dict/lin.weight\" is missing" },
        { "NoDenseBias", [] (Json d, int) { return erase (d, "lin.bias"); }, "\"/state_dict/lin.bias\" is missing" },
        { "RecurrentRowMissing",
          [] (Json d, int)
          {
              d["state_dict"]["rec.weight_hh_l0"].erase (d["state_dict"]["rec.weight_hh_l0"].size() - 1);
              return d.dump();
          },
          "\"/state_dict/rec.weight_hh_l0\" has " },
        { "RecurrentRowShort",
          [] (Json d, int)
          {
              d["state_dict"]["rec.weight_hh_l0"][5].erase (0);
              return d.dump();
          },
          "\"/state_dict/rec.weight_hh_l0\" row 5 is not an array of " },
        { "InputWeightsFlat",
          [] (Json d, int h)
          {
              d["state_dict"]["rec.weight_ih_l0"] = std::vector<float> (static_cast<std::size_t> (4 * h), 0.1f);
              return d.dump();
          },
          "\"/state_dict/rec.weight_ih_l0\" row 0 is not an array of 1 number" },
        { "BiasTooLong",
          [] (Json d, int)
          {
              d["state_dict"]["rec.bias_ih_l0"].push_back (0.0f);
              return d.dump();
          },
          "\"/state_dict/rec.bias_ih_l0\" has " },
        { "DenseWeightsOfAnotherSize",
          [] (Json d, int h)
          {
              d["state_dict"]["lin.weight"] = { std::vector<float> (static_cast<std::size_t> (h + 8), 0.1f) };
              return d.dump();
          },
          "\"/state_dict/lin.weight\" row 0 is not an array of " },
        { "DenseBiasEmpty",
          [] (Json d, int)
          {
              d["state_dict"]["lin.bias"] = Json::array();
              return d.dump();
          },
          "\"/state_dict/lin.bias\" has 0 numbers instead of 1" },
        { "TextAmongWeights",
          [] (Json d, int)
          {
              d["state_dict"]["rec.weight_hh_l0"][3][7] = "0.5";
              return d.dump();
          },
          "\"/state_dict/rec.weight_hh_l0\" holds something other than a number at [3][7]" },
        { "NumberBeyondFloat",
          [] (Json d, int)
          {
              d["state_dict"]["rec.bias_hh_l0"][2] = 1.0e39;
              return d.dump();
          },
          "\"/state_dict/rec.bias_hh_l0\" holds a number beyond the float range at [2]" },
        { "DocumentOfTheOtherModel",
          [] (Json, int h) { return makeDocumentText (makeRandomWeights (h == 40 ? 32 : 40, 99u)); },
          "\"/state_dict/rec.weight_ih_l0\" has " },
    };

    class ToneDialEngineLoadFault : public ::testing::TestWithParam<LoadFault>
    {
    };

    TEST_P (ToneDialEngineLoadFault, LogsOneLineAndKeepsThePreviousWeights)
    {
        const auto& fault = GetParam();

        for (auto slot : { Slot::full, Slot::lighter })
        {
            SCOPED_TRACE (slot == Slot::full ? "full model" : "lighter model");
            const auto good = makeRandomWeights (hiddenSize (slot), 21u);
            const auto badText =
                fault.makeText (makeDocument (makeRandomWeights (hiddenSize (slot), 22u)), hiddenSize (slot));

            Engine untouched;
            ASSERT_TRUE (load (untouched, slot, "good", makeDocumentText (good)));

            Engine engine;
            ASSERT_TRUE (load (engine, slot, "good", makeDocumentText (good)));

            testing_support::ScopedLogCapture log;
            EXPECT_FALSE (load (engine, slot, "broken document", badText));

            ASSERT_EQ (log.lines().size(), 1) << log.lines().joinIntoString ("\n");
            const auto line = log.lines()[0];
            EXPECT_TRUE (line.contains ("\"broken document\"")) << line;
            EXPECT_TRUE (line.contains (fault.expectedProblem)) << line;
            EXPECT_TRUE (line.endsWith ("keeping the previous weights")) << line;

            EXPECT_EQ (run (engine, slot), run (untouched, slot));
        }
    }

    TEST_P (ToneDialEngineLoadFault, WithNoWeightsEverLoadedTheEngineStaysSilent)
    {
        const auto& fault = GetParam();

        for (auto slot : { Slot::full, Slot::lighter })
        {
            SCOPED_TRACE (slot == Slot::full ? "full model" : "lighter model");
            const auto badText =
                fault.makeText (makeDocument (makeRandomWeights (hiddenSize (slot), 22u)), hiddenSize (slot));

            Engine engine;
            testing_support::ScopedLogCapture log;
            EXPECT_FALSE (load (engine, slot, "broken document", badText));

            ASSERT_EQ (log.lines().size(), 1);
            EXPECT_TRUE (log.lines()[0].endsWith ("the model stays silent")) << log.lines()[0];

            for (float s : run (engine, slot))
                ASSERT_EQ (s, 0.0f);
        }
    }

    INSTANTIATE_TEST_SUITE_P (Documents,
                              ToneDialEngineLoadFault,
                              ::testing::ValuesIn (loadFaults),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    //==============================================================================
    TEST (ToneDialEngineLoading, ANameMissingFromTheCatalogueIsReportedAndChangesNothing)
    {
        const auto full = makeRandomWeights (40, 31u);
        const auto lighter = makeRandomWeights (32, 32u);

        Engine engine, untouched;
        for (auto* e : { &engine, &untouched })
        {
            ASSERT_TRUE (e->loadFullModelDocument ("full", makeDocumentText (full)));
            ASSERT_TRUE (e->loadLighterModelDocument ("lighter", makeDocumentText (lighter)));
        }

        testing_support::ScopedLogCapture log;
        EXPECT_FALSE (engine.loadModel ("No_such_model_json", 96000.0));
        EXPECT_FALSE (engine.loadModels ("Missing_full_json", "", 96000.0));

        const auto lines = log.lines();
        ASSERT_EQ (lines.size(), 3) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].contains ("\"No_such_model_json\"") && lines[0].contains ("not in the model catalogue"));
        EXPECT_TRUE (lines[1].contains ("\"Missing_full_json\"") && lines[1].contains ("not in the model catalogue"));
        EXPECT_TRUE (lines[2].contains ("\"\"") && lines[2].contains ("not in the model catalogue"));

        for (auto slot : { Slot::full, Slot::lighter })
            EXPECT_EQ (run (engine, slot), run (untouched, slot));
    }

    bool catalogueHoldsTrainedModels()
    {
        // Until training delivers them, the catalogue holds "{}" placeholders.
        int fullSize = 0, lighterSize = 0;
        ModelData::getNamedResource ("Vesper_Vovi_json", fullSize);
        ModelData::getNamedResource ("Vesper_Vovi_perf_json", lighterSize);
        return fullSize > 1000 && lighterSize > 1000;
    }

    /** Runs a block of silence and gives the spread of what comes out. */
    float spreadOnSilence (Engine& engine)
    {
        std::vector<float> silence (480, 0.0f);
        float* channels[] = { silence.data() };
        engine.process (juce::dsp::AudioBlock<float> (channels, 1, silence.size()));

        const auto [low, high] = std::minmax_element (silence.begin(), silence.end());
        return std::isfinite (*low) && std::isfinite (*high) ? *high - *low : std::numeric_limits<float>::infinity();
    }

    TEST (ToneDialEngineLoading, TheEmbeddedModelsLoadWithTheirShapesAndSettleOnTheirWarmUp)
    {
        if (!catalogueHoldsTrainedModels())
            GTEST_SKIP() << "resources/models holds placeholders, not trained models";

        Engine engine;
        testing_support::ScopedLogCapture log;
        EXPECT_TRUE (engine.loadModels ("Vesper_Vovi_json", "Vesper_Vovi_perf_json", 96000.0));
        EXPECT_EQ (log.lines().size(), 0) << log.lines().joinIntoString ("\n");
        EXPECT_TRUE (engine.getFullModel().hasWeights());
        EXPECT_TRUE (engine.getLighterModel().hasWeights());

        // After prepare silence gives a steady output; after reset, the zero state's transient
        // (about 0.01 to 0.03 wide for these models).
        for (auto slot : { Slot::full, Slot::lighter })
        {
            SCOPED_TRACE (slot == Slot::full ? "full model" : "lighter model");
            engine.setUsePerfModel (slot == Slot::lighter);
            engine.setKnob (true, 0.67f);
            engine.prepare (480, 96000.0);
            EXPECT_LT (spreadOnSilence (engine), 1.0e-4f);

            engine.reset();
            EXPECT_GT (spreadOnSilence (engine), 1.0e-3f);
        }
    }
} // namespace
