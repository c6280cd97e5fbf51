#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace Quillfern
{
    /** A live log of a module's parameter changes and gestures. Parameter callbacks may come from any
        thread (automation arrives on the audio thread): they only queue a line under a lock; the list
        takes the queued lines on the message thread. The log keeps its newest lines only. */
    class ModuleDebugWindow : public juce::AudioProcessorEditor,
                              public juce::AudioProcessorParameter::Listener,
                              public juce::ListBoxModel,
                              public juce::AsyncUpdater
    {
    public:
        explicit ModuleDebugWindow (juce::AudioProcessor& processor);
        ~ModuleDebugWindow() override;

        /** Beyond this many lines an update first cuts the log to its newest keptLines. */
        static constexpr int maxLines = 400;
        static constexpr int keptLines = 300;

        const juce::StringArray& getLogLines() const noexcept { return logLines; }

        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void handleAsyncUpdate() override;

        void resized() override;

    private:
        void addLogLine (const juce::String& action,
                         const juce::AudioProcessorParameter& parameter,
                         const juce::String& valueText);

        juce::ListBox listBox { "Log", this };
        juce::StringArray logLines;
        juce::StringArray pendingLines;
        juce::CriticalSection pendingLinesLock;
        juce::AudioProcessor& processor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleDebugWindow)
    };
} // namespace Quillfern
