#include "LstmModelReader.h"

#include "ModelDocumentErrors.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <utility>

namespace hv::neural
{
    namespace
    {
        using Json = nlohmann::json;

        const Json& find (const Json& document, const char* pointer)
        {
            const Json::json_pointer path (pointer);

            if (!document.contains (path))
                throw ShapeError { quotedPath (pointer) + " is missing" };

            return document.at (path);
        }

        constexpr auto noColumn = static_cast<std::size_t> (-1);

        std::string position (std::size_t row, std::size_t column)
        {
            auto text = " at [" + std::to_string (row) + "]";
            if (column != noColumn)
                text += "[" + std::to_string (column) + "]";
            return text;
        }

        float toFloat (const Json& value, const char* pointer, std::size_t row, std::size_t column)
        {
            return toFiniteFloat (value,
                                  pointer,
                                  "holds something other than a number",
                                  "holds a number beyond the float range",
                                  [&] { return position (row, column); });
        }

        std::vector<float> readVector (const Json& document, const char* pointer, std::size_t size)
        {
            const auto& array = find (document, pointer);
            checkArray (array, pointer, size, "number");

            std::vector<float> values;
            values.reserve (size);

            for (std::size_t i = 0; i < size; ++i)
                values.push_back (toFloat (array[i], pointer, i, noColumn));

            return values;
        }

        /** A rows x columns array of arrays, row-major. */
        std::vector<float> readMatrix (const Json& document, const char* pointer, std::size_t rows, std::size_t columns)
        {
            const auto& array = find (document, pointer);
            checkArray (array, pointer, rows, "row");

            std::vector<float> values;
            values.reserve (rows * columns);

            for (std::size_t r = 0; r < rows; ++r)
            {
                const auto& row = array[r];

                if (!row.is_array() || row.size() != columns)
                    throw ShapeError { quotedPath (pointer) + " row " + std::to_string (r) + " is not an array of "
                                       + count (columns, "number") };

                for (std::size_t c = 0; c < columns; ++c)
                    values.push_back (toFloat (row[c], pointer, r, c));
            }

            return values;
        }

        LstmWeightSet readWeights (const char* text, std::size_t numBytes, int hiddenSize)
        {
            if (hiddenSize <= 0)
                throw ShapeError { "the hidden size " + std::to_string (hiddenSize) + " is not usable" };

            if (text == nullptr || numBytes == 0)
                throw ShapeError { "the document is empty" };

            const auto document = Json::parse (text, text + numBytes);

            if (!document.is_object())
                throw ShapeError { "the document is not a JSON object" };

            const auto h = static_cast<std::size_t> (hiddenSize);
            const auto rows = 4 * h;

            // Shapes of the PyTorch state dictionary: [4H][1], [4H][H], [4H], [4H], [1][H], [1].
            LstmWeightSet result;
            result.hiddenSize = hiddenSize;
            result.input = readMatrix (document, LstmModelReader::inputWeightsPointer, rows, 1);
            result.recurrent = readMatrix (document, LstmModelReader::recurrentWeightsPointer, rows, h);
            result.bias = readVector (document, LstmModelReader::inputBiasPointer, rows);

            const auto recurrentBias = readVector (document, LstmModelReader::recurrentBiasPointer, rows);
            for (std::size_t i = 0; i < rows; ++i)
                result.bias[i] += recurrentBias[i];

            result.dense = readMatrix (document, LstmModelReader::denseWeightsPointer, 1, h);
            result.denseBias = readVector (document, LstmModelReader::denseBiasPointer, 1)[0];
            return result;
        }
    } // namespace

    bool LstmModelReader::read (
        const char* text, std::size_t numBytes, int hiddenSize, LstmWeightSet& weights, std::string& problem) noexcept
    {
        return readOrDescribe ([&] { weights = readWeights (text, numBytes, hiddenSize); }, problem);
    }
} // namespace hv::neural
