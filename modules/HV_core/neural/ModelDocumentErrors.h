#pragma once

#include <nlohmann/json.hpp>

#include <exception>
#include <string>

namespace hv::neural
{
    /** What the model readers throw internally when a document has the wrong shape; they catch it
        and report its message. */
    struct ModelShapeError
    {
        std::string message;
    };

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
