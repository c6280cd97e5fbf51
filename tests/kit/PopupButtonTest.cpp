// The buttons of popup windows: the dialog button's styles and states, and the two close buttons.
#include "kit/HVPopupButton.h"
#include "kit/PopupQuitButton.h"
#include "kit/QuitButton.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    /** Paints a button as the framework would in the given state, into a fresh transparent image. */
    template <typename Button>
    struct Painted : public Button
    {
        using Button::Button;

        // The state is passed straight to the paint method, with no mouse involved. The image
        // takes the button's current size, so the bounds must be set before this is called.
        juce::Image paintIn (bool highlighted, bool down)
        {
            // The last argument clears the image, which lets the tests read alpha 0 as "nothing
            // was painted here".
            juce::Image painted (juce::Image::ARGB, this->getWidth(), this->getHeight(), true);
            juce::Graphics g (painted);
            this->paintButton (g, highlighted, down);
            return painted;
        }
    };

    // The largest difference in any one channel, alpha included. For 0xFF595959 and 0xFFE6E6E6 it
    // is 230 − 89 = 141.
    int channelDistance (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs (a.getRed() - b.getRed()),
                           std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()),
                           std::abs (a.getAlpha() - b.getAlpha()));
    }

    /** Inside the face, the pixel that differs most from the face colour: a fully covered pixel of
        the text's strokes, which carries the text colour. */
    juce::Colour textColourIn (const juce::Image& image, juce::Rectangle<int> face, juce::Colour faceColour)
    {
        // The search starts at distance 0 and moves only to a strictly greater one. With no text
        // drawn it returns the face colour itself, which is far from any expected text colour, so
        // the caller's check fails.
        juce::Colour furthest = faceColour;
        for (int y = face.getY(); y < face.getBottom(); ++y)
            for (int x = face.getX(); x < face.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y);
                    channelDistance (c, faceColour) > channelDistance (furthest, faceColour))
                    furthest = c;
        return furthest;
    }

    constexpr int width = 200, height = 40; // g3 = 1.2 px, the strip 4.8 px
} // namespace

TEST (HVPopupButton, StyleSelectsItsFiveColours)
{
    struct Case
    {
        int style;
        juce::uint32 faceHighlight, face, faceDisabled, text, textDisabled;
    };
    // Styles 0 to 2 are the known ones. A number on either side of that range leaves all five
    // colours at zero, which is fully transparent, instead of falling back to a known style.
    const Case cases[] = {
        { 0, 0xFF505050, 0xFF595959, 0xFF2D2D2D, 0xFFE6E6E6, 0xFF9A9A9A },
        { 1, 0xFFEAEAEA, 0xFFD9D9D9, 0xFF9A9A9A, 0xFF565656, 0xFF282828 },
        { 2, 0xFF871D1D, 0xFFB01D1E, 0xFF461414, 0xFFE6E6E6, 0xFF9A9A9A },
        { 3, 0, 0, 0, 0, 0 },
        { -1, 0, 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("style " + std::to_string (c.style));
        const HVPopupButton button ("CANCEL", c.style);
        EXPECT_EQ (button.faceHighlightColour.getARGB(), c.faceHighlight);
        EXPECT_EQ (button.faceColour.getARGB(), c.face);
        EXPECT_EQ (button.faceDisabledColour.getARGB(), c.faceDisabled);
        EXPECT_EQ (button.textColour.getARGB(), c.text);
        EXPECT_EQ (button.textDisabledColour.getARGB(), c.textDisabled);
        EXPECT_EQ (button.getName(), "CANCEL");
        EXPECT_EQ (button.labelText, "CANCEL");
        EXPECT_EQ (button.getButtonText(), "") << "the framework's own text stays empty";
    }
}

// Hovering and pressing share the highlight face colour. Disabled overrides both for the colours
// but not for the movement: the disabled row that is down still expects its face shifted.
TEST (HVPopupButton, FaceAndTextColoursFollowTheStateAndDisabledWins)
{
    struct Case
    {
        const char* name;
        int style;
        bool enabled, highlighted, down;
        juce::uint32 face, text;
    };
    const Case cases[] = {
        { "dark, normal", 0, true, false, false, 0xFF595959, 0xFFE6E6E6 },
        { "dark, over", 0, true, true, false, 0xFF505050, 0xFFE6E6E6 },
        { "light, down", 1, true, false, true, 0xFFEAEAEA, 0xFF565656 },
        { "red, normal", 2, true, false, false, 0xFFB01D1E, 0xFFE6E6E6 },
        { "dark, disabled", 0, false, false, false, 0xFF2D2D2D, 0xFF9A9A9A },
        { "light, disabled while over", 1, false, true, false, 0xFF9A9A9A, 0xFF282828 },
        { "red, disabled while down", 2, false, true, true, 0xFF461414, 0xFF9A9A9A },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The text is all straight strokes, which gives textColourIn fully covered pixels to find.
        Painted<HVPopupButton> button ("HHH", c.style);
        button.setFloatBounds ({ 0.0f, 0.0f, (float)width, (float)height });
        button.setEnabled (c.enabled);
        const auto image = button.paintIn (c.highlighted, c.down);

        // Pressed, the face moves down by g3 and covers the strip; unpressed, the strip's lowest g3
        // shows below the face.
        EXPECT_FLOAT_EQ (button.faceBounds.getY(), c.down ? 1.2f : 0.0f);
        // The face is 40 − 1.2 = 38.8 high in both states; pressing moves it without resizing it.
        EXPECT_FLOAT_EQ (button.faceBounds.getHeight(), 38.8f);
        EXPECT_FLOAT_EQ (button.faceBounds.getWidth(), 200.0f);
        // This point lies left of the area searched for text below, so it shows the bare face.
        EXPECT_EQ (image.getPixelAt (20, 20).getARGB(), c.face);
        // Unpressed, the face ends at 38.8, so row 39 is all strip. Pressed, it reaches from 1.2
        // to 40 and covers that row.
        EXPECT_EQ (image.getPixelAt (100, 39), c.down ? juce::Colour (c.face) : juce::Colours::black);
        // A pressed face starts at 1.2, so the top row is left unpainted.
        EXPECT_EQ (image.getPixelAt (100, 0).getAlpha(), c.down ? 0 : 255);
        // The searched rows 2 to 37 lie inside the face whether it is pressed or not. A taller
        // area would take in strip or unpainted pixels, which could differ from the face more than
        // the text does. The tolerance of 2 allows for rounding in blending.
        EXPECT_LE (
            channelDistance (textColourIn (image, { 60, 2, 80, 36 }, juce::Colour (c.face)), juce::Colour (c.text)), 2);
    }
}

// An unknown style has transparent face and text colours, so those two leave no trace and only the
// strip, whose black does not come from the style, remains.
TEST (HVPopupButton, UnknownStylePaintsOnlyTheBlackStrip)
{
    Painted<HVPopupButton> button ("DELETE", 3);
    button.setFloatBounds ({ 0.0f, 0.0f, (float)width, (float)height });
    const auto image = button.paintIn (true, false);

    int stripPixels = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() == 0)
                continue;
            EXPECT_EQ (c.getRed() + c.getGreen() + c.getBlue(), 0) << "at " << x << ", " << y;
            // The strip starts at 40 − 4.8 = 35.2, so row 35 is partly covered and may hold faint
            // pixels.
            EXPECT_GE (y, 35) << "only the strip, 4.8 px high at the bottom";
            ++stripPixels;
        }
    // Rows 36 to 39 are fully covered, 800 pixels in all. Asking for more than 720 proves the
    // strip spans the width while leaving some slack.
    EXPECT_GT (stripPixels, 4 * width * 9 / 10);
}

//==============================================================================
TEST (PopupQuitButton, RedDiscByStateWithAWhiteCross)
{
    struct Case
    {
        bool highlighted, down;
        juce::uint32 disc;
    };
    // The last row is both highlighted and down, and expects the pressed colour to win.
    const Case cases[] = {
        { false, false, 0xFFE53935 },
        { true, false, 0xFFF44336 },
        { true, true, 0xFFEF5350 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int)c.disc).toStdString());
        Painted<PopupQuitButton> button;
        button.setFloatBounds ({ 0.0f, 0.0f, 40.0f, 40.0f });
        const auto image = button.paintIn (c.highlighted, c.down);
        // Close to the top edge the point is inside the disc but clear of the cross.
        EXPECT_EQ (image.getPixelAt (20, 6).getARGB(), c.disc);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "a disc, not a square";
        EXPECT_GT (image.getPixelAt (20, 20).getRed(), 240);
        // Green is what tells the cross from the disc: the disc colours reach at most 0x53 = 83 in
        // green, while their red goes up to 244 and would pass the check above by itself.
        EXPECT_GT (image.getPixelAt (20, 20).getGreen(), 200) << "the cross crosses in the middle";
    }
}

TEST (QuitButton, SameBitmapInEveryStateInsideATenthMargin)
{
    Painted<QuitButton> button;
    button.setFloatBounds ({ 0.0f, 0.0f, 60.0f, 60.0f });
    // The image in the normal state is checked on its own first and then serves as the reference
    // for the other states.
    const auto normal = button.paintIn (false, false);

    int drawn = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
        {
            // A tenth of 60 is 6, so the bitmap may use columns and rows 6 to 53, an area of 48 ×
            // 48.
            const auto inMargin = x < 6 || y < 6 || x >= 54 || y >= 54;
            if (inMargin)
                EXPECT_EQ (normal.getPixelAt (x, y).getAlpha(), 0) << "at " << x << ", " << y;
            else if (normal.getPixelAt (x, y).getAlpha() > 0)
                ++drawn;
        }
    // Half of the inner area, 1152 pixels, is enough to rule out an empty image without tying the
    // test to the bitmap's exact shape.
    EXPECT_GT (drawn, 48 * 48 / 2) << "the bitmap was decoded and drawn";

    for (const auto& [highlighted, down] : { std::pair { true, false }, std::pair { true, true } })
    {
        const auto other = button.paintIn (highlighted, down);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ (other.getPixelAt (x, y), normal.getPixelAt (x, y));
    }
}
