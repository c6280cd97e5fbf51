// The SVG toggle button's pictures by state, and the menu button's press rule and notification dot.
#include "kit/MenuButton.h"
#include "kit/SVGToggleButton.h"
#include "kit/TonedialAssets.h"
#include "theme/TonedialColors.h"

#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace hv;

namespace
{
    // A fractional placement, so a drawing that ignores the sub-pixel offset shows.
    const juce::Rectangle<float> placement { 3.4f, 2.6f, 38.0f, 40.0f };

    // The image starts fully transparent, so pixels that draw leaves alone stay clear and count as
    // differences when the other picture has something there. Just the width and height of size
    // are used.
    juce::Image drawn (const juce::Rectangle<int>& size, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    /** The resource drawn as the buttons draw theirs; blank for a name that is not embedded. */
    juce::Image expectedDrawing (const juce::Button& button, const juce::String& resource)
    {
        // The cast to a reference throws std::bad_cast for a button without that base. floatBounds
        // serves as an area inside the button's own image, so its fractional part shifts the
        // expected drawing as it shifts the button's.
        const auto area = dynamic_cast<const FloatPrecisionPositioner&> (button).floatBounds;
        return drawn (button.getLocalBounds(),
                      [&] (juce::Graphics& g)
                      {
                          // A name that cannot be loaded leaves the image clear. The rows with a
                          // missing hover drawing rely on this: their expected picture is an empty
                          // one.
                          if (auto d = loadEmbeddedDrawable (resource))
                              d->drawWithin (g, area, juce::RectanglePlacement::stretchToFit, 1.0f);
                      });
    }

    // Calls paintButton directly with the two flags, so no mouse event is needed to get a hovered
    // or pressed look. The toggle state is not a parameter; it has to be set on the button
    // beforehand.
    juce::Image painted (juce::Button& button, bool highlighted, bool down)
    {
        return drawn (button.getLocalBounds(),
                      [&] (juce::Graphics& g)
                      { dynamic_cast<SVGToggleButton&> (button).paintButton (g, highlighted, down); });
    }

    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys ctrl { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
    // The chord holds just the keys, so the left button flag is added to make it a press.
    const juce::ModifierKeys filterChord =
        testing_support::mouseFilterChord.withFlags (juce::ModifierKeys::leftButtonModifier);
} // namespace

TEST (SVGToggleButton, PictureFollowsHoverAndPressNotTheToggleState)
{
    constexpr auto normal = "SettingsOff_svg", hover = "SettingsHover_svg", missing = "NoSuchDrawing_svg";

    // highlighted and down are handed to paintButton, while toggledOn is set on the button itself.
    struct Case
    {
        const char* name;
        const char* hoverResource;
        bool highlighted, down, toggledOn;
        const char* expected; // the resource whose drawing shows; a missing one shows nothing
    };
    // The last two rows fix that there is no fallback: hovered or pressed without a hover drawing
    // shows nothing, not the normal picture.
    const Case cases[] = {
        { "at rest", hover, false, false, false, normal },
        { "hovered", hover, true, false, false, hover },
        { "pressed, pointer gone", hover, false, true, false, hover },
        { "hovered and pressed", hover, true, true, false, hover },
        { "toggled on at rest", hover, false, false, true, normal },
        { "toggled on and hovered", hover, true, false, true, hover },
        { "no hover drawing, at rest", missing, false, false, false, normal },
        { "no hover drawing, hovered", missing, true, false, false, missing },
        { "no hover drawing, pressed", missing, false, true, false, missing },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new button for each row keeps state from one row out of the next.
        SVGToggleButton button ("Record", normal, c.hoverResource);
        button.setFloatBounds (placement);
        button.setToggleState (c.toggledOn, juce::dontSendNotification);

        // If the two names gave the same picture, or both failed to load and came out blank, the
        // comparison below could not tell hover from normal. ASSERT ends the test there.
        ASSERT_GT (testing_support::pixelMismatches (expectedDrawing (button, normal), expectedDrawing (button, hover)),
                   0)
            << "the two drawings must differ for this test to mean anything";
        EXPECT_EQ (testing_support::pixelMismatches (painted (button, c.highlighted, c.down),
                                                     expectedDrawing (button, c.expected)),
                   0);
    }
}

TEST (SVGToggleButton, ClicksEvenWithoutItsDrawings)
{
    SVGToggleButton button ("Record", "NoSuchDrawing_svg", "NoSuchDrawing_svg");
    button.setFloatBounds (placement);
    button.setVisible (true);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    // A juce::Button clicks on release by default, so both events are needed, at one point inside
    // the button.
    button.mouseDown (testing_support::mouseEvent (button, { 10.0f, 10.0f }, left, { 10.0f, 10.0f }));
    button.mouseUp (testing_support::mouseEvent (button, { 10.0f, 10.0f }, {}, { 10.0f, 10.0f }));
    EXPECT_EQ (clicks, 1);
    // A new button starts switched off, so being on after one click shows that the click also
    // toggled it.
    EXPECT_TRUE (button.getToggleState());
}

TEST (MenuButton, FilterChordPressRunsOnlyTheMouseDownHook)
{
    // clicks is the expectation for three checks: the button goes down, onClick runs once and the
    // toggle state changes.
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        bool clicks;
    };
    // Ctrl alone is an ordinary click here; the kit's filter chord (Ctrl+Alt) stops the press.
    const Case cases[] = { { "plain", left, true }, { "Ctrl", ctrl, true }, { "Ctrl+Alt", filterChord, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MenuButton<TonedialColors> button;
        button.setFloatBounds (placement);
        button.setVisible (true);
        int hooks = 0, clicks = 0;
        button.onMouseDown = [&] { ++hooks; };
        button.onClick = [&] { ++clicks; };

        const juce::Point<float> at { 10.0f, 10.0f };
        button.mouseDown (testing_support::mouseEvent (button, at, c.mods, at));
        // The hook has to run in every row, the stopped Ctrl+Alt press included.
        EXPECT_EQ (hooks, 1);
        // This must be read between press and release, as a release would clear the down state in
        // any case.
        EXPECT_EQ (button.isDown(), c.clicks);
        // The keys stay held while the mouse button goes up, so the release carries Ctrl or
        // Ctrl+Alt but no button flag.
        button.mouseUp (testing_support::mouseEvent (button, at, c.mods.withoutMouseButtons(), at));
        EXPECT_EQ (clicks, c.clicks ? 1 : 0);
        EXPECT_EQ (button.getToggleState(), c.clicks);
    }
}

TEST (MenuButton, NotificationDotSitsInTheUpperLeftCorner)
{
    MenuButton<TonedialColors> button;
    button.setFloatBounds (placement); // 40 high
    const auto origin = button.floatBounds.getPosition();

    // d = 0.18 × 40 = 7.2, set in by 0.7 × d = 5.04 from the drawn area's corner.
    const auto dot = button.notificationDotArea();
    // The size comes from the height: the width of 38 would give 0.18 × 38 = 6.84 and fail here.
    EXPECT_NEAR (dot.getWidth(), 7.2f, 1.0e-4f);
    EXPECT_NEAR (dot.getHeight(), 7.2f, 1.0e-4f);
    EXPECT_NEAR (dot.getX() - origin.x, 5.04f, 1.0e-4f);
    EXPECT_NEAR (dot.getY() - origin.y, 5.04f, 1.0e-4f);

    // With the flag untouched the picture has to equal the bare drawing, which also fixes the
    // resource the menu button shows at rest.
    EXPECT_EQ (
        testing_support::pixelMismatches (painted (button, false, false), expectedDrawing (button, "SettingsOff_svg")),
        0)
        << "no dot until the owner asks for one";

    button.showNotificationDot = true;
    const auto withDot = drawn (button.getLocalBounds(),
                                [&] (juce::Graphics& g)
                                {
                                    // The drawing goes in at 0, 0 because expectedDrawing has
                                    // already placed it with the sub-pixel offset. It must come
                                    // before the ellipse, which lies on top.
                                    g.drawImageAt (expectedDrawing (button, "SettingsOff_svg"), 0, 0);
                                    g.setColour (juce::Colour (0xFFF80D1B));
                                    // The numbers are written out instead of taken from dot, so
                                    // the painting is checked apart from notificationDotArea.
                                    g.fillEllipse (origin.x + 5.04f, origin.y + 5.04f, 7.2f, 7.2f);
                                });
    EXPECT_EQ (testing_support::pixelMismatches (painted (button, false, false), withDot), 0);
}
