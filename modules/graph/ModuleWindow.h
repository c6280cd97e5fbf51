#pragma once

#include "BorderedComponentBoundsConstrainer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Quillfern
{
    /** A desktop window showing one graph node's module: its own editor, a generic editor of its
        parameters, its programs, or a log of its parameter changes. Owned by the panel's window list;
        it keeps its open flag and position in the node's properties so a saved graph reopens it. */
    class ModuleWindow : public juce::DocumentWindow
    {
    public:
        enum class Type
        {
            Normal = 0,
            Generic,
            Programs,
            Debug
        };

        /** "Normal", "Generic", "Programs" or "Debug"; empty for any other value. */
        static juce::String getTypeName (Type);

        /** Sizes the window from its content's own constrainer, with the frame and border around. */
        class DecoratorConstrainer : public BorderedComponentBoundsConstrainer
        {
        public:
            explicit DecoratorConstrainer (juce::DocumentWindow& windowToTrack)
                : window (windowToTrack)
            {
            }

            juce::ComponentBoundsConstrainer* getWrappedConstrainer() const override;
            juce::BorderSize<int> getAdditionalBorder() const override;

        private:
            juce::DocumentWindow& window;
        };

        /** The list of a module's programs; selecting a row selects that program. */
        class ProgramAudioProcessorEditor : public juce::AudioProcessorEditor
        {
        public:
            explicit ProgramAudioProcessorEditor (juce::AudioProcessor& processor);

            void paint (juce::Graphics&) override;
            void resized() override;

        private:
            class Model : public juce::ListBoxModel
            {
            public:
                Model (Component& ownerComponent, juce::AudioProcessor& p)
                    : owner (ownerComponent)
                    , processor (p)
                {
                }

                int getNumRows() override;
                void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
                void selectedRowsChanged (int row) override;

            private:
                Component& owner;
                juce::AudioProcessor& processor;
            };

            Model model;
            juce::ListBox listBox { "Programs", &model };

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramAudioProcessorEditor)
        };

        /** Shows itself on the desktop; callers bring it to the front. The window list owns it. */
        ModuleWindow (juce::AudioProcessorGraph::Node::Ptr node, Type type, juce::OwnedArray<ModuleWindow>& windowList);

        /** For an owner that keeps its windows otherwise: the close button calls removeFromOwner,
            which deletes the window. */
        ModuleWindow (juce::AudioProcessorGraph::Node::Ptr node,
                      Type type,
                      std::function<void (ModuleWindow*)> removeFromOwner);
        ~ModuleWindow() override;

        /** The editor a window of this type shows, or null (the window then stays empty). */
        static juce::AudioProcessorEditor* makeModuleEditor (juce::AudioProcessor& processor, Type type);

        /** A stored corner that lies on no current display moves onto the nearest one. */
        static juce::Point<int> reachablePosition (juce::Point<int> stored, juce::Point<int> size);

        juce::AudioProcessorGraph::Node* getNode() const noexcept { return node.get(); }
        Type getType() const noexcept { return type; }

        float getDesktopScaleFactor() const override { return 1.0f; }
        void moved() override;
        void closeButtonPressed() override;

    private:
        std::function<void (ModuleWindow*)> removeFromWindowList;
        juce::AudioProcessorGraph::Node::Ptr node;
        const Type type;
        DecoratorConstrainer constrainer { *this };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleWindow)
    };
} // namespace Quillfern
