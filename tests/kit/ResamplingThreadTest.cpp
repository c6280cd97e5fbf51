/*
 * Checks that a pass of ResamplingThread fills each widget's resampledImages with its sourceImages
 * rescaled by the widget's scale. The tests call run() directly, so the results can be read as
 * soon as it returns. Sizes are checked with solid images; content and order are checked against a
 * separate call of resampleImage on each source. The log line and onFinished tell a complete pass
 * from a stopped one, whether the stop was requested beforehand or from another thread. The pass
 * is given plain pointers, so the widgets are declared before it and outlive it.
 */
#include "kit/ResamplingThread.h"
#include "imaging/ResampleImage.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
    struct Widget : hv::HVImageAssetComponent
    {
        Widget (double widgetScale, std::initializer_list<juce::Image> images)
        {
            setScale (widgetScale);
            // A juce::Image is a reference-counted handle, so the new object shares its pixels
            // with the argument. Invalid images are added as well, which lets a test put gaps in
            // the list.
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
        // 127 * 0.4167 = 52.9 must give 52 and 30 * 2.06 = 61.8 must give 61; rounding to nearest
        // would give 53 and 62.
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

        // The invalid middle image leaves no placeholder: source 2 becomes copy 1, so the two
        // arrays match by index only where the sources before are valid.
        ASSERT_EQ (first.resampledImages.size(), 2);
        EXPECT_EQ (first.resampledImages[0]->getBounds(), juce::Rectangle<int> (20, 10));
        EXPECT_EQ (first.resampledImages[1]->getBounds(), juce::Rectangle<int> (5, 5));
        ASSERT_EQ (last.resampledImages.size(), 1);
        EXPECT_EQ (last.resampledImages[0]->getBounds(), juce::Rectangle<int> (20, 10));
    }

    // A side truncated to 0 is stored as a null copy, which draws nothing.
    TEST (ResamplingThread, ZeroSizedCopyIsStoredNull)
    {
        // 400 * 0.001 = 0.4 and 300 * 0.001 = 0.3 both truncate to 0. Unlike an invalid source,
        // this one keeps its place in the list.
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
        // What lies between " took " and the closing "ms" must look like a number; e and - allow a
        // very short time in exponent form, such as 5.0e-4.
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
        // Requested before run(), so the pass finds the request at its start. Even the old 7 x 7
        // copy must survive, so it may not be cleared before the request is looked at.
        pass.signalThreadShouldExit();
        pass.run();

        EXPECT_EQ (finished, 0);
        EXPECT_TRUE (log.lines().isEmpty());
        ASSERT_EQ (widget.resampledImages.size(), 1);
        EXPECT_EQ (widget.resampledImages[0]->getWidth(), 7);
    }

    /** A picture that differs everywhere, so a copy made from the wrong source shows. */
    juce::Image gradient (int width, int height, int seed)
    {
        // Not cleared on creation, since the loops set each pixel. Alpha stays within 128 to 255,
        // so no pixel is transparent enough to lose its colour.
        juce::Image image (juce::Image::ARGB, width, height, false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x,
                                  y,
                                  juce::Colour ((juce::uint8) ((x * 7 + seed * 31) & 255),
                                                (juce::uint8) ((y * 5 + seed * 17) & 255),
                                                (juce::uint8) ((x + y + seed) & 255),
                                                (juce::uint8) (128 + (seed * 13 + x) % 128)));
        return image;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    /** Widgets of mixed sizes and scales, like an editor's list. */
    struct MixedList
    {
        MixedList()
        {
            for (int w = 0; w < 12; ++w)
            {
                // Scales run from 0.3 to 0.85. The first image grows with w from 60 x 40 to 467 x
                // 293 while the second narrows from 300 to 179 px, so the order by size differs
                // from the list order.
                const double scale = 0.3 + 0.05 * w;
                widgets.push_back (std::make_unique<Widget> (
                    scale,
                    std::initializer_list<juce::Image> { gradient (60 + 37 * w, 40 + 23 * w, w),
                                                         gradient (300 - 11 * w, 90, 100 + w) }));
                // The list borrows the pointers; unique_ptr keeps each widget at its address when
                // the vector grows.
                list.add (widgets.back().get());
            }
        }

        std::vector<std::unique_ptr<Widget>> widgets;
        juce::Array<hv::HVImageAssetComponent*> list;
    };

    // The images are shared out among threads largest first; every widget must still get its own
    // copies, in its own order.
    TEST (ResamplingThread, EveryCopyIsItsOwnSourceRescaledInOrder)
    {
        MixedList mixed;
        hv::ResamplingThread pass ("Main Resampling Thread", mixed.list);
        pass.run();

        for (auto& widget : mixed.widgets)
        {
            ASSERT_EQ (widget->resampledImages.size(), 2);
            const double scale = widget->scale.load();
            for (int i = 0; i < 2; ++i)
            {
                const auto& source = *widget->sourceImages[i];
                // The filter and its last argument have to give the same result as the pass does,
                // or the exact comparison fails.
                const auto alone = hv::resampleImage (
                    source, (int)(source.getWidth() * scale), (int)(source.getHeight() * scale), "lanczos3", 1.0f);
                EXPECT_TRUE (samePixels (*widget->resampledImages[i], alone));
            }
        }
    }

    // A stop request from another thread while the images are being made: either the pass had
    // finished (and said so), or it ends silently and each widget holds only finished copies of its
    // leading images.
    TEST (ResamplingThread, StopDuringThePassLeavesOnlyFinishedCopies)
    {
        // The delays aim at different points of the pass, but the timing depends on the machine,
        // so the checks accept both outcomes.
        for (int delayMs : { 0, 1, 3 })
        {
            MixedList mixed;
            hv::ResamplingThread pass ("Main Resampling Thread", mixed.list);
            int finished = 0;
            pass.onFinished = [&] { ++finished; };

            testing_support::ScopedLogCapture log;
            std::thread stopper (
                [&]
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));
                    pass.signalThreadShouldExit();
                });
            pass.run();
            // Joined before the checks, because the stopper refers to `pass`, which must not be
            // destroyed while it runs.
            stopper.join();

            const bool completed = finished == 1;
            EXPECT_EQ (log.lines().size(), completed ? 1 : 0);
            for (auto& widget : mixed.widgets)
            {
                const double scale = widget->scale.load();
                if (completed)
                {
                    EXPECT_EQ (widget->resampledImages.size(), 2);
                }
                // A stopped pass may have left fewer than 2 copies here; index i fits the source
                // because the sources are all valid and the copies are kept without gaps.
                for (int i = 0; i < widget->resampledImages.size(); ++i)
                {
                    const auto& source = *widget->sourceImages[i];
                    EXPECT_EQ (
                        widget->resampledImages[i]->getBounds(),
                        juce::Rectangle<int> ((int)(source.getWidth() * scale), (int)(source.getHeight() * scale)));
                }
            }
        }
    }
    int threadsOfThisProcess()
    {
        // Linux lists each thread of a process as a directory here.
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }

    // The editor that owns the pass is closed at any time after it; a helper thread still parked
    // then would be stopped with the framework's short timeout and, on a busy machine, killed.
    TEST (ResamplingThread, APassLeavesNoHelperThreadBehind)
    {
        MixedList mixed;
        const int before = threadsOfThisProcess();
        {
            hv::ResamplingThread pass ("Main Resampling Thread", mixed.list);
            pass.run();
            ASSERT_EQ (mixed.widgets.front()->resampledImages.size(), 2);
            // Counted while `pass` still exists, so the helpers must have ended by the time run()
            // returns and not only in the destructor.
            EXPECT_EQ (threadsOfThisProcess(), before);
        }
    }
} // namespace
