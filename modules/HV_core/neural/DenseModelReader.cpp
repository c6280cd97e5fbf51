#include "DenseModelReader.h"

#include "ModelDocumentErrors.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace hv::neural
{
    namespace
    {
        using Json = nlohmann::json;

        const Json& member (const Json& object, const char* key, const std::string& path)
        {
            const auto found = object.find (key);

            if (found == object.end())
                throw ShapeError { quotedPath (path + "/" + key) + " is missing" };

            return *found;
        }

        void checkText (const Json& value, const std::string& path, const char* expected)
        {
            if (!value.is_string() || value.get_ref<const std::string&>() != expected)
                throw ShapeError { quotedPath (path) + " is not \"" + expected + "\"" };
        }

        /** A shape of the form [null, size]: any number of rows of size values. */
        void checkShape (const Json& value, const std::string& path, int size)
        {
            const auto matches = value.is_array() && value.size() == 2 && value[0].is_null()
                                 && value[1].is_number_integer() && value[1].get<long long>() == size;

            if (!matches)
                throw ShapeError { quotedPath (path) + " is not [null, " + std::to_string (size) + "]" };
        }

        float toFloat (const Json& value, const std::string& path)
        {
            return toFiniteFloat (value, path, "is not a number", "is a number beyond the float range");
        }

        template <typename Layer>
        void readLayer (const Json& layers, int index, const char* activation, Layer& layer)
        {
            const auto path = "/layers/" + std::to_string (index);
            const auto& object = layers[(std::size_t)index];

            if (!object.is_object())
                throw ShapeError { quotedPath (path) + " is not an object" };

            checkText (member (object, "type", path), path + "/type", "dense");
            checkText (member (object, "activation", path), path + "/activation", activation);
            checkShape (member (object, "shape", path), path + "/shape", Layer::numOutputs);

            const auto weightsPath = path + "/weights";
            const auto& weights = member (object, "weights", path);
            checkArray (weights, weightsPath, 2, "array");

            const auto kernelPath = weightsPath + "/0";
            const auto& kernel = weights[0];
            checkArray (kernel, kernelPath, Layer::numInputs, "row");

            for (int i = 0; i < Layer::numInputs; ++i)
            {
                const auto rowPath = kernelPath + "/" + std::to_string (i);
                const auto& row = kernel[(std::size_t)i];
                checkArray (row, rowPath, Layer::numOutputs, "number");

                for (int j = 0; j < Layer::numOutputs; ++j)
                    layer.setWeight (i, j, toFloat (row[(std::size_t)j], rowPath + "/" + std::to_string (j)));
            }

            const auto biasPath = weightsPath + "/1";
            const auto& bias = weights[1];
            checkArray (bias, biasPath, Layer::numOutputs, "number");

            for (int j = 0; j < Layer::numOutputs; ++j)
                layer.setBias (j, toFloat (bias[(std::size_t)j], biasPath + "/" + std::to_string (j)));
        }

        DenseNetwork readNetwork (const char* text, std::size_t numBytes)
        {
            if (text == nullptr || numBytes == 0)
                throw ShapeError { "the document is empty" };

            const auto document = Json::parse (text, text + numBytes);

            if (!document.is_object())
                throw ShapeError { "the document is not a JSON object" };

            checkShape (member (document, "in_shape", ""), "/in_shape", DenseNetwork::numInputs);

            const auto& layers = member (document, "layers", "");
            checkArray (layers, "/layers", 3, "layer");

            DenseNetwork network;
            readLayer (layers, 0, "tanh", network.getInputLayer());
            readLayer (layers, 1, "tanh", network.getHiddenLayer());
            readLayer (layers, 2, "", network.getOutputLayer());
            return network;
        }
    } // namespace

    bool DenseModelReader::read (const char* text,
                                 std::size_t numBytes,
                                 DenseNetwork& network,
                                 std::string& problem) noexcept
    {
        return readOrDescribe ([&] { network = readNetwork (text, numBytes); }, problem);
    }
} // namespace hv::neural
