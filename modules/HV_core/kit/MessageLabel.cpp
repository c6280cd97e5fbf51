/*
 * Breaks text into lines by measuring it in a font, looks for a font height at which those lines
 * fit, and draws them as a vertically centred block. fitInto() chooses the font; getLines(),
 * getTextArea() and paint() then wrap again from the label's current text, font and width, so no
 * line list is stored. Fitting and drawing share wrap() and textWidth(), which keeps the lines
 * that were measured the same as the lines that are drawn.
 */
#include "MessageLabel.h"

namespace hv
{
    namespace
    {
        /** The longest head of the word that fits the width, ending after the last break character
            of the first set that gives one, else as many characters as fit (one at least). */
        int headLength (const juce::String& word, const juce::Font& font, float width)
        {
            // Starting at one makes the loop in wrap() shorten the word on every pass, even when a
            // single character is wider than the line.
            int fitting = 1;
            while (fitting < word.length() && font.getStringWidthFloat (word.substring (0, fitting + 1)) <= width)
                ++fitting;

            // Slashes are searched through the whole head before the other set gets a turn: if 9
            // characters of "dir/my-file.wav" fit, the head is "dir/" and not the longer
            // "dir/my-".
            for (const auto* breakers : { "/\\", "-_." })
                for (int i = fitting; i > 0; --i)
                    if (juce::String (breakers).containsChar (word[i - 1]))
                        return i;
            return fitting;
        }
    } // namespace

    juce::StringArray MessageLabel::wrap (const juce::String& text, const juce::Font& font, float width)
    {
        juce::StringArray lines;
        for (const auto& paragraph : juce::StringArray::fromLines (text))
        {
            juce::String line;
            for (auto word : juce::StringArray::fromTokens (paragraph, " ", {}))
            {
                // Repeated spaces give empty tokens; skipping them leaves one space between words.
                if (word.isEmpty())
                    continue;

                const auto joined = line.isEmpty() ? word : line + " " + word;
                if (font.getStringWidthFloat (joined) <= width)
                {
                    line = joined;
                    continue;
                }

                if (line.isNotEmpty())
                    lines.add (line);
                line = {};

                // Full pieces become lines of their own, while the rest starts the next line so
                // that following words can still join it.
                while (word.length() > 1 && font.getStringWidthFloat (word) > width)
                {
                    const auto head = headLength (word, font, width);
                    lines.add (word.substring (0, head));
                    word = word.substring (head);
                }
                line = word;
            }
            // Added even when empty, so a blank line in the text keeps its height and each
            // paragraph yields at least one line.
            lines.add (line);
        }
        return lines;
    }

    float MessageLabel::fitInto (juce::Rectangle<float> area,
                                 const juce::Font& font,
                                 float preferredLineHeight,
                                 float minimumLineHeight)
    {
        // The bounds come first because textWidth() reads them.
        setFloatBounds (area);

        const auto width = textWidth();
        const auto paragraphs = juce::StringArray::fromLines (getText()).size();
        const auto linesAt = [&] (float h) { return wrap (getText(), font.withHeight (h), width).size(); };

        // A line is made a little smaller before it is broken: down to this share of the preferred
        // height, the largest font that keeps every paragraph on one line wins.
        constexpr float unbrokenShare = 0.75f;
        const auto preferred = juce::jmax (minimumLineHeight, preferredLineHeight);
        // With a preferred height of 20 and a low minimum this tries 20, 19.2, 18.43 and so on,
        // the last at about 15.03.
        for (auto height = preferred; height >= juce::jmax (minimumLineHeight, unbrokenShare * preferred);
             height *= 0.96f)
        {
            // Each paragraph gives at least one line, so equal counts mean that none was wrapped.
            if (linesAt (height) == paragraphs && height * (float)paragraphs <= area.getHeight())
            {
                setFont (font.withHeight (height));
                return height * (float)paragraphs;
            }
        }

        auto height = preferred;
        for (;;)
        {
            const auto needed = height * (float)linesAt (height);
            // The step below never goes under the minimum, so the search ends there at the latest,
            // whether or not the lines fit.
            if (needed <= area.getHeight() || height <= minimumLineHeight)
            {
                setFont (font.withHeight (height));
                return needed;
            }
            // Small steps: a line more or less changes a lot at once.
            height = juce::jmax (minimumLineHeight, 0.96f * height);
        }
    }

    float MessageLabel::textWidth() const
    {
        return floatLocalBounds.getWidth() - (float)getBorderSize().getLeftAndRight();
    }

    juce::StringArray MessageLabel::getLines() const
    {
        return wrap (getText(), getFont(), textWidth());
    }

    juce::Rectangle<float> MessageLabel::getTextArea() const
    {
        const auto lines = getLines();
        const auto font = getFont();
        float widest = 0.0f;
        for (const auto& line : lines)
            widest = juce::jmax (widest, font.getStringWidthFloat (line));

        const auto area = floatLocalBounds.withTrimmedLeft ((float)getBorderSize().getLeft())
                              .withTrimmedRight ((float)getBorderSize().getRight());
        const auto height = font.getHeight() * (float)lines.size();
        const auto justification = getJustificationType();
        // Text that is neither left nor right justified counts as centred.
        const auto x = justification.testFlags (juce::Justification::left)    ? area.getX()
                       : justification.testFlags (juce::Justification::right) ? area.getRight() - widest
                                                                              : area.getCentreX() - widest / 2.0f;
        return { x, area.getCentreY() - height / 2.0f, widest, height };
    }

    void MessageLabel::paint (juce::Graphics& g)
    {
        g.fillAll (findColour (juce::Label::backgroundColourId));

        const auto font = getFont();
        g.setFont (font);
        g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));

        const auto area = getTextArea();
        const auto lineHeight = font.getHeight();
        const auto horizontal = getJustificationType().getOnlyHorizontalFlags();
        // Each line gets the full width between the borders, not the widest line's, so the
        // justification places it; only the top comes from the text area.
        auto lineArea = area.withWidth (floatLocalBounds.getWidth() - (float)getBorderSize().getLeftAndRight())
                            .withX (floatLocalBounds.getX() + (float)getBorderSize().getLeft())
                            .withHeight (lineHeight);
        for (const auto& line : getLines())
        {
            // The false turns the ellipsis off.
            g.drawText (
                line, lineArea, juce::Justification (horizontal | juce::Justification::verticallyCentred), false);
            lineArea.translate (0.0f, lineHeight);
        }
    }
} // namespace hv
