// The shared GuiState tree: channel configuration, defaults and the processor's reactions.
#include "ProcessorTestHelpers.h"
#include "modules/amp/AmpProcessor.h"
#include "modules/zelta/Zelta1Processor.h"
#include "support/TestHelpers.h"

#include <thread>

using namespace testing_support;

// The rule behind the table: one channel in and out gives 0 in either mode, and a side without
// channels gives 1. One input with two outputs gives 2 in either mode. With two inputs the mode
// decides, 2 for mono input and 1 without it, whatever the number of outputs.
TEST (GuiState, ChannelConfigurationTable)
{
    struct Case
    {
        int inputs;
        int outputs;
        bool monoInputMode;
        int expected;
    };

    const Case cases[] = {
        { 2, 2, true, 2 }, { 2, 2, false, 1 }, { 2, 1, true, 2 },  { 2, 1, false, 1 },
        { 1, 2, true, 2 }, { 1, 2, false, 2 }, { 1, 1, true, 0 },  { 1, 1, false, 0 },
        { 1, 0, true, 1 }, { 0, 2, true, 1 },  { 0, 2, false, 1 },
    };

    // One processor goes through the whole table, so each row also tests the change from the
    // configuration before it.
    ToneDialProcessor processor;
    for (auto& c : cases)
    {
        setLayout (processor, c.inputs, c.outputs);
        setMonoInputMode (processor, c.monoInputMode);
        EXPECT_EQ (processor.getChannelConfig(), c.expected)
            << c.inputs << " in, " << c.outputs << " out, mono input " << c.monoInputMode;
        // The tree has to agree with the processor's own answer, since it is what listeners get to
        // see.
        EXPECT_EQ ((int)processor.guiState.getProperty (hv::ids::channelConfig), c.expected);
        EXPECT_EQ ((int)processor.guiState.getProperty (hv::ids::numInputChannels), c.inputs);
        EXPECT_EQ ((int)processor.guiState.getProperty (hv::ids::numOutputChannels), c.outputs);
    }
}

// Compares by position, so the order in which the properties are created is fixed along with their
// values.
TEST (GuiState, PropertiesInOrderWithTheirDefaults)
{
    ToneDialProcessor processor;
    const auto& tree = processor.guiState;

    // The two crossover values are floats widened to double. (double)0.3f is 0.30000001192092896
    // and not equal to 0.3, so a default written as a double would fail.
    const juce::var expectedValues[] = { true,         2,     2,     2,    0.0,   0.0,
                                         0.0,          0.0,   0.0,   0.0,  200.0, (double)0.3f,
                                         (double)0.6f, false, false, false };
    const char* expectedNames[] = { "monoInputMode", "channelConfig", "numInputChannels", "numOutputChannels",
                                    "inputPeakL",    "inputPeakR",    "outputPeakL",      "outputPeakR",
                                    "postGatePeakL", "postGatePeakR", "meterDecayTime",   "crossOver1",
                                    "crossOver2",    "ampDspBypass",  "zeltaBypass",      "showReferenceImage" };

    EXPECT_EQ (tree.getType().toString(), "GuiState");
    // Checked first, because the loop below uses the tree's count to index both tables.
    ASSERT_EQ (tree.getNumProperties(), (int)std::size (expectedNames));
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        EXPECT_EQ (tree.getPropertyName (i).toString(), expectedNames[i]);
        EXPECT_EQ (tree.getProperty (tree.getPropertyName (i)), expectedValues[i]) << expectedNames[i];
    }
    EXPECT_EQ ((double)tree.getProperty (hv::ids::crossOver1), 0.30000001192092896);
}

TEST (GuiState, InputModeChangeRewiresAtOnceWithItsLogLine)
{
    ToneDialProcessor processor;
    // Started after the processor is built, so that only lines caused by the input mode are seen.
    ScopedLogCapture log;

    // Starts from two channels each way with mono input, which is configuration 2, and goes to 1.
    setMonoInputMode (processor, false);

    EXPECT_EQ ((int)processor.guiState.getProperty (hv::ids::channelConfig), 1);
    EXPECT_TRUE (log.contains ("Channel config changed to Stereo"));

    const auto connections = connectionTexts (processor);
    EXPECT_TRUE (connections.contains ("SimpleEQ:1>Amp:1")) << connections.joinIntoString (", ");
    EXPECT_TRUE (connections.contains ("Zelta1:1>Gainer:1"));

    // Cleared so that the check below can only find what the second change logs.
    log.clear();
    setMonoInputMode (processor, true);
    EXPECT_TRUE (log.contains ("Channel config changed to Mono to Stereo"));
    EXPECT_FALSE (connectionTexts (processor).contains ("SimpleEQ:1>Amp:1"));
    // Panner is wired in configuration 2 only, so this connection shows that the new wiring is in
    // place and not just that the old one is gone.
    EXPECT_TRUE (connectionTexts (processor).contains ("Panner:1>Gainer:1"));
}

TEST (GuiState, TimerCatchesChangesThatNoPathAnnounced)
{
    ToneDialProcessor processor;
    processor.channelConfigTimer.timerCallback(); // settle on the current configuration
    ASSERT_EQ (processor.channelConfigTimer.getLastConfig(), 2);

    // Written without publishing the configuration: only the timer can notice.
    processor.guiState.setProperty (hv::ids::monoInputMode, false, nullptr);
    // Shows that the bare property write rewires nothing, so the change found below is the timer's
    // doing.
    EXPECT_FALSE (connectionTexts (processor).contains ("SimpleEQ:1>Amp:1"));

    ScopedLogCapture log;
    // Called by hand, so the test does not have to wait for the real interval.
    processor.channelConfigTimer.timerCallback();
    EXPECT_TRUE (log.contains ("Channel config changed to Stereo"));
    EXPECT_TRUE (connectionTexts (processor).contains ("SimpleEQ:1>Amp:1"));
    EXPECT_EQ (processor.channelConfigTimer.getLastConfig(), 1);

    // Nothing changed since: no line, same wiring.
    log.clear();
    const auto before = connectionTexts (processor);
    processor.channelConfigTimer.timerCallback();
    EXPECT_EQ (log.lines().size(), 0);
    EXPECT_EQ (connectionTexts (processor), before);
}

TEST (GuiState, MeterDecayReachesInputAndOutputMetersOnly)
{
    ToneDialProcessor processor;
    const auto postGateDefault = processor.postGateMeter.getDecayCoefficient();
    // This is exp (-16 / 200), from the default decay time of 200.
    EXPECT_NEAR (processor.inputMeter.getDecayCoefficient(), 0.9231163, 1.0e-6);

    // For times at or near zero the formula would give 0, as exp (-16 / 0.0005) does, but the
    // coefficient expected here is 1.
    for (const double decay : { 0.0, 0.0005 })
    {
        processor.guiState.setProperty (hv::ids::meterDecayTime, decay, nullptr);
        EXPECT_EQ (processor.inputMeter.getDecayCoefficient(), 1.0);
        EXPECT_EQ (processor.outputMeter.getDecayCoefficient(), 1.0);
        // The post-gate meter has to keep the coefficient it was built with, whatever the property
        // says.
        EXPECT_EQ (processor.postGateMeter.getDecayCoefficient(), postGateDefault);
    }

    processor.guiState.setProperty (hv::ids::meterDecayTime, 400.0, nullptr);
    EXPECT_NEAR (processor.outputMeter.getDecayCoefficient(), std::exp (-16.0 / 400.0), 1.0e-6);
}

TEST (GuiState, DeveloperBypassSwitches)
{
    ToneDialProcessor processor;
    // Both parameters are looked up once; the property changes must reach these same objects.
    auto* amp = processor.ampProcessor->getBypassParameter();
    auto* zelta = processor.zelta1Processor->getBypassParameter();

    processor.guiState.setProperty (hv::ids::ampDspBypass, true, nullptr);
    EXPECT_EQ (amp->getValue(), 1.0f);
    processor.guiState.setProperty (hv::ids::ampDspBypass, false, nullptr);
    EXPECT_EQ (amp->getValue(), 0.0f);

    processor.guiState.setProperty (hv::ids::zeltaBypass, true, nullptr);
    EXPECT_EQ (zelta->getValue(), 1.0f);
    // The switches are independent: turning on the second leaves the first off.
    EXPECT_EQ (amp->getValue(), 0.0f);
}

// Covers two kinds of property without a reaction, one of the tree's own and one it has never had.
// Neither may log a line or touch the wiring.
TEST (GuiState, PropertiesWithoutAnEntryChangeNothing)
{
    ToneDialProcessor processor;
    const auto before = connectionTexts (processor);
    ScopedLogCapture log;

    processor.guiState.setProperty (hv::ids::showReferenceImage, true, nullptr);
    processor.guiState.setProperty ("somethingElse", 3, nullptr);

    EXPECT_EQ (log.lines().size(), 0);
    EXPECT_EQ (connectionTexts (processor), before);
}

TEST (GuiState, AnOfflineRewireWaitsForTheBlockInProgressAndIsDoneWhenItReturns)
{
    ToneDialProcessor processor;
    processor.setNonRealtime (true);
    // Settles the timer on the current configuration, so it has no earlier change pending.
    processor.channelConfigTimer.timerCallback();

    // A long offline block holds the callback lock for a while, then lets go by itself.
    std::atomic<bool> locked { false };
    std::thread renderer (
        [&]
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            locked = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        });
    // Waits until the lock is really held; otherwise the change below might get in first and test
    // nothing.
    while (!locked)
        std::this_thread::yield();

    // Nothing is left to a timer: the wiring is complete when the change returns.
    setMonoInputMode (processor, false);
    // Checked before the join, so it is the return of the change that vouches for the wiring and
    // not the end of the thread.
    EXPECT_TRUE (connectionTexts (processor).contains ("SimpleEQ:1>Amp:1"));
    renderer.join();
}

TEST (GuiState, EditorListenersRunOnTheMessageThread)
{
    juce::ValueTree tree ("GuiState");
    std::atomic<int> calls { 0 };
    std::atomic<bool> offMessageThread { false };

    // The listener gets a pointer to this map, so the map is declared outside the listener's scope
    // and outlives it.
    GuiStateListener::UpdateFunctions functions;
    functions[hv::ids::showReferenceImage] = [&] (const juce::var&)
    {
        // Only records the fault; the test thread reports it later, when the posted call has been
        // delivered.
        if (!juce::MessageManager::existsAndIsCurrentThread())
            offMessageThread = true;
        ++calls;
    };

    {
        // The inner scope sets the moment at which the listener is destroyed, with one call still
        // waiting.
        GuiStateListener listener (tree, &functions, GuiStateListener::Delivery::onMessageThread);

        std::thread writer ([&] { tree.setProperty (hv::ids::showReferenceImage, true, nullptr); });
        // After the join the write is complete, yet the message loop has not run since, so a count
        // of 0 shows the call was queued and not made on the writer's thread.
        writer.join();
        EXPECT_EQ (calls.load(), 0); // posted, not yet delivered

        pumpMessages (50);
        EXPECT_EQ (calls.load(), 1);
        EXPECT_FALSE (offMessageThread.load());

        // Written on the message thread itself: delivered at once.
        tree.setProperty (hv::ids::showReferenceImage, false, nullptr);
        EXPECT_EQ (calls.load(), 2);

        // Posts a call and then lets the scope end without pumping messages, so the call is still
        // in the queue when its listener goes.
        std::thread lateWriter ([&] { tree.setProperty (hv::ids::showReferenceImage, true, nullptr); });
        lateWriter.join();
    }

    // The listener died before its posted call arrived: nothing runs.
    pumpMessages (50);
    EXPECT_EQ (calls.load(), 2);
}
