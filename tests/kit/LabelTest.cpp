// Labels: names, justification and centred placement.
#include "kit/MonoturnLabel.h"
#include "kit/NimbraCentredLabel.h"

#include <gtest/gtest.h>

using namespace hv;

// Given only a text, a label derives its name by lower-casing it and appending "_label". Spaces
// stay, and an empty text still gets the suffix. The shown text keeps its capitals.
TEST (NimbraLabel, NamedAfterItsTextInLowerCase)
{
    const struct
    {
        const char* text;
        const char* name;
    } cases[] = { { "My Label", "my label_label" }, { "", "_label" }, { "IN", "in_label" } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (NimbraLabel (c.text, juce::Justification::right).getName(), c.name);
        EXPECT_EQ (NimbraCentredLabel (c.text).getName(), c.name);
        EXPECT_EQ (NimbraCentredLabel (c.text).getText(), c.text);
    }
}

TEST (NimbraLabel, KeepsTheJustificationItWasGiven)
{
    // A name passed explicitly is used as it is, with neither lower-casing nor suffix.
    MonoturnLabel in ("Input Gain", "IN", juce::Justification::right);
    EXPECT_EQ (in.getName(), "Input Gain");
    EXPECT_EQ (in.getText(), "IN");
    EXPECT_EQ (in.getJustificationType(), juce::Justification::right);

    EXPECT_EQ (NimbraLabel ("n", "t", juce::Justification::bottomRight).getJustificationType(),
               juce::Justification::bottomRight);
    EXPECT_EQ (NimbraCentredLabel ("title", "Title").getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (NimbraCentredLabel ("Title").getJustificationType(), juce::Justification::centred);
}

TEST (NimbraLabel, PlaceCentredSizesTheLabelAndItsFontTogether)
{
    NimbraLabel label ("caption", juce::Justification::centred);
    // The point is the centre: x = 100 - 80 / 2 = 60 and y = 50 - 20 / 2 = 40. The label's height
    // replaces the font's own 14.
    label.placeCentred (juce::Font (14.0f), 100.0f, 50.0f, 80.0f, 20.0f);

    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (60, 40, 80, 20));
    EXPECT_EQ (label.floatBounds, juce::Rectangle<float> (0.0f, 0.0f, 80.0f, 20.0f));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 20.0f);

    // The corner falls at (7.5, 6.25) and the opposite one at (12.5, 13.75), so the pixels span
    // 7..13 and 6..14, giving 6 × 8. The font follows the exact height of 7.5, not the rounded 8.
    label.placeCentred (juce::Font (14.0f), 10.0f, 10.0f, 5.0f, 7.5f);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (7, 6, 6, 8));
    EXPECT_EQ (label.floatBounds, juce::Rectangle<float> (0.5f, 0.25f, 5.0f, 7.5f));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 7.5f);
}
