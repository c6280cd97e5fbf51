#include "NeuralTestSupport.h"

#include <cmath>
#include <random>
#include <utility>

namespace neural_testing
{
    using hv::neural::Activations;

    hv::neural::LstmWeightSet makeRandomWeights (int hiddenSize, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> spread (-1.0f, 1.0f);
        const auto h = static_cast<std::size_t> (hiddenSize);

        hv::neural::LstmWeightSet set;
        set.hiddenSize = hiddenSize;
        set.input.resize (4 * h);
        set.recurrent.resize (4 * h * h);
        set.bias.resize (4 * h);
        set.dense.resize (h);

        for (auto& x : set.input)
            x = 1.5f * spread (random);
        for (auto& x : set.recurrent)
            x = 0.15f * spread (random);
        for (auto& x : set.bias)
            x = 0.5f * spread (random);
        for (auto& x : set.dense)
            x = 0.3f * spread (random);
        set.denseBias = 0.02f;
        return set;
    }

    nlohmann::json makeDocument (const hv::neural::LstmWeightSet& weights)
    {
        const auto h = static_cast<std::size_t> (weights.hiddenSize);
        nlohmann::json inputWeights = nlohmann::json::array();
        nlohmann::json recurrentWeights = nlohmann::json::array();
        nlohmann::json inputBias = nlohmann::json::array();
        nlohmann::json recurrentBias = nlohmann::json::array();

        for (std::size_t row = 0; row < 4 * h; ++row)
        {
            inputWeights.push_back ({ weights.input[row] });

            nlohmann::json recurrentRow = nlohmann::json::array();
            for (std::size_t k = 0; k < h; ++k)
                recurrentRow.push_back (weights.recurrent[row * h + k]);
            recurrentWeights.push_back (std::move (recurrentRow));

            // Any split will do as long as the sum in float is the bias itself.
            const float part = std::ldexp (std::round (std::ldexp (weights.bias[row], 4)), -4);
            inputBias.push_back (part);
            recurrentBias.push_back (weights.bias[row] - part);
        }

        nlohmann::json document;
        document["model_data"] = { { "model", "SimpleRNN" },
                                   { "input_size", 1 },
                                   { "skip", 0 },
                                   { "output_size", 1 },
                                   { "unit_type", "LSTM" },
                                   { "num_layers", 1 },
                                   { "hidden_size", weights.hiddenSize },
                                   { "bias_fl", true },
                                   { "sample_rate", 96000 } };
        document["state_dict"]["rec.weight_ih_l0"] = inputWeights;
        document["state_dict"]["rec.weight_hh_l0"] = recurrentWeights;
        document["state_dict"]["rec.bias_ih_l0"] = inputBias;
        document["state_dict"]["rec.bias_hh_l0"] = recurrentBias;
        document["state_dict"]["lin.weight"] = nlohmann::json::array ({ weights.dense });
        document["state_dict"]["lin.bias"] = nlohmann::json::array ({ weights.denseBias });
        return document;
    }

    std::string makeDocumentText (const hv::neural::LstmWeightSet& weights)
    {
        return makeDocument (weights).dump();
    }

    ReferenceLstm::ReferenceLstm (hv::neural::LstmWeightSet weights, hv::neural::ActivationOrder activationOrder)
        : w (std::move (weights))
        , order (activationOrder)
    {
        reset();
    }

    void ReferenceLstm::reset()
    {
        const auto h = static_cast<std::size_t> (w.hiddenSize);
        hidden.assign (h, 0.0f);
        cell.assign (h, 0.0f);
        preActivation.assign (4 * h, 0.0f);
    }

    float ReferenceLstm::step (float input)
    {
        const auto h = static_cast<std::size_t> (w.hiddenSize);

        for (std::size_t row = 0; row < 4 * h; ++row)
        {
            float sum = w.input[row] * input + w.bias[row];
            for (std::size_t k = 0; k < h; ++k)
                sum += w.recurrent[row * h + k] * hidden[k];
            preActivation[row] = sum;
        }

        float output = w.denseBias;

        for (std::size_t j = 0; j < h; ++j)
        {
            const float i = Activations::sigmoid (order, preActivation[j]);
            const float f = Activations::sigmoid (order, preActivation[h + j]);
            const float g = Activations::tanh (order, preActivation[2 * h + j]);
            const float o = Activations::sigmoid (order, preActivation[3 * h + j]);

            cell[j] = f * cell[j] + i * g;
            hidden[j] = o * Activations::tanh (order, cell[j]);
            output += w.dense[j] * hidden[j];
        }

        return output;
    }

    std::vector<float> makeSweep (int numSamples, float peak)
    {
        std::vector<float> signal (static_cast<std::size_t> (numSamples));
        double phase = 0.0;

        for (int n = 0; n < numSamples; ++n)
        {
            const double progress = static_cast<double> (n) / numSamples;
            const double frequency = 80.0 * std::pow (100.0, progress); // 80 Hz to 8 kHz
            phase += 2.0 * 3.141592653589793 * frequency / 96000.0;
            signal[static_cast<std::size_t> (n)] = static_cast<float> (peak * progress * std::sin (phase));
        }

        return signal;
    }
} // namespace neural_testing
