#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace hv
{
    /** Parses XML that comes from outside the program: a host's saved state, a preset or state file,
        the settings and properties files.

        The framework's parser recurses once per nesting level, so a document nested a few ten
        thousand levels deep runs it out of stack: a crash on a host's small restore thread. Before
        parsing, one linear pass follows the text exactly as that parser will and refuses:
        - nesting deeper than maximumNesting, far beyond any document this program writes;
        - a document type declaration: none of ours has one, and its entities can expand into
          themselves without end;
        - an entity in text that the parser would read as markup, or one that would lead it past the
          end of the text;
        - a processing instruction before text inside an element, on which the parser never ends;
        - text that is not UTF-8, on which the parser's steps and searches disagree and walk past its
          end, and a character reference beyond Unicode, which the parser would write as such text;
        - attribute values with many escaped characters far into long values: the parser copies the
          value so far at each, and 8 MB of text followed by 10,000 escapes take it over a minute.
        A refused document gives one diagnostic line naming its source, and no element.

        @code
        if (auto xml = hv::ExternalXmlReader::parse (text, "The preset file " + file.getFileName()))
            apply (*xml);
        @endcode
    */
    class ExternalXmlReader
    {
    public:
        /** Ten times as deep as any document this program writes. */
        static constexpr int maximumNesting = 64;

        enum class Verdict
        {
            accepted,
            tooDeep,
            documentType,
            markupInEntity,
            runsPastEnd,
            endless,
            notUtf8,
            noSuchCharacter,
            numberOutOfRange,
            slowAttributes
        };

        struct Check
        {
            Verdict verdict = Verdict::accepted;
            /** Elements nested within each other as the parser would build them, the root counting
                one; where refused, as far as the pass went. */
            int depth = 0;
        };

        /** The linear pass alone. */
        static Check check (const juce::String& text);

        /** The pass, with the diagnostic line when it refuses. */
        static bool accepts (const juce::String& text, const juce::String& source);

        /** The document's outer element, or null when the text is refused or is not XML. source begins
            the diagnostic line, e.g. "The saved state". */
        static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, const juce::String& source);

        /** juce::AudioProcessor::getXmlFromBinary, through parse. */
        static std::unique_ptr<juce::XmlElement>
        parseBinary (const void* data, int sizeInBytes, const juce::String& source);

        /** Whether the file can be handed to a reader that parses it unchecked (the framework's
            PropertiesFile): true when it is missing or its text passes the check. A file that is not
            a regular one, holds more than maxBytes (known before it is read) or starts as the
            framework's binary forms ("PROP", "CPRP") is refused with a line. Where text is given, it
            receives the text that passed, so that the caller can look further into it unread again. */
        static bool isSafeToParse (const juce::File& file,
                                   const juce::String& source,
                                   size_t maxBytes,
                                   juce::String* text = nullptr);
    };
} // namespace hv
