#include "ModuleWindow.h"

#include "ModuleDebugWindow.h"
#include "ProcessorGraph.h"

namespace Quillfern
{
    juce::String ModuleWindow::getTypeName (Type t)
    {
        switch (t)
        {
            case Type::Normal:
                return "Normal";
            case Type::Generic:
                return "Generic";
            case Type::Programs:
                return "Programs";
            case Type::Debug:
                return "Debug";
        }
        return {};
    }

    //==============================================================================
    juce::ComponentBoundsConstrainer* ModuleWindow::DecoratorConstrainer::getWrappedConstrainer() const
    {
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (window.getContentComponent()))
            return editor->getConstrainer();
        return nullptr;
    }

    juce::BorderSize<int> ModuleWindow::DecoratorConstrainer::getAdditionalBorder() const
    {
        const auto nativeFrame = [&]() -> juce::BorderSize<int>
        {
            if (auto* peer = window.getPeer())
                if (const auto frameSize = peer->getFrameSizeIfPresent())
                    return *frameSize;
            return {};
        }();

        return nativeFrame.addedTo (window.getContentComponentBorder());
    }

    //==============================================================================
    ModuleWindow::ProgramAudioProcessorEditor::ProgramAudioProcessorEditor (juce::AudioProcessor& p)
        : AudioProcessorEditor (p)
        , model (*this, p)
    {
        setOpaque (true);
        addAndMakeVisible (listBox);
        listBox.updateContent();

        const auto rowHeight = listBox.getRowHeight();
        setSize (400, juce::jlimit (rowHeight, 400, p.getNumPrograms() * rowHeight));
    }

    void ModuleWindow::ProgramAudioProcessorEditor::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0xFF808080));
    }

    void ModuleWindow::ProgramAudioProcessorEditor::resized()
    {
        listBox.setBounds (getLocalBounds());
    }

    int ModuleWindow::ProgramAudioProcessorEditor::Model::getNumRows()
    {
        return processor.getNumPrograms();
    }

    void ModuleWindow::ProgramAudioProcessorEditor::Model::paintListBoxItem (
        int row, juce::Graphics& g, int width, int height, bool selected)
    {
        const auto textColour = owner.findColour (juce::ListBox::textColourId);

        if (selected)
            g.fillAll (owner.findColour (juce::ListBox::backgroundColourId).interpolatedWith (textColour, 0.5f));

        g.setColour (textColour);
        g.drawFittedText (processor.getProgramName (row),
                          { 2, 2, juce::jmax (0, width - 4), juce::jmax (0, height - 4) },
                          juce::Justification::centredLeft,
                          1);
    }

    void ModuleWindow::ProgramAudioProcessorEditor::Model::selectedRowsChanged (int row)
    {
        if (row >= 0)
            processor.setCurrentProgram (row);
    }

    //==============================================================================
    ModuleWindow::ModuleWindow (juce::AudioProcessorGraph::Node::Ptr n, Type t, juce::OwnedArray<ModuleWindow>& list)
        : ModuleWindow (std::move (n), t, [&list] (ModuleWindow* window) { list.removeObject (window); })
    {
    }

    ModuleWindow::ModuleWindow (juce::AudioProcessorGraph::Node::Ptr n,
                                Type t,
                                std::function<void (ModuleWindow*)> removeFromOwner)
        : DocumentWindow (
            n->getProcessor()->getName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            DocumentWindow::minimiseButton | DocumentWindow::closeButton)
        , removeFromWindowList (std::move (removeFromOwner))
        , node (std::move (n))
        , type (t)
    {
        setSize (400, 300);

        if (auto* editor = makeModuleEditor (*node->getProcessor(), type))
        {
            setContentOwned (editor, true);
            setResizable (editor->isResizable(), false);
        }

        setConstrainer (&constrainer);

        const auto typeIndex = static_cast<int> (type);
        auto& nodeProperties = node->properties;
        const auto coordinate = [&] (const juce::String& name)
        {
            return nodeProperties.contains (name) ? static_cast<int> (nodeProperties[name])
                                                  : juce::Random::getSystemRandom().nextInt (500);
        };
        const auto x = coordinate (ProcessorGraph::getLastXProp (typeIndex));
        const auto y = coordinate (ProcessorGraph::getLastYProp (typeIndex));
        setTopLeftPosition (reachablePosition ({ x, y }, { getWidth(), getHeight() }));

        nodeProperties.set (ProcessorGraph::getOpenProp (typeIndex), true);

        setVisible (true);
    }

    ModuleWindow::~ModuleWindow()
    {
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent()))
            node->getProcessor()->editorBeingDeleted (editor);

        clearContentComponent();
        node = nullptr;
    }

    juce::AudioProcessorEditor* ModuleWindow::makeModuleEditor (juce::AudioProcessor& processor, Type type)
    {
        switch (type)
        {
            case Type::Normal:
                if (processor.hasEditor())
                    if (auto* editor = processor.createEditorIfNeeded())
                        return editor;
                [[fallthrough]];
            case Type::Generic:
            {
                auto* editor = new juce::GenericAudioProcessorEditor (processor);
                editor->setResizeLimits (200, 300, 1000, 10000);
                return editor;
            }
            case Type::Programs:
                return new ProgramAudioProcessorEditor (processor);
            case Type::Debug:
                return new ModuleDebugWindow (processor);
        }
        return nullptr;
    }

    juce::Point<int> ModuleWindow::reachablePosition (juce::Point<int> stored, juce::Point<int> size)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const juce::Rectangle<int> bounds (stored.x, stored.y, juce::jmax (1, size.x), juce::jmax (1, size.y));

        for (const auto& display : displays.displays)
            if (display.totalArea.intersects (bounds))
                return stored;

        const auto* nearest = displays.getDisplayForPoint (stored, false);
        if (nearest == nullptr)
            return stored;

        // The whole window onto the nearest display's work area, as far as it fits.
        return bounds.constrainedWithin (nearest->userArea).getPosition();
    }

    void ModuleWindow::moved()
    {
        const auto typeIndex = static_cast<int> (type);
        node->properties.set (ProcessorGraph::getLastXProp (typeIndex), getX());
        node->properties.set (ProcessorGraph::getLastYProp (typeIndex), getY());
    }

    void ModuleWindow::closeButtonPressed()
    {
        node->properties.set (ProcessorGraph::getOpenProp (static_cast<int> (type)), false);
        // A copy: removing the window deletes it, and with it the member.
        if (auto remove = removeFromWindowList)
            remove (this);
    }
} // namespace Quillfern
