#include "ModuleDebugWindow.h"

namespace Quillfern
{
    ModuleDebugWindow::ModuleDebugWindow (juce::AudioProcessor& p)
        : AudioProcessorEditor (p)
        , processor (p)
    {
        setSize (500, 200);
        addAndMakeVisible (listBox);

        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);

        logLines.add ("Parameter debug log started");
    }

    ModuleDebugWindow::~ModuleDebugWindow()
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void ModuleDebugWindow::parameterValueChanged (int parameterIndex, float newValue)
    {
        auto* parameter = processor.getParameters()[parameterIndex];
        if (parameter == nullptr)
            return;

        const auto valueText = parameter->getCurrentValueAsText().quoted() + " (" + juce::String (newValue, 4) + ")";
        addLogLine ("parameter change", *parameter, valueText);
    }

    void ModuleDebugWindow::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
    {
        if (auto* parameter = processor.getParameters()[parameterIndex])
            addLogLine ("gesture", *parameter, gestureIsStarting ? "start" : "end");
    }

    void ModuleDebugWindow::addLogLine (const juce::String& action,
                                        const juce::AudioProcessorParameter& parameter,
                                        const juce::String& valueText)
    {
        const auto line = action + " \"" + parameter.getName (30) + "\" ["
                          + juce::String (parameter.getParameterIndex()) + "]: " + valueText;
        {
            const juce::ScopedLock sl (pendingLinesLock);
            pendingLines.add (line);
        }
        triggerAsyncUpdate();
    }

    int ModuleDebugWindow::getNumRows()
    {
        return logLines.size();
    }

    void ModuleDebugWindow::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
    {
        g.setColour (getLookAndFeel().findColour (juce::TextEditor::textColourId));

        if (juce::isPositiveAndBelow (row, logLines.size()))
            g.drawFittedText (logLines[row], { 0, 0, width, height }, juce::Justification::centredLeft, 1);
    }

    void ModuleDebugWindow::handleAsyncUpdate()
    {
        if (logLines.size() > maxLines)
            logLines.removeRange (0, logLines.size() - keptLines);

        {
            const juce::ScopedLock sl (pendingLinesLock);
            logLines.addArray (pendingLines);
            pendingLines.clear();
        }

        listBox.updateContent();
        listBox.scrollToEnsureRowIsOnscreen (logLines.size() - 1);
    }

    void ModuleDebugWindow::resized()
    {
        listBox.setBounds (getLocalBounds());
    }
} // namespace Quillfern
