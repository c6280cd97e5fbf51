// Building and destroying the product processor, and its fixed answers to the host.
#include "processor/ToneDialProcessor.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    // JUCE notes the wrapper type of the next plug-in in a static setting that the AudioProcessor
    // constructor reads, so the type has to be set before the processor is built. The destructor
    // puts back the undefined type, which keeps one test's choice from reaching processors built
    // later on this thread.
    struct WrapperTypeScope
    {
        explicit WrapperTypeScope (juce::AudioProcessor::WrapperType type)
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        }
        ~WrapperTypeScope()
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        }
    };

    // The address as signed decimal text, so that it can be joined to the log lines searched for
    // below.
    juce::String addressOf (const void* p)
    {
        return juce::String ((juce::int64) reinterpret_cast<juce::pointer_sized_int> (p));
    }
} // namespace

TEST (ProcessorLifecycle, BuiltAndDestroyedWithoutPreparation)
{
    // The capture starts before the processor exists and is read after the inner scope has ended,
    // so it holds the lines of both construction and destruction.
    testing_support::ScopedLogCapture log;
    juce::String address;

    {
        auto processor = std::make_unique<ToneDialProcessor>();
        // A base object may sit at an offset inside the derived one, so the cast settles which of
        // the two addresses is looked up in the log.
        address = addressOf (static_cast<HalvaneProcessorBase*> (processor.get()));

        EXPECT_TRUE (processor->inputMeter.isTimerRunning());
        EXPECT_TRUE (processor->outputMeter.isTimerRunning());
        EXPECT_TRUE (processor->postGateMeter.isTimerRunning());
        EXPECT_TRUE (processor->channelConfigTimer.isTimerRunning());
        // Intervals are in milliseconds: 33 is about 30 calls a second, 16 about 60.
        EXPECT_EQ (processor->channelConfigTimer.getTimerInterval(), 33);
        EXPECT_EQ (processor->inputMeter.getTimerInterval(), 16);
    }

    const auto lines = log.lines();
    const auto first = lines.indexOf ("entering halvane processor base, address is " + address);
    const auto base = lines.indexOf ("entering tonedial processor base");
    const auto leaving = lines.indexOf ("entering ~tonedial processor base");
    const auto last = lines.indexOf ("exiting halvane processor base, address is " + address);

    // indexOf gives -1 for a line that is absent. With the first index at least 0 and each later
    // one larger than the one before, the chain proves that all four lines exist as well as their
    // order.
    ASSERT_GE (first, 0) << lines.joinIntoString ("\n");
    EXPECT_LT (first, base);
    EXPECT_LT (base, leaving);
    EXPECT_LT (leaving, last);
    EXPECT_FALSE (lines.contains ("Warning: dspQualityParam is nullptr"));
}

TEST (ProcessorLifecycle, EditorWidthDependsOnWrapper)
{
    {
        ToneDialProcessor plugin;
        EXPECT_EQ (plugin.uiWidth, 900);
    }
    {
        // Declared before the processor, so the type is in place when the constructor runs and is
        // reset only after the processor has gone.
        WrapperTypeScope standalone (juce::AudioProcessor::wrapperType_Standalone);
        ToneDialProcessor app;
        EXPECT_EQ (app.uiWidth, 1000);
    }
}

TEST (ProcessorLifecycle, HostAnswers)
{
    ToneDialProcessor processor;

    EXPECT_EQ (processor.getName(), "Tonedial - Vesper Vovi");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 10.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    // With a single program, both calls must leave things as they were, even for index 3, which is
    // out of range.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "x");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorLifecycle, BusLayoutTable)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set input;
        Set output;
        bool supported;
    };

    // Each side may be off, mono or stereo in these rows, and the two sides need not match. More
    // than two channels on either side is refused: three for LCR, six for 5.1.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), true },
        { Set::disabled(), Set::stereo(), true },
        { Set::disabled(), Set::disabled(), true },
        { Set::create5point1(), Set::stereo(), false },
        { Set::stereo(), Set::create5point1(), false },
        { Set::createLCR(), Set::stereo(), false },
    };

    ToneDialProcessor processor;
    for (auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST (ProcessorLifecycle, DspQualityStartsHigh)
{
    ToneDialProcessor processor;
    ASSERT_NE (processor.dspQualityParam, nullptr);
    EXPECT_EQ (processor.dspQualityParam->getIndex(), 1);
    EXPECT_EQ (processor.dspQualityParam->getCurrentChoiceName(), "High");
}

TEST (ProcessorLifecycle, EditorOpensAtTheProcessorWidth)
{
    ToneDialProcessor processor;
    // createEditor hands ownership to the caller. The pointer is declared after the processor, so
    // the editor is destroyed first, while the processor it belongs to still exists.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), (int)(900 * 0.713)); // the size rule truncates: 641
}
