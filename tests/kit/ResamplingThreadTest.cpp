#include "kit/ResamplingThread.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    struct Widget : hv::HVImageAssetComponent
    {
        Widget (double widgetScale, std::initializer_list<juce::Image> images)
        {
            setScale (widgetScale);
            for (const auto& image : images)
                sourceImages.add (new juce::Image (image));
        }
    };

    juce::Image opaque (int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), juce::Colours::orange);
        return image;
    }

    struct SizeCase
    {
        double scale;
        int width, height, expectedWidth, expectedHeight;
    };

    TEST (ResamplingThread, CopiesTakeTheTruncatedScaledSize)
    {
        const SizeCase cases[] = {
            { 0.5, 400, 300, 200, 150 },
            { 0.4167, 127, 10, 52, 4 },
            { 2.06, 30, 20, 61, 41 },
        };

        for (const auto& c : cases)
        {
            Widget widget (c.scale, { opaque (c.width, c.height) });
            hv::ResamplingThread pass ("Main Resampling Thread", { &widget });
            pass.run();

            ASSERT_EQ (widget.resampledImages.size(), 1) << c.scale;
            EXPECT_EQ (widget.resampledImages[0]->getWidth(), c.expectedWidth) << c.scale;
            EXPECT_EQ (widget.resampledImages[0]->getHeight(), c.expectedHeight) << c.scale;
        }
    }

    TEST (ResamplingThread, SkipsNullEntriesAndInvalidImagesAndReplacesOldCopies)
    {
        Widget first (0.5, { opaque (40, 20), juce::Image(), opaque (10, 10) });
        Widget last (0.25, { opaque (80, 40) });
        last.resampledImages.add (new juce::Image (opaque (5, 5)));

        hv::ResamplingThread pass ("Main Resampling Thread", { &first, nullptr, &last });
        pass.run();

        ASSERT_EQ (first.resampledImages.size(), 2);
        EXPECT_EQ (first.resampledImages[0]->getBounds(), juce::Rectangle<int> (20, 10));
        EXPECT_EQ (first.resampledImages[1]->getBounds(), juce::Rectangle<int> (5, 5));
        ASSERT_EQ (last.resampledImages.size(), 1);
        EXPECT_EQ (last.resampledImages[0]->getBounds(), juce::Rectangle<int> (20, 10));
    }

    // A side truncated to 0 is stored as a null copy, which draws nothing.
    TEST (ResamplingThread, ZeroSizedCopyIsStoredNull)
    {
        Widget widget (0.001, { opaque (400, 300) });
        hv::ResamplingThread pass ("Main Resampling Thread", { &widget });
        pass.run();

        ASSERT_EQ (widget.resampledImages.size(), 1);
        EXPECT_TRUE (widget.resampledImages[0]->isNull());
    }

    TEST (ResamplingThread, CompletePassLogsItsTimeAndCallsOnFinished)
    {
        Widget widget (0.5, { opaque (40, 40) });
        hv::ResamplingThread pass ("Main Resampling Thread", { &widget });
        int finished = 0;
        pass.onFinished = [&] { ++finished; };

        testing_support::ScopedLogCapture log;
        pass.run();

        EXPECT_EQ (finished, 1);
        const auto lines = log.lines();
        ASSERT_EQ (lines.size(), 1);
        EXPECT_TRUE (lines[0].startsWith ("Main Resampling Thread took ")) << lines[0];
        EXPECT_TRUE (lines[0].endsWith ("ms")) << lines[0];
        EXPECT_TRUE (lines[0]
                         .fromFirstOccurrenceOf (" took ", false, false)
                         .dropLastCharacters (2)
                         .containsOnly ("0123456789.e-"))
            << lines[0];
    }

    TEST (ResamplingThread, StopRequestEndsThePassSilently)
    {
        Widget widget (0.5, { opaque (40, 40) });
        widget.resampledImages.add (new juce::Image (opaque (7, 7)));

        hv::ResamplingThread pass ("Main Resampling Thread");
        pass.setComponents ({ &widget });
        int finished = 0;
        pass.onFinished = [&] { ++finished; };

        testing_support::ScopedLogCapture log;
        pass.signalThreadShouldExit();
        pass.run();

        EXPECT_EQ (finished, 0);
        EXPECT_TRUE (log.lines().isEmpty());
        ASSERT_EQ (widget.resampledImages.size(), 1);
        EXPECT_EQ (widget.resampledImages[0]->getWidth(), 7);
    }
} // namespace
