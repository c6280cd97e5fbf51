// GuiState written on a host thread while the editor is open: the editor's reactions (layout, image
// rescaling, meters) run on the message thread only. Run it under ThreadSanitizer as well:
//   scripts/sanitizer-tests.sh thread -R GuiStateWrittenOnAHostThread
#include "ProductEditorBaseFixture.h"

#include "identifiers/CoreIdentifiers.h"

#include <atomic>
#include <thread>

using namespace testing_support;

namespace
{
    /** Counts the layout and rescaling passes by the thread they ran on. */
    struct ThreadRecordingEditor : ProductBaseEditor
    {
        using ProductBaseEditor::ProductBaseEditor;

        void layoutEditorContents() override
        {
            record();
            ProductBaseEditor::layoutEditorContents();
        }

        void rescaleImages() override
        {
            record();
            ProductBaseEditor::rescaleImages();
        }

        void record()
        {
            if (juce::MessageManager::existsAndIsCurrentThread())
                ++onMessageThread;
            else
                ++elsewhere;
        }

        std::atomic<int> onMessageThread { 0 };
        std::atomic<int> elsewhere { 0 };
    };

    juce::AudioProcessor::BusesLayout layoutOf (int ins, int outs)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (ins));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outs));
        return layout;
    }
} // namespace

TEST_F (ProductEditorBaseFixture, GuiStateWrittenOnAHostThreadReachesTheEditorOnTheMessageThread)
{
    ASSERT_TRUE (processor->setBusesLayout (layoutOf (2, 2)));
    processor->guiState.setProperty (hv::ids::monoInputMode, false, nullptr);

    ThreadRecordingEditor editor (*processor);
    editor.setSize (1000, 713);
    pumpMessages (50);
    ASSERT_TRUE (editor.inputMeterR.isVisible());
    ASSERT_TRUE (editor.outputMeterR.isVisible());
    editor.onMessageThread = 0;

    // A host changes the buses on its own thread, as hosts do, while the message thread keeps running
    // its loop: the timers tick, and the processor holds the loop still while it rewires.
    std::atomic<bool> done { false };
    bool accepted = false;
    std::thread host (
        [&]
        {
            accepted = processor->setBusesLayout (layoutOf (1, 1));
            done = true;
        });

    while (!done)
        pumpMessages (5);
    host.join();
    ASSERT_TRUE (accepted);

    // The posted reactions arrive once the loop runs again.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !editor.outputMeterR.isVisible(); }));
    EXPECT_FALSE (editor.inputMeterR.isVisible());
    EXPECT_EQ (editor.elsewhere.load(), 0) << "a reaction ran on the host's thread";
    EXPECT_GT (editor.onMessageThread.load(), 0) << "the channel change laid the editor out again";

    // The reference-picture switch, written on another thread, rescales on the message thread too.
    editor.onMessageThread = 0;
    std::thread writer ([&] { processor->guiState.setProperty (hv::ids::showReferenceImage, true, nullptr); });
    writer.join();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.onMessageThread.load() > 0; }));
    EXPECT_EQ (editor.elsewhere.load(), 0);
}
