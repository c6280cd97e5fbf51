// Cost of the editor's rescaling pass over its registered bitmaps, by editor width, and of the
// background alone; the pass through ResamplingThread (best SIMD path), and with each path forced.
#include "imaging/ResampleImage.h"
#include "kit/ResamplingThread.h"
#include "kit/TonedialAssets.h"
#include "neural/SimdSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
    // The editor width at which a bitmap keeps its own size. The scale is width / 2430: about
    // 0.370 at 900, so images shrink, and about 2.058 at 5000, so they grow.
    constexpr double designWidth = 2430.0;
    constexpr double powerSwitchExtraScale = 1.005;

    struct Widget : hv::HVImageAssetComponent
    {
        Widget (std::initializer_list<const char*> resources, double extraScale)
            : extra (extraScale)
        {
            for (auto* name : resources)
                sourceImages.add (new juce::Image (hv::getTonedialAssetByResourceName (name)));
        }

        double extra;
    };

    /** The editor's registered bitmap widgets, in its order. */
    struct RegisteredSet
    {
        // Images named in one add call share a widget and therefore one scale. Only the power
        // switch has an extra factor.
        RegisteredSet()
        {
            add ({ "PowerSwitchOn_png", "PowerSwitchOff_png", "PowerSwitchOffOn_png", "PowerSwitchOnOff_png" },
                 powerSwitchExtraScale);
            add ({ "background_jpg" });
            add ({ "Switch1_Up_png", "Switch1_Down_png" });
            add ({ "Switch2_Up_png", "Switch2_Down_png" });
            add ({ "delaypanel_jpg" });
            add ({ "Background_change2_png",
                   "Background_change2_hover_png",
                   "Background_change_png",
                   "Background_change_hover_png" });
            add ({ "PingPongOn_png", "PingPongOff_png" });
            add ({ "SyncOn_png", "SyncOff_png" });
            add ({ "PingPongDisabled_jpg" });
        }

        // The list keeps raw pointers. They stay valid as the vector grows, because only the
        // unique_ptrs move and not the widgets.
        void add (std::initializer_list<const char*> resources, double extraScale = 1.0)
        {
            widgets.push_back (std::make_unique<Widget> (resources, extraScale));
            list.add (widgets.back().get());
        }

        // Call this before a pass, which takes its target sizes from these scales. At width 1000
        // the scale is about 0.4115, and about 0.4136 for the power switch.
        void setEditorWidth (int width)
        {
            for (auto& w : widgets)
                w->setScale (width / designWidth * w->extra);
        }

        // Declared before the list, so the widgets outlive the pointers to them.
        std::vector<std::unique_ptr<Widget>> widgets;
        juce::Array<hv::HVImageAssetComponent*> list;
    };

    void setCounters (benchmark::State& state, const RegisteredSet& set)
    {
        double pixels = 0;
        // Counts source pixels, not output, so the figure is the same at every editor width. The
        // cast makes the multiplication run in double, where large images can't overflow an int.
        for (auto& w : set.widgets)
            for (auto* image : w->sourceImages)
                pixels += image->getWidth() * (double)image->getHeight();

        state.counters["source_Mpx"] = pixels / 1.0e6;
    }

    void imageRescalePass (benchmark::State& state)
    {
        RegisteredSet set;
        set.setEditorWidth ((int)state.range (0));

        // Declared after the set, so it is destroyed before the widgets it was given.
        hv::ResamplingThread pass ("Main Resampling Thread", set.list);

        // The pass writes its time to the log; keep it out of the table.
        struct Quiet : juce::Logger
        {
            void logMessage (const juce::String&) override {}
        } quiet;
        juce::Logger::setCurrentLogger (&quiet);

        for (auto _ : state)
        {
            // Called directly, so the pass runs on the benchmark's thread and the iteration lasts
            // until it returns.
            pass.run();
            benchmark::ClobberMemory();
        }

        // The logger is a local object and setCurrentLogger doesn't take ownership, so it must be
        // detached before the function returns.
        juce::Logger::setCurrentLogger (nullptr);
        setCounters (state, set);
        state.SetLabel (
            hv::neural::SimdSupport::getName (hv::neural::SimdSupport::getBestPath (hv::neural::SimdPath::avx2)));
    }

    // Resizes the same images one after another without ResamplingThread, so that the SIMD path
    // can be forced by argument.
    void imageRescalePassPath (benchmark::State& state)
    {
        RegisteredSet set;
        set.setEditorWidth ((int)state.range (0));
        const bool avx2 = state.range (1) != 0;

        // Forcing AVX2 on a CPU without it would hit illegal instructions, so the row is marked as
        // skipped before any resizing.
        if (avx2 && !hv::neural::SimdSupport::isSupported (hv::neural::SimdPath::avx2))
        {
            state.SkipWithError ("no AVX2 on this CPU");
            return;
        }

        for (auto _ : state)
        {
            for (auto& w : set.widgets)
            {
                const double scale = w->scale.load();
                // Target sizes are truncated: a 100-pixel side at scale 0.4115 becomes 41. Each
                // result is a temporary, so allocating and freeing it is part of the time.
                for (auto* image : w->sourceImages)
                    benchmark::DoNotOptimize (hv::resampleImage (*image,
                                                                 (int)(image->getWidth() * scale),
                                                                 (int)(image->getHeight() * scale),
                                                                 "lanczos3",
                                                                 1.0f,
                                                                 avx2));
            }
        }

        setCounters (state, set);
        state.SetLabel (avx2 ? "AVX2" : "SSE");
    }

    void imageRescaleBackground (benchmark::State& state)
    {
        const auto background = hv::getTonedialAssetByResourceName ("background_jpg");
        const int width = (int)state.range (0);
        // Height follows the width's scale to keep the proportions. designWidth is a double, so
        // 900 / 2430 gives 0.370 rather than an integer 0.
        const int height = (int)(background.getHeight() * (width / designWidth));
        const bool avx2 = state.range (1) != 0;

        for (auto _ : state)
            benchmark::DoNotOptimize (hv::resampleImage (background, width, height, "lanczos3", 1.0f, avx2));

        state.SetLabel (
            (juce::String (width) + " x " + juce::String (height) + (avx2 ? " AVX2" : " SSE")).toStdString());
    }
} // namespace

BENCHMARK (imageRescalePass)->Arg (900)->Arg (1000)->Arg (2000)->Arg (5000)->Unit (benchmark::kMillisecond);
// Runs every combination: widths 1000 and 5000, each with SSE (0) and AVX2 (1).
BENCHMARK (imageRescalePassPath)->ArgsProduct ({ { 1000, 5000 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (imageRescaleBackground)->ArgsProduct ({ { 900 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
