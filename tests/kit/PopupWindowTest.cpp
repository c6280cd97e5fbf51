// The popup windows: the panel base's geometry, logo and close button, the wrapper, the message box
// and the veil.
#include "kit/HVPopupWindow.h"
#include "kit/MonoturnInfoPopupWindow.h"
#include "kit/NimbraBackgroundVeil.h"
#include "kit/PopupQuitButton.h"
#include "kit/PopupWrapper.h"
#include "kit/QuitButton.h"
#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    constexpr float tolerance = 1.0e-3f;

    /** Opens the window's protected layout to the test. */
    struct ProbeWindow : public HVPopupWindow
    {
        using HVPopupWindow::buttonHeight;
        using HVPopupWindow::buttonWidth;
        using HVPopupWindow::contentVeil;
        using HVPopupWindow::drawShadow;
        using HVPopupWindow::logoImage;
        using HVPopupWindow::panelCornerSize;
        using HVPopupWindow::panelInset;
        using HVPopupWindow::quitButton;
        using HVPopupWindow::useSmallLogo;

        // Records the button height at the moment the base calls this hook, so a test can tell
        // whether the base had worked it out by then.
        void resizeContent() override { buttonHeightSeenByContent = buttonHeight; }

        float buttonHeightSeenByContent = 0.0f;
    };

    struct ProbeWrapper : public PopupWrapper
    {
        using PopupWrapper::content;
        using PopupWrapper::PopupWrapper;
        using PopupWrapper::quitButton;
    };

    /** A child's exact rectangle in its parent's coordinates. */
    juce::Rectangle<float> exactBoundsInParent (const FloatPrecisionPositioner& child)
    {
        // floatBounds is relative to the owner's whole-pixel position, so adding that position
        // gives back the rectangle before rounding. It reads no parent, hence it also works for a
        // component that has not been added anywhere.
        return child.floatBounds.translated ((float)child.owner->getX(), (float)child.owner->getY());
    }

    /** The close buttons among the window's children. */
    std::vector<juce::Component*> closeButtonsOf (juce::Component& window)
    {
        std::vector<juce::Component*> found;
        for (auto* child : window.getChildren())
            if (dynamic_cast<FloatPrecisionTextButton*> (child) != nullptr && child->getName() == "Close")
                found.push_back (child);
        return found;
    }

    /** A window on the desktop whose peer takes synthetic presses, so that a press reaches whatever
        component lies under it, as a real one would. */
    class DesktopHost
    {
    public:
        // Makes `root` a real desktop window, because only then does getPeer() return something
        // that can take mouse events. The test's window is added as its child, and points are
        // given in root's coordinates.
        explicit DesktopHost (juce::Rectangle<int> screenArea)
        {
            testing_support::ignoreXErrors();
            root.setBounds (screenArea);
            root.addToDesktop (0);
            root.setVisible (true);
        }

        ~DesktopHost()
        {
            // JUCE's mouse source is shared and outlives this host, so the pointer is first moved
            // off the window while the peer still exists; otherwise the next test would begin with
            // it at the last click.
            move ({ -10.0f, -10.0f });
            root.removeFromDesktop();
        }

        // Move, press and release at one point: the move lets JUCE find the component under the
        // pointer before the press, and the release, sent without modifiers, completes a button's
        // click. The events are handled before click() returns, so a test can check the result at
        // once.
        void click (juce::Point<float> p)
        {
            move (p);
            send (p, juce::ModifierKeys::leftButtonModifier);
            send (p, {});
        }

        juce::Component root;

    private:
        void move (juce::Point<float> p) { send (p, {}); }

        void send (juce::Point<float> p, juce::ModifierKeys mods)
        {
            if (auto* peer = root.getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        p,
                                        mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
        }
    };

    /** How much of the row (or column) through `through` is covered by white over the panel colour,
        in pixels: partly covered edge pixels count by their share. The window is painted without its
        shadow, so only the panel is opaque. */
    float whiteExtent (const juce::Image& image, int through, bool alongRow, juce::Colour panel)
    {
        const auto length = alongRow ? image.getWidth() : image.getHeight();
        float sum = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            const auto c = alongRow ? image.getPixelAt (i, through) : image.getPixelAt (through, i);
            // Red alone is enough, as it rises from the panel's value to 255 with the share of
            // white. With a panel red of 55, a pixel of 155 adds 100 / 200 = 0.5; bare panel adds
            // 0 and pure white 1. The panel's red must be below 255, or the divisor is 0.
            if (c.isOpaque()) // the margin outside the panel is left out
                sum += (float)(c.getRed() - panel.getRed()) / (float)(255 - panel.getRed());
        }
        return sum;
    }
} // namespace

TEST (HVPopupWindow, LayoutFollowsTheWindowAndTheParentHeight)
{
    juce::Component parent;
    parent.setSize (900, 700);
    ProbeWindow window;
    // The parent comes first: the button and close button sizes are taken from its height when the
    // bounds are set.
    parent.addAndMakeVisible (window);
    window.setFloatBounds ({ 100.0f, 100.0f, 600.0f, 500.0f });

    // The inset works out as 1 % of the window's 500 px height, the corner as 1.5 % of the 490 px
    // left between the insets. The button height is 5.2 % of the parent's 700 px, and the width
    // five times that.
    EXPECT_NEAR (window.panelInset, 5.0f, tolerance);
    EXPECT_NEAR (window.panelCornerSize, 7.35f, tolerance);
    EXPECT_NEAR (window.buttonHeight, 36.4f, tolerance);
    EXPECT_NEAR (window.buttonWidth, 182.0f, tolerance);
    EXPECT_NEAR (window.buttonHeightSeenByContent, 36.4f, tolerance) << "button size is known before the content";

    // The content veil lies over the panel with the panel's corner.
    EXPECT_NEAR (window.contentVeil.cornerSize, 7.35f, tolerance);
    EXPECT_EQ (exactBoundsInParent (window.contentVeil), juce::Rectangle<float> (5.0f, 5.0f, 590.0f, 490.0f));
    EXPECT_EQ (window.contentVeil.getParentComponent(), nullptr) << "subclasses add the veil themselves";

    // The close button: side 2.3 % of the parent's height, three quarters of its side in from the top
    // and the right edge.
    ASSERT_NE (window.quitButton, nullptr);
    const auto close = exactBoundsInParent (*window.quitButton);
    // 0.023 * 700 = 16.1 and 0.75 * 16.1 = 12.075; the right-hand gap is measured from the
    // window's own edge, not the panel's.
    EXPECT_NEAR (close.getWidth(), 16.1f, tolerance);
    EXPECT_NEAR (close.getHeight(), 16.1f, tolerance);
    EXPECT_NEAR (close.getY(), 12.075f, tolerance);
    EXPECT_NEAR (600.0f - close.getRight(), 12.075f, tolerance);
}

TEST (HVPopupWindow, WithoutParentTheCloseButtonFollowsTheWindowHeight)
{
    ProbeWindow window;
    window.setFloatBounds ({ 0.0f, 0.0f, 400.0f, 300.0f });
    // With no parent height to go by, the side is taken from the window's own height at a larger
    // share: 0.06 * 300 = 18, and three quarters of that is 13.5.
    const auto close = exactBoundsInParent (*window.quitButton);
    EXPECT_NEAR (close.getWidth(), 18.0f, tolerance); // 6 % of 300
    EXPECT_NEAR (close.getY(), 13.5f, tolerance);
    EXPECT_NEAR (400.0f - close.getRight(), 13.5f, tolerance);
}

TEST (HVPopupWindow, LogoFillsTheTopLeftCornerOfThePanelAtItsSize)
{
    // A plain white logo stands in for the picture, so its drawn extent can be measured over the panel.
    struct Case
    {
        bool small;
        float width, height;
    };
    // The small logo is about 0.89 of the full one in both directions, and both keep nearly the
    // 368 : 400 proportion of the source image.
    const Case cases[] = { { false, 183.5f, 199.7f }, { true, 163.3f, 177.7f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.small ? "small logo" : "full logo");
        juce::Component parent;
        parent.setSize (900, 700);
        ProbeWindow window;
        parent.addAndMakeVisible (window);
        // Checked before the picture is swapped for the white one, which would hide a logo that
        // failed to load.
        ASSERT_TRUE (window.logoImage.isValid()) << "the maker's logo loads";

        juce::Image white (juce::Image::ARGB, 368, 400, false); // the real logo's size
        white.clear (white.getBounds(), juce::Colours::white);
        window.logoImage = white;
        window.drawShadow = false;
        window.useSmallLogo = c.small;
        window.setFloatBounds ({ 100.0f, 100.0f, 600.0f, 500.0f });

        const auto image = window.createComponentSnapshot (window.getLocalBounds());
        const auto panel = PopupColors::getInstance()->popupBackground;
        // The panel starts at 5, and a corner of 7.35 px radius would leave pixel (6, 6) bare;
        // white there means the logo is not cut by the rounding.
        EXPECT_EQ (image.getPixelAt (6, 6), juce::Colours::white) << "starts at the panel's corner";
        EXPECT_EQ (image.getPixelAt (4, 100), juce::Colours::transparentBlack) << "nothing left of the panel";
        // Row 60 passes below the close button, which ends near y = 28, so the button adds nothing
        // to the sum; half a pixel is allowed for smoothed edges.
        EXPECT_NEAR (whiteExtent (image, 60, true, panel), c.width, 0.5f);
        EXPECT_NEAR (whiteExtent (image, 60, false, panel), c.height, 0.5f);
    }
}

TEST (HVPopupWindow, NewCloseButtonReplacesAndDestroysTheOldOne)
{
    ProbeWindow window;
    // A SafePointer turns null when its component is deleted, which is how the test sees that the
    // old button is destroyed and not merely removed.
    juce::Component::SafePointer<juce::Component> first (window.quitButton.get());
    ASSERT_NE (dynamic_cast<PopupQuitButton*> (first.getComponent()), nullptr) << "the default close button";

    auto* second = new QuitButton();
    // The window takes ownership of the raw pointer, so the test must not delete it.
    window.setQuitButton (second);
    EXPECT_EQ (first.getComponent(), nullptr);

    juce::Component::SafePointer<juce::Component> secondWatch (second);
    auto* third = new PopupQuitButton();
    window.setQuitButton (third);
    EXPECT_EQ (secondWatch.getComponent(), nullptr);

    const auto buttons = closeButtonsOf (window);
    ASSERT_EQ (buttons.size(), 1u);
    EXPECT_EQ (buttons.front(), third);
    EXPECT_TRUE (third->isVisible());
    EXPECT_EQ (third->getDescription(), "Close Window");
    EXPECT_EQ (third->getHelpText(), "Press to close the current window.");

    // Its click hides the window, then tells the owner.
    int closes = 0;
    window.setVisible (true);
    window.onWindowClose = [&]
    {
        EXPECT_FALSE (window.isVisible()) << "hidden before the owner hears of it";
        ++closes;
    };
    // Calls the handler that setQuitButton installed, directly, so neither a peer nor a mouse
    // event is needed.
    third->onClick();
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (closes, 1);
}

//==============================================================================
TEST (PopupWrapper, BitmapCloseButtonRightOfTheWrapperAndContentAlongTheBottom)
{
    juce::Component parent;
    parent.setSize (900, 700);
    auto content = std::make_unique<juce::Component>();
    // Kept for the checks below, because the unique_ptr is emptied when ownership moves into the
    // wrapper.
    auto* contentPtr = content.get();
    ProbeWrapper wrapper (std::move (content));
    parent.addAndMakeVisible (wrapper);
    wrapper.setFloatBounds ({ 50.0f, 40.0f, 400.0f, 300.0f });

    EXPECT_EQ (contentPtr->getParentComponent(), &wrapper);
    EXPECT_EQ (contentPtr->getBounds(), juce::Rectangle<int> (0, 260, 400, 40)) << "a tenth of the width high";

    const auto buttons = closeButtonsOf (wrapper);
    ASSERT_EQ (buttons.size(), 1u) << "the default close button is gone";
    EXPECT_NE (dynamic_cast<QuitButton*> (buttons.front()), nullptr);

    // Side 6 % of the width; half a side right of the right edge, 0.18 of a side below the top.
    const auto close = exactBoundsInParent (*wrapper.quitButton);
    EXPECT_NEAR (close.getWidth(), 24.0f, tolerance);
    EXPECT_NEAR (close.getX(), 400.0f + 12.0f, tolerance);
    EXPECT_NEAR (close.getY(), 0.18f * 24.0f, tolerance);
    // The button runs from x = 412 to 436, wholly outside the 400 px wide wrapper, and normal
    // clipping would cut it away.
    EXPECT_TRUE (wrapper.isPaintingUnclipped()) << "so the overhanging button is drawn whole";
}

TEST (PopupWrapper, OnlyAPressOnItsOwnAreaOrTheCloseButtonClosesIt)
{
    DesktopHost host ({ 3000, 1600, 600, 400 });
    auto content = std::make_unique<juce::Component>();
    ProbeWrapper wrapper (std::move (content));
    // The close button inside the wrapper this time, so that a press can reach it.
    wrapper.quitButtonOffsetX = -1.5f;
    // Offsets count in button sides from the right and top edges. With a side of 24, -1.5 puts the
    // left edge at 400 - 36 = 364, and 0.5 puts the top at 12. They are set before the bounds,
    // which lay the button out.
    wrapper.quitButtonOffsetY = 0.5f;
    host.root.addAndMakeVisible (wrapper);
    wrapper.setFloatBounds ({ 100.0f, 50.0f, 400.0f, 300.0f });

    int closes = 0;
    wrapper.onWindowClose = [&] { ++closes; };

    struct Case
    {
        const char* where;
        juce::Point<float> pointInWrapper;
        bool contentTakesClicks;
        bool closes;
    };
    const auto closeCentre = exactBoundsInParent (*wrapper.quitButton).getCentre();
    // The content strip covers y 260 to 300, so 280 falls within it and 40 above it. In the second
    // case the press passes through the content to the wrapper itself, which must still not close:
    // the wrapper cannot rely on the content to swallow clicks.
    const Case cases[] = {
        { "content", { 200.0f, 280.0f }, true, false },
        { "content that lets clicks through", { 200.0f, 280.0f }, false, false },
        { "own area", { 40.0f, 40.0f }, true, true },
        { "close button", closeCentre, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        wrapper.content->setInterceptsMouseClicks (c.contentTakesClicks, false);
        // A case that closes leaves the wrapper hidden, so each round shows it again and resets
        // the count.
        wrapper.setVisible (true);
        closes = 0;
        host.click (c.pointInWrapper + wrapper.getPosition().toFloat());
        EXPECT_EQ (wrapper.isVisible(), !c.closes);
        EXPECT_EQ (closes, c.closes ? 1 : 0);
    }
}

TEST (PopupWrapper, OutlinedPanelWithoutShadowOrLogo)
{
    juce::Component parent;
    parent.setSize (900, 700);
    PopupWrapper wrapper (std::make_unique<juce::Component>());
    parent.addAndMakeVisible (wrapper);
    wrapper.setFloatBounds ({ 0.0f, 0.0f, 400.0f, 300.0f });

    juce::Image image (juce::Image::ARGB, 400, 300, true);
    {
        juce::Graphics g (image);
        // Calling paint() directly draws the wrapper without its children, so content and close
        // button cannot cover the sampled pixels.
        wrapper.paint (g);
    }
    // Inset 3 px; the 1 px outline takes the panel's first row, the panel colour is inside it.
    EXPECT_EQ (image.getPixelAt (200, 1), juce::Colours::transparentBlack) << "no shadow in the margin";
    EXPECT_EQ (image.getPixelAt (200, 3), MetronomeColors::getInstance()->popupOutline);
    EXPECT_EQ (image.getPixelAt (200, 5), PopupColors::getInstance()->popupBackground);
    EXPECT_EQ (image.getPixelAt (20, 20), PopupColors::getInstance()->popupBackground) << "no logo";
}

//==============================================================================
TEST (MonoturnInfoPopupWindow, ClosesOnlyThroughOk)
{
    DesktopHost host ({ 3000, 1600, 600, 400 });
    MonoturnInfoPopupWindow box ("The file could not be read.");
    host.root.addAndMakeVisible (box);
    box.setFloatBounds ({ 100.0f, 50.0f, 400.0f, 300.0f });

    EXPECT_EQ (box.messageLabel.getText(), "The file could not be read.");
    EXPECT_EQ (box.messageLabel.getName(), "_label");
    EXPECT_EQ (box.okButton.getName(), "OK");
    EXPECT_EQ (box.okButton.getButtonText(), "");
    const auto closeButtons = closeButtonsOf (box);
    ASSERT_EQ (closeButtons.size(), 1u);
    EXPECT_FALSE (closeButtons.front()->isVisible());

    // Label centred at 30 % of the height, its lines at most 12 % high each (the sentence is a
    // little smaller at this width rather than cut); OK a standard dialog button at 70 %.
    EXPECT_NEAR (exactBoundsInParent (box.messageLabel).getCentreY(), 90.0f, tolerance);
    const auto lineHeight = box.messageLabel.getFont().getHeight();
    EXPECT_LE (lineHeight, 36.0f + tolerance);
    EXPECT_GE (lineHeight, 0.75f * 36.0f);
    EXPECT_NEAR (exactBoundsInParent (box.messageLabel).getHeight(),
                 lineHeight * (float)box.messageLabel.getLines().size(),
                 tolerance);
    const auto ok = exactBoundsInParent (box.okButton);
    EXPECT_NEAR (ok.getCentreX(), 200.0f, tolerance);
    EXPECT_NEAR (ok.getCentreY(), 210.0f, tolerance);
    // The 400 here is the host's height, as the button size follows the parent; that the box is
    // also 400 wide is a coincidence.
    EXPECT_NEAR (ok.getHeight(), 400.0f * 0.052f, tolerance);

    int closes = 0;
    box.onWindowClose = [&] { ++closes; };
    box.setVisible (true);

    const auto offset = box.getPosition().toFloat();
    // An invisible component takes no mouse events, so this press lands on whatever lies under the
    // hidden button.
    const auto hiddenClose = closeButtons.front()->getBounds().toFloat().getCentre();
    // The hidden button's place, bare panel and the message: unlike the wrapper, this window must
    // stay open on a press on its own area.
    for (const auto p :
         { hiddenClose, juce::Point<float> (40.0f, 40.0f), exactBoundsInParent (box.messageLabel).getCentre() })
        host.click (p + offset);
    EXPECT_TRUE (box.isVisible());
    EXPECT_EQ (closes, 0);

    host.click (ok.getCentre() + offset);
    EXPECT_FALSE (box.isVisible());
    EXPECT_EQ (closes, 1);
}

TEST (MonoturnInfoPopupWindow, EachLineOfAMessageGetsALinesHeight)
{
    DesktopHost host ({ 3000, 1600, 600, 400 });
    MonoturnInfoPopupWindow box ("");
    host.root.addAndMakeVisible (box);

    for (const auto& [text, lines] : { std::pair<juce::String, int> { "One sentence.", 1 },
                                       { "A sentence:\n/a/path/to/a/folder", 2 },
                                       { "One\nTwo\nThree", 3 } })
    {
        SCOPED_TRACE (text);
        box.messageLabel.setText (text, juce::dontSendNotification);
        // The same rectangle is set in each round; the layout must still follow the new text.
        box.setFloatBounds ({ 100.0f, 50.0f, 400.0f, 300.0f });

        // Centred at 30 % of the height as before; 12 % of it per line, the font one line high.
        const auto label = exactBoundsInParent (box.messageLabel);
        EXPECT_NEAR (label.getCentreY(), 90.0f, tolerance);
        EXPECT_NEAR (label.getHeight(), 36.0f * (float)lines, tolerance);
        EXPECT_NEAR (box.messageLabel.getFont().getHeight(), 36.0f, tolerance);
        // Tightest with three lines: the label is 108 high and ends at 90 + 54 = 144, while OK
        // starts at 210 - 10.4 = 199.6.
        EXPECT_LT (label.getBottom(), exactBoundsInParent (box.okButton).getY());
    }
}

//==============================================================================
TEST (NimbraBackgroundVeil, CornerFromTheShorterSideUnlessFixed)
{
    struct Case
    {
        const char* name;
        bool rounded, fixed;
        float cornerAfterPaint;
        bool cornerPixelFull;
    };
    // Proportional takes 0.1 of the shorter side, 200, and replaces the preset 7 with 20. A fixed
    // or square veil leaves the 7 alone, and only the square one fills its corner pixel.
    const Case cases[] = {
        { "rounded, proportional", true, false, 200.0f * 0.1f, false },
        { "rounded, fixed", true, true, 7.0f, false },
        { "square", false, false, 7.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NimbraBackgroundVeil veil (c.rounded, 0.1f);
        veil.useFixedCorner = c.fixed;
        veil.cornerSize = 7.0f;
        veil.setFloatBounds ({ 0.0f, 0.0f, 400.0f, 200.0f });

        const auto image = veil.createComponentSnapshot (veil.getLocalBounds());
        EXPECT_NEAR (veil.cornerSize, c.cornerAfterPaint, tolerance);
        const auto middle = image.getPixelAt (200, 100);
        EXPECT_EQ (middle.getRed(), 0);
        EXPECT_NEAR (middle.getAlpha(), 204, 1); // 0.8 of full
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() == middle.getAlpha(), c.cornerPixelFull);
    }
}

TEST (NimbraBackgroundVeil, PressRunsTheCallback)
{
    NimbraBackgroundVeil veil (false, 0.0f);
    veil.setFloatBounds ({ 0.0f, 0.0f, 100.0f, 100.0f });
    int presses = 0;
    veil.callbackOnMouseDown = [&] { ++presses; };
    veil.mouseDown (
        testing_support::mouseEvent (veil, { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, { 10.0f, 10.0f }));
    EXPECT_EQ (presses, 1);
}
