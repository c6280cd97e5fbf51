/*
 * Builds the speed trainer's one-line form and reports its changes. The tick box's toggle state is
 * the single switch behind the look: updateControlsEnabled reads it for the enabled state and text
 * colours, and paint reads it for the panel colour. The constructor calls updateControlsEnabled
 * last, so the window starts out matching the tick box. Code that sets the tick box without a
 * click must call updateControlsEnabled itself.
 */
#include "MetronomeTrainerPopupWindow.h"

namespace hv
{
    namespace
    {
        void applyTexts (juce::Component& c, const ComponentText& text)
        {
            c.setName (text.name);
            c.setDescription (text.description);
            c.setHelpText (text.helpText);
        }
    } // namespace

    MetronomeTrainerPopupWindow::MetronomeTrainerPopupWindow()
    {
        // Opened and closed from the metronome window's trainer button only.
        if (quitButton != nullptr)
            quitButton->setVisible (false);

        applyTexts (jumpSlider, componentNames->speedTrainerIncrease);
        applyTexts (jumpValueLabel, componentNames->speedTrainerIncrease2);
        applyTexts (intervalSlider, componentNames->speedTrainerInterval);
        applyTexts (intervalValueLabel, componentNames->speedTrainerInterval2);
        applyTexts (onOffButton, componentNames->speedTrainerEnabled);

        addComponents();
        setLambdas();
        updateControlsEnabled();
    }

    void MetronomeTrainerPopupWindow::addComponents()
    {
        // Each value display lies in front of its label.
        for (auto* c : std::initializer_list<juce::Component*> { &increaseLabel,
                                                                 &bpmEveryLabel,
                                                                 &barsLabel,
                                                                 &jumpValueLabel,
                                                                 &jumpSlider,
                                                                 &intervalValueLabel,
                                                                 &intervalSlider,
                                                                 &onOffButton })
            addAndMakeVisible (c);

        for (auto* label : { &jumpValueLabel, &intervalValueLabel })
        {
            // Editing starts on a double click, not a single one, and leaving the field keeps the
            // typed text instead of discarding it.
            label->setEditable (false, true, false);
            label->setColour (juce::Label::backgroundColourId, juce::Colours::black);
        }

        jumpSlider.attachValueLabel (&jumpValueLabel);
        intervalSlider.attachValueLabel (&intervalValueLabel);
    }

    void MetronomeTrainerPopupWindow::setLambdas()
    {
        jumpSlider.onValueChangeExtra = [this] { jumpValueChanged ((int)jumpSlider.getValue()); };
        intervalSlider.onValueChangeExtra = [this] { intervalValueChanged ((int)intervalSlider.getValue()); };
        onOffButton.onClick = [this]
        {
            // The report goes out first and the tick box is read again afterwards, so if the
            // handler sets it back, the controls follow the final state.
            isOnValueChanged (onOffButton.getToggleState());
            updateControlsEnabled();
        };
    }

    void MetronomeTrainerPopupWindow::updateControlsEnabled()
    {
        const auto on = onOffButton.getToggleState();

        for (auto* c : std::initializer_list<juce::Component*> {
                 &jumpSlider, &jumpValueLabel, &intervalSlider, &intervalValueLabel })
            c->setEnabled (on);

        const auto labelColour = on ? colours->trainerLabelOn : colours->trainerLabelOff;
        for (auto* label : { &increaseLabel, &bpmEveryLabel, &barsLabel })
            label->setColour (juce::Label::textColourId, labelColour);

        const auto valueColour = on ? colours->trainerValueOn : colours->trainerValueOff;
        for (auto* label : { &jumpValueLabel, &intervalValueLabel })
            label->setColour (juce::Label::textColourId, valueColour);

        // Needed for the panel itself, whose colour paint chooses from the tick box.
        repaint();
    }

    void MetronomeTrainerPopupWindow::paint (juce::Graphics& g)
    {
        const auto r = floatLocalBounds;
        const auto h = r.getHeight();
        const auto corner = 0.018f * h;

        g.setColour (colours->trainerPanel);
        g.fillRoundedRectangle (r, corner);

        g.setColour (onOffButton.getToggleState() ? colours->trainerPanelOn : colours->trainerPanelOff);
        // The inset leaves a rim of the first colour: at a height of 250 it is 3 wide, with
        // corners of 4.5 on both shapes.
        g.fillRoundedRectangle (r.reduced (0.012f * h), corner);
    }

    void MetronomeTrainerPopupWindow::resizeContent()
    {
        const auto b = floatLocalBounds;
        const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

        // r is both the row's height and the text height, and the widths are multiples of it so
        // that they grow with the text. Only the start and the gaps depend on w, so the row ends
        // at 0.235 w + 3.468 h and needs a window much wider than high.
        const auto r = 0.17f * h;
        const auto t = y + 0.5f * h - r / 2.0f;
        const auto g = 0.005f * w;
        // Running left edge, moved past each item and its gap. With w = 500, h = 100 and x = 0,
        // the items start at 107.5, 252.8, 285.9, 374.25 and 407.35, and the last ends at 464.3.
        auto c = x + 0.215f * w;

        auto placeLabel = [this, t, r] (NimbraLabel& label, float left, float width)
        {
            label.setFloatBounds ({ left, t, width, r });
            label.setFont (fonts->textFont.withHeight (r));
        };

        placeLabel (increaseLabel, c, 8.4f * r);
        c += 8.4f * r + g;

        // The slider and its value label get the same rectangle, so c moves on once for the pair.
        jumpSlider.setFloatBounds ({ c, t, 1.8f * r, r });
        placeLabel (jumpValueLabel, c, 1.8f * r);
        c += 1.8f * r + g;

        placeLabel (bpmEveryLabel, c, 5.05f * r);
        c += 5.05f * r + g;

        intervalSlider.setFloatBounds ({ c, t, 1.8f * r, r });
        placeLabel (intervalValueLabel, c, 1.8f * r);
        placeLabel (barsLabel, c + 1.8f * r + g, 3.35f * r);

        // A square centred on the row; in the example above it spans 50 to 62, left of the text.
        onOffButton.setFloatBounds ({ x + 0.1f * w, y + 0.5f * h - 0.06f * h, 0.12f * h, 0.12f * h });
    }
} // namespace hv
