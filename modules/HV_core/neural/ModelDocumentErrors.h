#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace hv::neural
{
    /** What the model readers throw internally when a document has the wrong shape; they catch it
        and report its message. */
    struct ModelShapeError
    {
        std::string message;
    };

    /** The readers' short name for it. */
    using ShapeError = ModelShapeError;

    /** The path in double quotes, as the diagnostics name it. Named apart from std::quoted, which
        argument-dependent lookup would pick for a std::string. */
    inline std::string quotedPath (std::string_view path)
    {
        return "\"" + std::string (path) + "\"";
    }

    /** "n noun", with an s after the noun unless n is 1. */
    inline std::string count (std::size_t n, const char* noun)
    {
        return std::to_string (n) + " " + noun + (n == 1 ? "" : "s");
    }

    /** Throws unless value is an array of expectedSize entries, each one a noun. */
    inline void
    checkArray (const nlohmann::json& value, std::string_view path, std::size_t expectedSize, const char* noun)
    {
        if (!value.is_array())
            throw ShapeError { quotedPath (path) + " is not an array of " + count (expectedSize, noun) };

        if (value.size() != expectedSize)
            throw ShapeError { quotedPath (path) + " has " + count (value.size(), noun) + " instead of "
                               + std::to_string (expectedSize) };
    }

    /** The number value holds, as a float. When it holds no number, or one beyond the float range,
        throws the quoted path, a space, notANumber or beyondRange, then what where() returns. */
    template <typename Where>
    float toFiniteFloat (const nlohmann::json& value,
                         std::string_view path,
                         const char* notANumber,
                         const char* beyondRange,
                         Where&& where)
    {
        if (!value.is_number())
            throw ShapeError { quotedPath (path) + " " + notANumber + where() };

        const auto number = static_cast<float> (value.get<double>());

        if (!std::isfinite (number))
            throw ShapeError { quotedPath (path) + " " + beyondRange + where() };

        return number;
    }

    inline float
    toFiniteFloat (const nlohmann::json& value, std::string_view path, const char* notANumber, const char* beyondRange)
    {
        return toFiniteFloat (value, path, notANumber, beyondRange, [] { return std::string(); });
    }

    /** One line describing the exception being handled: a shape problem, invalid JSON or anything
        else the JSON library threw. Call it only inside a catch block. */
    inline std::string describeModelDocumentException()
    {
        const auto oneLine = [] (std::string text)
        {
            for (auto& character : text)
                if (character == '\n' || character == '\r')
                    character = ' ';
            return text;
        };

        try
        {
            throw;
        }
        catch (const ModelShapeError& error)
        {
            return error.message;
        }
        catch (const nlohmann::json::parse_error& error)
        {
            return "the document is not valid JSON (" + oneLine (error.what()) + ")";
        }
        catch (const std::exception& error)
        {
            return "the document could not be read (" + oneLine (error.what()) + ")";
        }
        catch (...)
        {
            return "the document could not be read";
        }
    }

    /** Runs read; if it throws, describes why in problem (cleared when even that fails) and
        returns false. */
    template <typename Read>
    bool readOrDescribe (Read&& read, std::string& problem) noexcept
    {
        try
        {
            read();
            return true;
        }
        catch (...)
        {
            try
            {
                problem = describeModelDocumentException();
            }
            catch (...)
            {
                problem.clear(); // out of memory even for the message
            }
        }

        return false;
    }
} // namespace hv::neural
