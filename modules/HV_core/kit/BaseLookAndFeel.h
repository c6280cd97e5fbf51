#pragma once

#include "LookAndFeelShapes.h"

#include "theme/FallbackTypeface.h"
#include "theme/Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace hv
{
    /** The editor's default look for framework widgets that have none of their own: buttons, tick
        boxes, text fields, menus, list boxes and level meters, in the product's greys.

        Buttons show their component name, not their button text: the editor names its framework
        buttons after what they should read. A toggle button shows no tick; its state shows nowhere.
    */
    template <typename Colors>
    class BaseLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        /** Blocks of the level meter. */
        static constexpr int meterBlocks = lookandfeel::meterBlocks;

        BaseLookAndFeel()
        {
            setColour (juce::Label::textColourId, colors->text);
            setColour (juce::ListBox::backgroundColourId, colors->background);
            setColour (juce::ListBox::outlineColourId, colors->background);
            setColour (juce::ListBox::textColourId, colors->text);
            setColour (juce::ScrollBar::thumbColourId, colors->scrollBarThumb);
            setColour (juce::ComboBox::textColourId, colors->text);
            setColour (juce::ResizableWindow::backgroundColourId, colors->background);
            setColour (juce::PopupMenu::backgroundColourId, colors->popupMenuBackground);
        }

        /** The framework's typeface for a font with the system fonts behind it: the framework's own
            widgets (file chooser, text fields, alerts) take their typefaces from the default
            look-and-feel, and a name in CJK would otherwise show as boxes. */
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
        {
            return FallbackTypeface::withFallback (juce::LookAndFeel_V4::getTypefaceForFont (font));
        }

        /** How many of the meter's blocks light, from the left, at a level (1 = full scale). Block i
            lights once the level, rounded to sevenths, reaches i; silence (0 or below) lights none. */
        static int litMeterBlocks (float level) { return lookandfeel::litMeterBlocks (level); }

        //==============================================================================
        void drawButtonBackground (juce::Graphics& g,
                                   juce::Button& button,
                                   const juce::Colour& /*backgroundColour*/,
                                   bool highlighted,
                                   bool down) override
        {
            const auto w = button.getWidth(), h = button.getHeight();
            const auto fh = (float)h;

            g.setColour (down ? colors->grey64Alt : highlighted ? colors->grey50 : colors->grey41);
            g.fillRoundedRectangle (0.0f, 0.0f, (float)w, fh, 0.15f * fh);

            g.setColour (colors->greyCC);
            g.setFont (fonts->medium.withHeight (0.55f * fh));
            g.drawText (button.getName(), 0, 0, w, h, juce::Justification::centred, true);
        }

        // The text came with the background.
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override
        {
            const auto w = button.getWidth(), h = button.getHeight();
            const auto fh = (float)h;

            g.setColour ((down ? colors->grey46 : highlighted ? colors->grey32 : colors->grey28).withAlpha (0.4f));
            g.fillRoundedRectangle (0.0f, 0.0f, (float)w, fh, 0.15f * fh);

            g.setColour (button.isEnabled() ? colors->text : colors->grey96);
            g.setFont (fonts->light.withHeight (0.6f * fh));
            g.drawText (button.getName(), 0, 0, w, h, juce::Justification::centred, true);
        }

        void drawTickBox (juce::Graphics& g,
                          juce::Component&,
                          float x,
                          float y,
                          float bw,
                          float bh,
                          bool ticked,
                          bool /*isEnabled*/,
                          bool /*highlighted*/,
                          bool /*down*/) override
        {
            lookandfeel::drawTickBoxShape (g, colors->text, x, y, bw, bh, ticked);
        }

        void fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor) override
        {
            // The pitch field sits on its own drawing.
            if (editor.getName() == "pitchValueEditor")
                return;

            const auto h = (float)editor.getHeight();
            g.setColour (juce::Colours::black);
            g.fillRoundedRectangle (0.0f, 0.0f, (float)editor.getWidth(), h, 0.06f * h);
        }

        void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

        void drawPopupMenuItem (juce::Graphics& g,
                                const juce::Rectangle<int>& area,
                                bool /*isSeparator*/,
                                bool /*isActive*/,
                                bool isHighlighted,
                                bool isTicked,
                                bool /*hasSubMenu*/,
                                const juce::String& text,
                                const juce::String& /*shortcutKeyText*/,
                                const juce::Drawable* /*icon*/,
                                const juce::Colour* /*textColour*/) override
        {
            const auto marked = isHighlighted || isTicked;
            g.setColour (marked ? colors->grey19 : colors->popupMenuBackground);
            g.fillRect (area);

            const auto textColour = marked ? colors->text : colors->text.withAlpha (0.65f);
            g.setColour (textColour);

            const auto r = area.toFloat();
            const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

            auto displayed = text;
            if (text.contains ("category"))
            {
                // Category rows carry a "_category" suffix and open a sub-list to the right.
                displayed = text.upToFirstOccurrenceOf ("_", false, false);

                const auto s = 0.3f * h, t = 0.6f * s;
                const auto top = y + (h - s) / 2.0f;
                juce::Path chevron;
                chevron.startNewSubPath (x + w - 1.8f * t, top);
                chevron.lineTo (x + w - 0.8f * t, top + s / 2.0f);
                chevron.lineTo (x + w - 1.8f * t, top + s);
                g.strokePath (chevron,
                              juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }

            g.setFont (fonts->light.withHeight (0.5f * h));
            g.drawText (displayed, area.reduced (2), juce::Justification::centred, true);
        }

        juce::Font getPopupMenuFont() override { return fonts->regular.withHeight (15.0f); }

        void drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box) override
        {
            const auto face = box.isPopupActive() || box.isMouseOver (true) ? colors->grey19 : colors->background;
            lookandfeel::drawComboBoxShape (g, box, face, colors->text);
        }

        juce::Font getComboBoxFont (juce::ComboBox& box) override
        {
            return fonts->regular.withHeight (0.72f * (float)box.getHeight());
        }

        void drawLevelMeter (juce::Graphics& g, int width, int height, float level) override
        {
            lookandfeel::drawMeterBlocks (g, width, height, level, colors->redA22D28, colors->grey14Alt2);
        }

    private:
        std::shared_ptr<Fonts> fonts = Fonts::getInstance();
        std::shared_ptr<Colors> colors = Colors::getInstance();
    };
} // namespace hv
