// The wrapping label of message boxes: text that must be read whole wraps at spaces, breaks long
// paths after their separators, and takes the largest font that shows every line.
#include "kit/MessageLabel.h"
#include "support/TestHelpers.h"
#include "theme/Fonts.h"

#include <gtest/gtest.h>

namespace
{
    juce::String letters (const juce::String& text)
    {
        return text.removeCharacters (" \n\r\t");
    }
} // namespace

TEST (MessageLabel, WrapsAtSpacesAndBreaksLongWordsAfterTheirSeparators)
{
    const auto font = hv::Fonts::getInstance()->medium.withHeight (20.0f);
    struct Case
    {
        juce::String text;
        float width;
        const char* breaksAfter; // the last character of every line but a paragraph's last; any when empty
    };
    const Case cases[] = {
        { "The recordings folder could not be opened:\n/home/someone/Documents/Halvane Digital/_Riff ideas",
          150.0f,
          "" },
        { "/a/very/long/path/without/any/space/at/all/in/it/anywhere.wav", 150.0f, "/" },
        { "a-name_without.slashes-that-is-far-too-long-for-one-line", 120.0f, "-_." },
        { "Supercalifragilisticexpialidocious", 40.0f, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto lines = hv::MessageLabel::wrap (c.text, font, c.width);
        EXPECT_GT (lines.size(), juce::StringArray::fromLines (c.text).size());
        EXPECT_EQ (letters (lines.joinIntoString ("")), letters (c.text));
        for (int i = 0; i < lines.size(); ++i)
        {
            EXPECT_LE (font.getStringWidthFloat (lines[i]), c.width) << lines[i];
            if (i + 1 < lines.size() && juce::String (c.breaksAfter).isNotEmpty())
                EXPECT_TRUE (juce::String (c.breaksAfter).containsChar (lines[i].getLastCharacter())) << lines[i];
        }
    }
    // A text that fits stays one line.
    EXPECT_EQ (hv::MessageLabel::wrap ("File is silent", font, 1000.0f), juce::StringArray ("File is silent"));
}

TEST (MessageLabel, FitIntoTakesTheLargestFontThatShowsEveryLineAndSaysWhatIsMissing)
{
    const auto font = hv::Fonts::getInstance()->medium;
    hv::MessageLabel label ("", juce::Justification::centred);
    label.setText ("Recording could not start: the file /home/someone/.config/Halvane Digital/Tonedial - Vesper "
                   "Vovi/TmpRec.wav cannot be written.",
                   juce::dontSendNotification);

    struct Case
    {
        juce::Rectangle<float> area;
        float preferred, minimum;
        bool fits;
    };
    const Case cases[] = {
        { { 0.0f, 0.0f, 2000.0f, 100.0f }, 30.0f, 9.0f, true }, // one line at the preferred height
        { { 0.0f, 0.0f, 300.0f, 120.0f }, 30.0f, 9.0f, true },  // wrapped and smaller
        { { 0.0f, 0.0f, 200.0f, 20.0f }, 30.0f, 9.0f, false },  // not even at the least height
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString());
        const auto needed = label.fitInto (c.area, font, c.preferred, c.minimum);
        const auto lines = label.getLines();
        const auto height = label.getFont().getHeight();
        EXPECT_NEAR (needed, height * (float)lines.size(), 1.0e-3f);
        EXPECT_EQ (needed <= c.area.getHeight(), c.fits);
        EXPECT_GE (height, c.minimum);
        EXPECT_LE (height, c.preferred);
        if (c.fits && height < c.preferred)
        {
            // A font a little larger would not fit.
            const auto larger =
                hv::MessageLabel::wrap (label.getText(),
                                        font.withHeight (height / 0.96f),
                                        c.area.getWidth() - (float)label.getBorderSize().getLeftAndRight());
            EXPECT_GT (height / 0.96f * (float)larger.size(), c.area.getHeight());
        }
        if (c.fits)
            EXPECT_TRUE (label.getLocalBounds().toFloat().contains (label.getTextArea()));
    }
}
