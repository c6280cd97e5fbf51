#include "ExternalXmlReader.h"
#include "OutsideText.h"

#include "platform/BoundedFileReader.h"

namespace hv
{
    namespace
    {
        using Ptr = juce::String::CharPointerType;
        using Verdict = ExternalXmlReader::Verdict;

        // The framework parser's own table of name characters.
        bool isIdentifierChar (juce::juce_wchar c) noexcept
        {
            static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

            if ((int)c < (int)juce::numElementsInArray (legalChars) * 32)
                return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;

            return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
        }

        /** What the appends to attribute values may copy in one document: a millisecond's work or
            so. A value of ours escapes a few characters, the deepest value of the properties file
            (64 levels, 256 escapes in 1.2 kB) costs 0.3 MB; 8 MB of text then 10,000 escapes cost
            80 GB, over a minute. */
        constexpr juce::uint64 maximumAttributeCopying = 64 * 1024 * 1024;

        Ptr findEndOfToken (Ptr p) noexcept
        {
            while (isIdentifierChar (*p))
                ++p;

            return p;
        }

        /** Walks the text the way juce::XmlDocument reads it, step for step, but keeps a depth count
            where the parser recurses and builds nothing. Every move of the input below is the
            parser's own, so the two cannot disagree on where an element starts or ends. */
        class NestingPass
        {
        public:
            explicit NestingPass (Ptr text)
                : input (text)
            {
            }

            ExternalXmlReader::Check run()
            {
                if (input.isEmpty())
                    return result();

                skipWhiteSpace();

                if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
                {
                    const auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));

                    if (headerEnd.isEmpty())
                        return result();

                    input = headerEnd + 2;
                    skipWhiteSpace();
                }

                if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
                    return refuse (Verdict::documentType);

                switch (readStartTag())
                {
                    case Tag::none:
                        return result();
                    case Tag::closed:
                        reach (1);
                        return result();
                    case Tag::opened:
                        depth = 1;
                        reach (depth);
                        break;
                }

                while (depth > 0 && verdict == Verdict::accepted)
                {
                    switch (readChild())
                    {
                        case Step::sameLevel:
                            break;
                        case Step::leaf:
                            reach (depth + 1);
                            break;
                        case Step::closeLevel:
                            --depth;
                            break;
                        case Step::openLevel:
                            reach (++depth);
                            break;
                    }
                }

                return result();
            }

        private:
            enum class Tag
            {
                none,
                closed,
                opened
            };

            enum class Step
            {
                sameLevel,
                leaf,
                closeLevel,
                openLevel
            };

            Ptr input;
            bool outOfData = false;
            int depth = 0;
            int deepest = 0;
            /** Bytes the parser's appends to attribute values have copied so far, all values counted. */
            juce::uint64 attributeCopying = 0;
            Verdict verdict = Verdict::accepted;

            ExternalXmlReader::Check result() const { return { verdict, deepest }; }

            ExternalXmlReader::Check refuse (Verdict why)
            {
                verdict = why;
                return result();
            }

            /** An element built at this level, the root's being 1. */
            void reach (int level)
            {
                deepest = juce::jmax (deepest, level);

                if (level > ExternalXmlReader::maximumNesting)
                    verdict = Verdict::tooDeep;
            }

            juce::juce_wchar readNextChar() noexcept
            {
                const auto c = input.getAndAdvance();

                if (c == 0)
                {
                    outOfData = true;
                    --input;
                }

                return c;
            }

            void skipWhiteSpace()
            {
                for (;;)
                {
                    input.incrementToEndOfWhitespace();

                    if (input.isEmpty())
                    {
                        outOfData = true;
                        break;
                    }

                    if (*input == '<')
                    {
                        if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                        {
                            input += 4;
                            const auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));

                            if (closeComment < 0)
                            {
                                outOfData = true;
                                break;
                            }

                            input += closeComment + 3;
                            continue;
                        }

                        if (input[1] == '?')
                        {
                            input += 2;
                            const auto closeBracket = input.indexOf (juce::CharPointer_ASCII ("?>"));

                            if (closeBracket < 0)
                            {
                                outOfData = true;
                                break;
                            }

                            input += closeBracket + 2;
                            continue;
                        }
                    }

                    break;
                }
            }

            /** Steps over an entity. True when the parser would read the entity's text as markup:
                without a document type an unknown entity stands for its own name, and a name that
                begins with '<' is parsed as elements. */
            bool readEntity()
            {
                ++input;

                if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("amp;"), 4) == 0)
                    input += 4;
                else if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("quot;"), 5) == 0)
                    input += 5;
                else if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("apos;"), 5) == 0)
                    input += 5;
                else if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("lt;"), 3) == 0)
                    input += 3;
                else if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("gt;"), 3) == 0)
                    input += 3;
                else if (*input == '#')
                    readCharacterReference();
                else
                {
                    const auto nameStart = input;
                    const auto closingSemiColon = input.indexOf ((juce::juce_wchar)';');

                    if (closingSemiColon < 0)
                    {
                        outOfData = true;
                        return false;
                    }

                    input += closingSemiColon + 1;
                    return *nameStart == '<' && nameStart[1] != ';';
                }

                return false;
            }

            void readCharacterReference()
            {
                int64_t charCode = 0;
                ++input;

                if (*input == 'x' || *input == 'X')
                {
                    ++input;
                    int numChars = 0;

                    while (input[0] != ';')
                    {
                        const auto hexValue = juce::CharacterFunctions::getHexDigitValue (input[0]);

                        if (hexValue < 0 || ++numChars > 8)
                            break;

                        charCode = (charCode << 4) | hexValue;
                        ++input;
                    }

                    // The parser steps over whatever ended the digits, the terminator included.
                    if (*input == 0)
                    {
                        verdict = Verdict::runsPastEnd;
                        return;
                    }

                    ++input;
                }
                else if (input[0] >= '0' && input[0] <= '9')
                {
                    int numChars = 0;

                    for (;;)
                    {
                        const auto firstChar = input[0];

                        if (firstChar == 0)
                            return;

                        if (firstChar == ';' || ++numChars > 12)
                            break;

                        // Whatever the character, as the parser adds it.
                        charCode = charCode * 10 + ((int)firstChar - '0');
                        ++input;
                    }

                    ++input;
                }
                else
                    return;

                // The parser writes the code as it stands: beyond U+10FFFF that is no UTF-8 at all.
                if ((juce::uint32) (juce::juce_wchar)charCode > 0x10ffff)
                    verdict = Verdict::noSuchCharacter;
            }

            void readQuotedString()
            {
                const auto quote = readNextChar();
                const auto valueStart = input.getAddress();

                // The parser appends each escaped character, and each run of text between them, to
                // the value, and every append measures and copies the value so far. Counted as the
                // text read so far, which the value never exceeds.
                const auto append = [this, valueStart]
                {
                    attributeCopying += (juce::uint64) (input.getAddress() - valueStart);

                    if (attributeCopying > maximumAttributeCopying)
                        verdict = Verdict::slowAttributes;
                };

                while (!outOfData && verdict == Verdict::accepted)
                {
                    const auto c = readNextChar();

                    if (c == quote)
                        break;

                    --input;
                    append();

                    if (c == '&')
                    {
                        readEntity(); // attribute text: never parsed as markup
                    }
                    else
                    {
                        for (;;)
                        {
                            const auto character = *input;

                            if (character == quote)
                            {
                                ++input;
                                return;
                            }

                            if (character == '&')
                                break;

                            if (character == 0)
                            {
                                outOfData = true;
                                break;
                            }

                            ++input;
                        }
                    }
                }
            }

            /** An element's start tag: none where the parser makes no element, closed where it makes
                one without reading children (an empty tag or an error in the tag), opened where it
                goes on to read children. */
            Tag readStartTag()
            {
                skipWhiteSpace();

                if (outOfData || *input != '<')
                    return Tag::none;

                ++input;
                auto endOfToken = findEndOfToken (input);

                if (endOfToken == input)
                {
                    skipWhiteSpace();
                    endOfToken = findEndOfToken (input);

                    if (endOfToken == input)
                        return Tag::none;
                }

                input = endOfToken;

                while (verdict == Verdict::accepted)
                {
                    skipWhiteSpace();
                    const auto c = *input;

                    if (c == '/' && input[1] == '>')
                    {
                        input += 2;
                        return Tag::closed;
                    }

                    if (c == '>')
                    {
                        ++input;
                        return Tag::opened;
                    }

                    if (!isIdentifierChar (c))
                        return Tag::closed;

                    input = findEndOfToken (input);
                    skipWhiteSpace();

                    if (readNextChar() != '=')
                        return Tag::closed;

                    skipWhiteSpace();

                    if (*input != '"' && *input != '\'')
                        return Tag::closed;

                    readQuotedString();
                }

                return Tag::closed;
            }

            /** One round of the parser's loop over an element's children. */
            Step readChild()
            {
                const auto preWhitespaceInput = input;
                skipWhiteSpace();

                if (outOfData)
                    return Step::closeLevel;

                if (*input == '<')
                {
                    const auto c1 = input[1];

                    if (c1 == '/')
                    {
                        const auto closeTag = input.indexOf ((juce::juce_wchar)'>');

                        if (closeTag >= 0)
                            input += closeTag + 1;

                        return Step::closeLevel;
                    }

                    if (c1 == '!'
                        && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7)
                               == 0)
                    {
                        input += 9;

                        for (;;)
                        {
                            const auto c0 = *input;

                            if (c0 == 0)
                            {
                                outOfData = true;
                                break;
                            }

                            if (c0 == ']' && input[1] == ']' && input[2] == '>')
                            {
                                input += 3;
                                break;
                            }

                            ++input;
                        }

                        return Step::sameLevel;
                    }

                    switch (readStartTag())
                    {
                        case Tag::none:
                            return Step::closeLevel;
                        case Tag::closed:
                            return Step::leaf;
                        case Tag::opened:
                            return Step::openLevel;
                    }
                }

                const auto step = readText (preWhitespaceInput);

                // Text that begins with a processing instruction: the parser skips it as white space,
                // then rolls back to it as text, and reads nothing, for ever.
                if (step == Step::sameLevel && input == preWhitespaceInput)
                    verdict = Verdict::endless;

                return step;
            }

            /** A block of text between elements, comments included. */
            Step readText (Ptr start)
            {
                input = start;

                while (verdict == Verdict::accepted)
                {
                    const auto c = *input;

                    if (c == '<')
                    {
                        if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                        {
                            input += 4;
                            const auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));

                            if (closeComment < 0)
                            {
                                outOfData = true;
                                return Step::closeLevel;
                            }

                            input += closeComment + 3;
                            continue;
                        }

                        break;
                    }

                    if (c == 0)
                    {
                        outOfData = true;
                        return Step::closeLevel;
                    }

                    if (c == '&')
                    {
                        if (readEntity())
                            verdict = Verdict::markupInEntity;

                        continue;
                    }

                    for (;; ++input)
                    {
                        auto nextChar = *input;

                        if (nextChar == '\r')
                        {
                            nextChar = '\n';

                            if (input[1] == '\n')
                                continue;
                        }

                        if (nextChar == '<' || nextChar == '&')
                            break;

                        if (nextChar == 0)
                        {
                            outOfData = true;
                            return Step::closeLevel;
                        }
                    }
                }

                return Step::sameLevel;
            }
        };

        /** Whether an attribute value or a text starts with a number whose exponent has ten or more
            significant digits. The framework's number reader, behind every value read as a number,
            gathers the exponent in an int and overflows on such a one (undefined behaviour); none of
            our documents holds a number beyond e308. Only the start counts: the reader reads no
            further. */
        bool holdsOverlongExponent (juce::CharPointer_UTF8 text)
        {
            while (!text.isEmpty())
            {
                const auto c = text.getAndAdvance();
                if (c != '"' && c != '\'' && c != '>')
                    continue;

                auto p = text.findEndOfWhitespace();
                if (*p == '+' || *p == '-')
                    ++p;

                bool hasDigits = false;
                for (; p.isDigit(); ++p)
                    hasDigits = true;
                if (*p == '.')
                    for (++p; p.isDigit(); ++p)
                        hasDigits = true;

                if (!hasDigits || (*p != 'e' && *p != 'E'))
                    continue;

                ++p;
                if (*p == '+' || *p == '-')
                    ++p;
                while (*p == '0')
                    ++p;

                int significantDigits = 0;
                for (; p.isDigit(); ++p)
                    ++significantDigits;

                if (significantDigits >= 10)
                    return true;
            }

            return false;
        }

        juce::String describe (const ExternalXmlReader::Check& check)
        {
            switch (check.verdict)
            {
                case Verdict::tooDeep:
                    return "it nests elements deeper than " + juce::String (ExternalXmlReader::maximumNesting)
                           + " levels";
                case Verdict::documentType:
                    return "it carries a document type declaration";
                case Verdict::markupInEntity:
                    return "it hides markup in an entity";
                case Verdict::runsPastEnd:
                    return "it ends inside a character reference";
                case Verdict::endless:
                    return "it puts a processing instruction before text, which the parser reads for ever";
                case Verdict::notUtf8:
                    return OutsideText::notUtf8Reason;
                case Verdict::noSuchCharacter:
                    return "it refers to a character beyond Unicode";
                case Verdict::numberOutOfRange:
                    return "it holds a number whose exponent is out of range";
                case Verdict::slowAttributes:
                    return "its attribute values escape so many characters so far into them that the parser "
                           "would take minutes to read them";
                case Verdict::accepted:
                    break;
            }

            return {};
        }
    } // namespace

    ExternalXmlReader::Check ExternalXmlReader::check (const juce::String& text)
    {
        // Checked before the pass's first step: it walks as the parser does.
        if (!OutsideText::isValidUtf8 (text))
            return { Verdict::notUtf8, 0 };

        auto result = NestingPass (text.getCharPointer()).run();

        if (result.verdict == Verdict::accepted && holdsOverlongExponent (text.getCharPointer()))
            result.verdict = Verdict::numberOutOfRange;

        return result;
    }

    bool ExternalXmlReader::accepts (const juce::String& text, const juce::String& source)
    {
        const auto verdict = check (text);

        if (verdict.verdict == Verdict::accepted)
            return true;

        juce::Logger::writeToLog ("Error: " + source + " was refused: " + describe (verdict));
        return false;
    }

    std::unique_ptr<juce::XmlElement> ExternalXmlReader::parse (const juce::String& text, const juce::String& source)
    {
        return accepts (text, source) ? juce::parseXML (text) : nullptr;
    }

    std::unique_ptr<juce::XmlElement>
    ExternalXmlReader::parseBinary (const void* data, int sizeInBytes, const juce::String& source)
    {
        // The framework's wrapper: "VC2!", the text's length, the text.
        constexpr juce::uint32 magicXmlNumber = 0x21324356;

        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
            return {};

        const auto stringLength = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

        if (stringLength <= 0)
            return {};

        const auto text = OutsideText::fromUtf8 (
            juce::addBytesToPointer (data, 8), (size_t)juce::jmin (sizeInBytes - 8, stringLength), source);

        return text.has_value() ? parse (*text, source) : nullptr;
    }

    bool ExternalXmlReader::isSafeToParse (const juce::File& file,
                                           const juce::String& source,
                                           size_t maxBytes,
                                           juce::String* acceptedText)
    {
        using Outcome = BoundedFileReader::Outcome;
        const auto read = BoundedFileReader::read (file, maxBytes);

        const auto refuse = [&source] (const juce::String& why)
        {
            juce::Logger::writeToLog ("Error: " + source + " was refused: " + why);
            return false;
        };

        switch (read.outcome)
        {
            case Outcome::read:
                break;
            case Outcome::missing:
            case Outcome::failed:
                return true; // unreadable: the reader finds nothing either
            case Outcome::notRegular:
                return refuse ("it is not a regular file");
            case Outcome::tooLarge:
                return refuse (read.reason);
        }

        // The framework's PropertiesFile takes a file that starts with one of these for its binary
        // forms and reads it unchecked, before it tries XML.
        if (read.bytes.getSize() >= 4)
        {
            const auto magic = juce::ByteOrder::littleEndianInt (read.bytes.getData());

            if (magic == juce::ByteOrder::makeInt ('P', 'R', 'O', 'P')
                || magic == juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'))
                return refuse ("it is in a binary form this program never writes");
        }

        // Decoded as the framework's file parser does, byte-order marks included.
        const auto text = OutsideText::decode (read.bytes.getData(), read.bytes.getSize(), source);
        if (!text.has_value() || !accepts (*text, source))
            return false;

        if (acceptedText != nullptr)
            *acceptedText = *text;

        return true;
    }
} // namespace hv
