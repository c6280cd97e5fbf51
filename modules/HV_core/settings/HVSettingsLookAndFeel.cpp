/*
 * Replaces the framework's drawing of buttons, tick boxes, menus, combo boxes and the level meter
 * with the dark settings style. The constructor registers colours for the parts the framework
 * still paints itself, while the overrides take theirs directly from the shared palette. Most
 * sizes are fractions of the widget's height, so the look scales with the page. Tick boxes, combo
 * box faces and the meter are handed to shared shape functions that receive this style's colours.
 */
#include "HVSettingsLookAndFeel.h"

#include "kit/LookAndFeelShapes.h"

namespace hv
{
    HVSettingsLookAndFeel::HVSettingsLookAndFeel()
    {
        // The palette is a member with an initialiser, so it is ready before this body runs.
        setColour (juce::Label::textColourId, colours->text);
        setColour (juce::ListBox::backgroundColourId, colours->listBackground);
        setColour (juce::ListBox::outlineColourId, colours->listBackground);
        setColour (juce::ListBox::textColourId, colours->text);
        setColour (juce::ScrollBar::thumbColourId, colours->scrollBarThumb);
        setColour (juce::ComboBox::textColourId, colours->text);
        setColour (juce::ResizableWindow::backgroundColourId, colours->windowBackground);
        setColour (juce::PopupMenu::backgroundColourId, colours->panelBackground);
    }

    void HVSettingsLookAndFeel::drawButtonBackground (
        juce::Graphics& g, juce::Button& button, const juce::Colour& /*backgroundColour*/, bool highlighted, bool down)
    {
        const auto w = (float)button.getWidth(), h = (float)button.getHeight();
        const auto corner = 0.15f * h;

        // The key's lower edge shows below the face; pressing moves the face down onto it.
        g.setColour (juce::Colours::black);
        // With a height of 20 the black strip covers 16 to 20. The face covers 0 to 19 at rest,
        // leaving 1 of the strip visible, and 1 to 20 when pressed, hiding it.
        g.fillRoundedRectangle (0.0f, h - 0.2f * h, w, 0.2f * h, corner);

        const juce::Rectangle<float> face (0.0f, down ? 0.05f * h : 0.0f, w, 0.95f * h);
        g.setColour (highlighted || down ? colours->grey50 : colours->grey41Alt);
        g.fillRoundedRectangle (face, corner);

        g.setColour (colours->greyCC);
        g.setFont (fonts->medium.withHeight (0.55f * h));
        // Drawn inside the face rectangle, so the caption moves down with it on a press. A button
        // without a component name shows no caption.
        g.drawText (button.getName(), face, juce::Justification::centred, true);
    }

    // The text came with the background.
    void HVSettingsLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}

    void
    HVSettingsLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
    {
        const auto w = (float)button.getWidth(), h = (float)button.getHeight();

        // The backdrop reacts only to the pointer; whether the button is on shows in the text
        // colour alone, as this override draws no tick box.
        g.setColour ((down ? colours->grey46Alt : highlighted ? colours->grey32Alt : colours->grey28).withAlpha (0.4f));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.15f * h);

        g.setColour (button.getToggleState() ? colours->text : colours->grey96);
        g.setFont (fonts->light.withHeight (0.6f * h));
        g.drawText (button.getName(), juce::Rectangle<float> (w, h), juce::Justification::centred, true);
    }

    void HVSettingsLookAndFeel::drawTickBox (juce::Graphics& g,
                                             juce::Component&,
                                             float x,
                                             float y,
                                             float w,
                                             float h,
                                             bool ticked,
                                             bool /*isEnabled*/,
                                             bool /*highlighted*/,
                                             bool /*down*/)
    {
        // Only the ticked state reaches the shape, so disabled, hovered and pressed boxes look the
        // same.
        lookandfeel::drawTickBoxShape (g, colours->text, x, y, w, h, ticked);
    }

    void HVSettingsLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
    {
        // Just the base layer: each item then fills its own area on top of it.
        g.fillAll (juce::Colours::black);
    }

    void HVSettingsLookAndFeel::drawPopupMenuItem (juce::Graphics& g,
                                                   const juce::Rectangle<int>& area,
                                                   bool /*isSeparator*/,
                                                   bool /*isActive*/,
                                                   bool isHighlighted,
                                                   bool isTicked,
                                                   bool /*hasSubMenu*/,
                                                   const juce::String& text,
                                                   const juce::String& /*shortcutKeyText*/,
                                                   const juce::Drawable* /*icon*/,
                                                   const juce::Colour* /*textColour*/)
    {
        g.setColour (isHighlighted ? colours->grey19 : colours->panelBackground);
        g.fillRect (area);

        const auto h = area.getHeight();
        auto font = fonts->light.withHeight (0.72f * (float)h);
        // Ticked items stand out by bold, full-strength text, highlighted ones by a different
        // background and full-strength text; the others are dimmed to 65 percent.
        if (isTicked)
            font = font.boldened();
        g.setFont (font);
        g.setColour (isTicked || isHighlighted ? colours->text : colours->text.withAlpha (0.65f));

        // Centres the text by equal margins, rounded down. For an item 25 high the font is 18 and
        // the margin (25 - 18) / 2 = 3.5 becomes 3, leaving a text box of 19, so the font still
        // fits.
        const auto m = (int)(((float)h - 0.72f * (float)h) / 2.0f);
        g.drawText (text,
                    area.getX() + 6,
                    area.getY() + m,
                    juce::jmax (area.getWidth() - 12, 0),
                    juce::jmax (h - 2 * m, 0),
                    juce::Justification::centredLeft,
                    true);
    }

    juce::Font HVSettingsLookAndFeel::getPopupMenuFont()
    {
        // The framework measures items with this font when it sizes a menu. The drawing above uses
        // its own font, scaled to the item's height.
        return fonts->regular.withHeight (15.0f);
    }

    void
    HVSettingsLookAndFeel::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
    {
        // Passing true counts child components as well, so the box stays lit while the pointer is
        // over its text label.
        const auto face = box.isPopupActive() || box.isMouseOver (true) ? colours->grey19 : colours->panelBackground;
        lookandfeel::drawComboBoxShape (g, box, face, colours->text);
    }

    juce::Font HVSettingsLookAndFeel::getComboBoxFont (juce::ComboBox& box)
    {
        // The same 0.72 share of the height as in the menu items, so box and menu text keep the
        // same proportion.
        return fonts->regular.withHeight (0.72f * (float)box.getHeight());
    }

    void HVSettingsLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
    {
        // Leaves the right end free of text: in a box 130 wide the label runs from 1 to 101, and
        // 29 remain beside it.
        label.setBounds (1, 1, box.getWidth() - 30, box.getHeight() - 2);
        label.setFont (getComboBoxFont (box));
        // Clicks on the text open the box's menu.
        label.setInterceptsMouseClicks (false, false);
    }

    void HVSettingsLookAndFeel::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
    {
        // The kit meter's rule and blocks: the two meters read the same at every level.
        lookandfeel::drawMeterBlocks (g, width, height, level, colours->redA22D28, colours->grey14);
    }
} // namespace hv
