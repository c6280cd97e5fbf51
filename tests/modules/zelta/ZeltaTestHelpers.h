#pragma once

#include "modules/zelta/Zelta1Processor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace zelta_testing
{
    inline std::string readTextFile (const std::string& pathInRepository)
    {
        std::ifstream file (std::string (TONEDIAL_SOURCE_DIR) + "/" + pathInRepository, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    /** The committed model document, read from disk rather than from the catalogue. */
    inline const std::string& modelText()
    {
        static const std::string text = readTextFile ("resources/cabmodel/Cab1960Vintage_best_data_2x16.json");
        return text;
    }

    inline nlohmann::json modelDocument()
    {
        return nlohmann::json::parse (modelText());
    }

    /** Lays the module out as the graph does, then prepares it. */
    inline void prepare (juce::AudioProcessor& module, double sampleRate, int blockSize, int numChannels)
    {
        module.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
        module.prepareToPlay (sampleRate, blockSize);
    }

    /** Runs the whole buffer through the module in blocks of blockSize. */
    inline void processInBlocks (juce::AudioProcessor& module, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            module.processBlock (block, midi);
        }
    }

    /** Deterministic white noise of the given peak in every channel. */
    inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    }
    //==============================================================================
    /** A broken copy of the model document and what the reader's complaint must mention. */
    struct DamagedDocument
    {
        const char* what;
        std::function<std::string()> make;
        const char* problemMentions;
    };

    inline std::string mutated (const std::function<void (nlohmann::json&)>& change)
    {
        auto document = modelDocument();
        change (document);
        return document.dump (4);
    }

    inline std::string withValue (const char* pointer, nlohmann::json value)
    {
        return mutated ([&] (nlohmann::json& d) { d[nlohmann::json::json_pointer (pointer)] = value; });
    }

    inline std::string without (const char* parentPointer, const char* key)
    {
        return mutated ([&] (nlohmann::json& d) { d[nlohmann::json::json_pointer (parentPointer)].erase (key); });
    }

    inline std::string withoutElement (const char* arrayPointer, std::size_t index)
    {
        return mutated ([&] (nlohmann::json& d) { d[nlohmann::json::json_pointer (arrayPointer)].erase (index); });
    }

    /** Not JSON, wrong layer counts, wrong shapes, wrong types, missing parts and non-numbers. */
    inline const std::vector<DamagedDocument>& damagedModelDocuments()
    {
        static const std::vector<DamagedDocument> cases = {
            // not JSON
            { "empty", [] { return std::string(); }, "empty" },
            { "plain text", [] { return std::string ("cabinet"); }, "not valid JSON" },
            { "cut short", [] { return modelText().substr (0, modelText().size() / 2); }, "not valid JSON" },
            { "with a comment", [] { return "// cabinet\n" + modelText(); }, "not valid JSON" },
            { "an array", [] { return std::string ("[1, 2, 3]"); }, "not a JSON object" },

            // wrong layer count
            { "two layers", [] { return withoutElement ("/layers", 2); }, "\"/layers\" has 2 layers instead of 3" },
            { "four layers",
              [] { return mutated ([] (nlohmann::json& d) { d["layers"].push_back (d["layers"][2]); }); },
              "\"/layers\" has 4 layers instead of 3" },
            { "layers not an array",
              [] { return withValue ("/layers", nlohmann::json::object()); },
              "\"/layers\" is not an array" },

            // wrong shapes
            { "three inputs", [] { return withValue ("/in_shape/1", 3); }, "\"/in_shape\" is not [null, 2]" },
            { "first layer of 8",
              [] { return withValue ("/layers/0/shape/1", 8); },
              "\"/layers/0/shape\" is not [null, 16]" },
            { "first kernel of one row",
              [] { return withoutElement ("/layers/0/weights/0", 1); },
              "\"/layers/0/weights/0\" has 1 row" },
            { "hidden row of 15",
              [] { return withoutElement ("/layers/1/weights/0/5", 0); },
              "\"/layers/1/weights/0/5\" has 15 numbers" },
            { "hidden bias of 17",
              [] { return mutated ([] (nlohmann::json& d) { d["layers"][1]["weights"][1].push_back (0.5); }); },
              "\"/layers/1/weights/1\" has 17 numbers" },
            { "output kernel 16 x 2",
              []
              {
                  return mutated (
                      [] (nlohmann::json& d)
                      {
                          for (auto& row : d["layers"][2]["weights"][0])
                              row.push_back (0.0);
                      });
              },
              "\"/layers/2/weights/0/0\" has 2 numbers instead of 1" },
            { "row not an array",
              [] { return withValue ("/layers/1/weights/0/3", 0.25); },
              "\"/layers/1/weights/0/3\" is not an array" },

            // wrong types
            { "recurrent layer",
              [] { return withValue ("/layers/1/type", "lstm"); },
              "\"/layers/1/type\" is not \"dense\"" },
            { "type a number", [] { return withValue ("/layers/0/type", 1); }, "\"/layers/0/type\" is not \"dense\"" },
            { "relu",
              [] { return withValue ("/layers/0/activation", "relu"); },
              "\"/layers/0/activation\" is not \"tanh\"" },
            { "tanh on the output",
              [] { return withValue ("/layers/2/activation", "tanh"); },
              "\"/layers/2/activation\" is not \"\"" },
            { "layer a string", [] { return withValue ("/layers/1", "dense"); }, "\"/layers/1\" is not an object" },

            // missing parts
            { "no weights", [] { return without ("/layers/1", "weights"); }, "\"/layers/1/weights\" is missing" },
            { "kernel only",
              [] { return withoutElement ("/layers/2/weights", 1); },
              "\"/layers/2/weights\" has 1 array" },
            { "no type", [] { return without ("/layers/0", "type"); }, "\"/layers/0/type\" is missing" },
            { "no shape", [] { return without ("/layers/2", "shape"); }, "\"/layers/2/shape\" is missing" },
            { "no layers", [] { return without ("", "layers"); }, "\"/layers\" is missing" },
            { "no in_shape", [] { return without ("", "in_shape"); }, "\"/in_shape\" is missing" },

            // non-numbers
            { "weight as text",
              [] { return withValue ("/layers/0/weights/0/1/7", "0.5"); },
              "\"/layers/0/weights/0/1/7\" is not a number" },
            { "bias null",
              [] { return withValue ("/layers/1/weights/1/15", nullptr); },
              "\"/layers/1/weights/1/15\" is not a number" },
            { "bias true",
              [] { return withValue ("/layers/2/weights/1/0", true); },
              "\"/layers/2/weights/1/0\" is not a number" },
            { "beyond float", [] { return withValue ("/layers/1/weights/0/0/0", 1.0e39); }, "beyond the float range" },
        };
        return cases;
    }

} // namespace zelta_testing
