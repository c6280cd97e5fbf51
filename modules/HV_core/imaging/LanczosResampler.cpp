/*
 * Rescales an image line by line with a separable Lanczos-3 filter. Creation computes, for each
 * axis, where the taps of a destination sample start and what they weigh, and lays the horizontal
 * weights out for the row kernels. Source lines then go into a ring of buffers that is allocated
 * when the first one is asked for. Once enough lines have been committed, taking a line blends
 * ring rows into one line with the vertical weights and filters that line across into the output
 * buffer. Two counters, lines fed and lines taken, drive both the ring position and the readiness
 * check.
 */
#include "LanczosResampler.h"

#include "LanczosKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace hv
{
    namespace
    {
        constexpr double lanczosLobes = 3.0;
        constexpr double pi = 3.14159265358979323846;

        /** The kernel sampled finely over 0...3, for the many weights an image needs: linear
            interpolation between the samples is off by less than 1e-7, far below what a 4096-step
            result shows, and whole-pixel distances fall on samples. */
        class KernelTable
        {
        public:
            static constexpr int stepsPerPixel = 8192;

            // The highest index ever read is 24576: an x just below 3 has the whole part 24575 and
            // interpolates towards the entry after it. The size, 3 * 8192 + 2 = 24578, covers
            // that.
            KernelTable()
                : samples ((size_t)(lanczosLobes * stepsPerPixel) + 2)
            {
                for (size_t i = 0; i < samples.size(); ++i)
                    samples[i] = LanczosResampler::lanczos3 ((double)i / stepsPerPixel);
            }

            double operator() (double x) const noexcept
            {
                x = std::abs (x) * stepsPerPixel;

                // This also keeps the index below within the table, however large x is.
                if (x >= lanczosLobes * stepsPerPixel)
                    return 0.0;

                const double whole = std::floor (x);
                const auto i = (size_t)whole;
                const double frac = x - whole;

                // A distance that should fall on a sample may miss it by a rounding error.
                // Snapping to the sample returns the exact zeros stored at whole pixels, and
                // makeAxis() can trim only weights that are exactly 0. For example,
                // 0.9999999999999 scales to just under 8192 and takes samples[8192], which is 0,
                // through the second test.
                if (frac < 1.0e-6)
                    return samples[i];

                if (frac > 1.0 - 1.0e-6)
                    return samples[i + 1];

                return samples[i] + (samples[i + 1] - samples[i]) * frac;
            }

        private:
            std::vector<double> samples;
        };

        const KernelTable& getKernelTable()
        {
            // Built on first use, with the language guarding against two threads doing so at once.
            // If its allocation throws, the static stays unbuilt, the next call tries again, and
            // create() turns the exception into null.
            static const KernelTable table;
            return table;
        }

        imaging::LanczosKernels getKernels (neural::SimdPath path) noexcept
        {
            // Any path other than avx2 gets the SSE set, which needs nothing beyond baseline
            // x86-64.
            if (path == neural::SimdPath::avx2)
                return { imaging::avx2::filterColumns, imaging::avx2::filterRow, imaging::avx2::filterRowPacked };

            return { imaging::sse::filterColumns, imaging::sse::filterRow, imaging::sse::filterRowPacked };
        }
    } // namespace

    double LanczosResampler::lanczos3 (double x) noexcept
    {
        x = std::abs (x);

        if (x >= lanczosLobes)
            return 0.0;

        // The formula at the end would divide 0 by 0 here; the kernel's limit at 0 is 1.
        if (x < 1.0e-9)
            return 1.0;

        // Whole-pixel distances give exact zeros, so an unscaled axis needs one tap, not five.
        if (std::abs (x - std::round (x)) < 1.0e-9)
            return 0.0;

        // sinc(x) sinc(x/3) with one sine: sin(pi x) = 3s - 4s^3 where s = sin(pi x / 3).
        const double s = std::sin (pi * x / lanczosLobes);
        // With s substituted, sin(pi x) * sin(pi x / 3) becomes s * s * (3 - 4 s * s), and the
        // factor 3 comes from the x / 3 in the second sinc. At x = 1.5, s is 1 and the result is 3
        // * -1 / (pi * pi * 2.25), about -0.135.
        return lanczosLobes * s * s * (3.0 - 4.0 * s * s) / (pi * pi * x * x);
    }

    std::unique_ptr<LanczosResampler>
    LanczosResampler::create (int srcWidth, int srcHeight, int dstWidth, int dstHeight, const char* filterName)
    {
        return create (srcWidth,
                       srcHeight,
                       dstWidth,
                       dstHeight,
                       filterName,
                       neural::SimdSupport::getBestPath (neural::SimdPath::avx2),
                       floatsPerPixel);
    }

    std::unique_ptr<LanczosResampler> LanczosResampler::create (int srcWidth,
                                                                int srcHeight,
                                                                int dstWidth,
                                                                int dstHeight,
                                                                const char* filterName,
                                                                neural::SimdPath path,
                                                                int inputFloatsPerPixel)
    {
        if (inputFloatsPerPixel != 3 && inputFloatsPerPixel != floatsPerPixel)
            return {};

        // The name is compared exactly, including case.
        if (filterName == nullptr || std::strcmp (filterName, "lanczos3") != 0)
            return {};

        if (srcWidth < 1 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1)
            return {};

        try
        {
            // The constructor is private, so std::make_unique could not call it. The path is
            // resolved before it is stored, so getSimdPath() reports the resolved path and not the
            // requested one.
            std::unique_ptr<LanczosResampler> r (
                new LanczosResampler (srcWidth,
                                      srcHeight,
                                      dstWidth,
                                      dstHeight,
                                      neural::SimdSupport::resolve (path, neural::SimdPath::avx2),
                                      inputFloatsPerPixel));

            r->horizontal = makeAxis (srcWidth, dstWidth);
            r->vertical = makeAxis (srcHeight, dstHeight);

            // A row kernel multiplies a whole pixel by one register of weights. Storing each
            // weight four times lets it load that register directly: weight i fills floats 4i to
            // 4i + 3.
            r->horizontalWeights4.resize (r->horizontal.weights.size() * floatsPerPixel);
            for (size_t i = 0; i < r->horizontal.weights.size(); ++i)
                std::fill_n (r->horizontalWeights4.begin() + (std::ptrdiff_t) (i * floatsPerPixel),
                             floatsPerPixel,
                             r->horizontal.weights[i]);

            if (inputFloatsPerPixel == 3)
            {
                // Weights 2k and 2k + 1 three times each, then two zeros, per group of eight.
                const int taps = r->horizontal.taps;
                // Rounded up, so an odd last tap gets a group of its own whose second half stays 0
                // from the assign below.
                const int pairs = (taps + 1) / 2;
                r->horizontalPairWeights.assign ((size_t)dstWidth * (size_t)pairs * 8, 0.0f);

                for (int x = 0; x < dstWidth; ++x)
                    for (int t = 0; t < taps; ++t)
                    {
                        // Tap t belongs to group t / 2 of its pixel, at float 0 when even and
                        // float 3 when odd. With 7 taps there are 4 groups per pixel: tap 5 fills
                        // floats 3 to 5 of group 2, and tap 6 fills floats 0 to 2 of group 3.
                        float* group =
                            r->horizontalPairWeights.data() + ((size_t)x * (size_t)pairs + (size_t)(t / 2)) * 8;
                        std::fill_n (
                            group + (t % 2) * 3, 3, r->horizontal.weights[(size_t)x * (size_t)taps + (size_t)t]);
                    }
            }

            return r;
        }
        catch (const std::bad_alloc&)
        {
            return {};
        }
    }

    // inputLineFloats is rounded up to a multiple of four because the column pass works in whole
    // registers: 10 pixels of 3 floats make 30, stored as 32.
    LanczosResampler::LanczosResampler (int sw, int sh, int dw, int dh, neural::SimdPath path, int stride)
        : srcWidth (sw)
        , srcHeight (sh)
        , dstWidth (dw)
        , dstHeight (dh)
        , simdPath (path)
        , inputStride (stride)
        , inputLineFloats (((size_t)sw * (size_t)stride + 3) / 4 * 4)
    {
    }

    LanczosResampler::~LanczosResampler() = default;

    // Works out the weights in double precision with a span of its own for each destination
    // sample, then repacks them as floats with one common tap count. For 100 to 50 samples, ratio
    // and widen are 2, support is 6, and a sample away from the edges gets 12 taps.
    LanczosResampler::Axis LanczosResampler::makeAxis (int srcSize, int dstSize)
    {
        const auto& kernel = getKernelTable();
        const double ratio = (double)srcSize / (double)dstSize;
        const double widen = std::max (1.0, ratio); // shrinking widens the kernel
        const double support = lanczosLobes * widen;

        // First pass: each destination sample's weights over source samples, with the taps beyond an
        // edge folded onto the edge sample; the folded range is contiguous and at most maxSpan long.
        const int maxSpan = std::min (srcSize, (int)std::ceil (2.0 * support) + 1);
        std::vector<double> spanWeights ((size_t)dstSize * (size_t)maxSpan);
        std::vector<int> spanFirst ((size_t)dstSize), spanCount ((size_t)dstSize);
        int taps = 1;

        for (int i = 0; i < dstSize; ++i)
        {
            // Maps the centre of destination sample i to source coordinates. From 100 to 50,
            // sample 0 lies at 0.5 * 2 - 0.5 = 0.5, midway between source samples 0 and 1.
            const double centre = (i + 0.5) * ratio - 0.5;
            // The + 1 here and the - 1 below leave out samples exactly support away, where the
            // kernel is 0. At centre 0.5 with support 6, the range is -5 to 6.
            const int lo = (int)std::floor (centre - support) + 1;
            const int hi = (int)std::ceil (centre + support) - 1;
            int first = std::clamp (lo, 0, srcSize - 1);
            const int last = std::clamp (hi, 0, srcSize - 1);
            double* w = spanWeights.data() + (size_t)i * (size_t)maxSpan;
            int count = last - first + 1;

            double sum = 0.0;
            for (int j = lo; j <= hi; ++j)
            {
                const double k = kernel ((j - centre) / widen);
                // Several j can land on the same edge sample, so the weights are added, not
                // assigned. In the example above, -5 to 0 all add to w[0].
                w[std::clamp (j, 0, srcSize - 1) - first] += k;
                sum += k;
            }

            if (std::abs (sum) < 1.0e-12)
            {
                // Cannot happen with Lanczos-3 (the nearest tap alone weighs well above 0); kept so a
                // degenerate case still copies the nearest sample.
                std::fill (w, w + count, 0.0);
                w[std::clamp ((int)std::lround (centre), first, last) - first] = 1.0;
                sum = 1.0;
            }

            // Dividing by the sum makes the weights add up to 1, so an even area keeps its level.
            // The sum includes the folded taps, so this holds at the edges too.
            for (int k = 0; k < count; ++k)
                w[k] /= sum;

            // Zero weights at either end cost taps for nothing.
            while (count > 1 && w[count - 1] == 0.0)
                --count;

            // One tap is always left, even if the remaining weight were 0. On an unscaled axis the
            // five taps shrink to the centre one.
            int skipped = 0;
            while (count - skipped > 1 && w[skipped] == 0.0)
                ++skipped;

            if (skipped > 0)
            {
                // The ranges may overlap; std::copy allows that because the destination begins
                // before the source.
                std::copy (w + skipped, w + count, w);
                first += skipped;
                count -= skipped;
            }

            spanFirst[(size_t)i] = first;
            spanCount[(size_t)i] = count;
            taps = std::max (taps, count);
        }

        // Second pass: a fixed number of taps per sample, so the kernels run without branches; a
        // span near the far edge starts earlier and gets zero weights in front.
        Axis axis;
        axis.taps = taps;
        axis.starts.resize ((size_t)dstSize);
        axis.weights.assign ((size_t)dstSize * (size_t)taps, 0.0f);

        for (int i = 0; i < dstSize; ++i)
        {
            const int first = spanFirst[(size_t)i];
            // taps never exceeds srcSize, so start is not negative and start + taps stays within
            // the source. With srcSize 10, taps 6 and a span of 3 from sample 7, start becomes 4
            // and the weights go to slots 3 to 5, still facing samples 7 to 9.
            const int start = std::min (first, srcSize - taps);
            const double* w = spanWeights.data() + (size_t)i * (size_t)maxSpan;
            float* out = axis.weights.data() + (size_t)i * (size_t)taps + (first - start);
            axis.starts[(size_t)i] = start;

            for (int k = 0; k < spanCount[(size_t)i]; ++k)
                out[k] = (float)w[k];
        }

        return axis;
    }

    bool LanczosResampler::allocateLines() noexcept
    {
        // A filled ring means that all four buffers exist, since the failure path below empties it
        // again.
        if (!ring.empty())
            return true;

        // A failure is remembered for the life of the object, so later calls return at once
        // without trying again.
        if (allocationFailed)
            return false;

        try
        {
            // The lines one destination line needs; the starts only move forward, so a ring this size
            // never drops a line still needed.
            ringSize = vertical.taps;
            // Zeroed, so the padding after each line stays 0; eight floats more for the row pass's
            // reads beyond the last packed pixel.
            ring.resize (inputLineFloats * (size_t)ringSize);
            columnLine.resize (inputLineFloats + 8);

            outputLine.resize ((size_t)dstWidth * floatsPerPixel);
            rowPointers.resize ((size_t)vertical.taps);
            return true;
        }
        catch (const std::bad_alloc&)
        {
            ring = {};
            columnLine = {};
            outputLine = {};
            rowPointers = {};
            allocationFailed = true;
            return false;
        }
    }

    // Does not advance anything: until commitLine() is called, repeated calls return the same
    // slot.
    float* LanczosResampler::getInputLine() noexcept
    {
        if (linesFed >= srcHeight || !allocateLines())
            return nullptr;

        return ring.data() + (size_t)(linesFed % ringSize) * inputLineFloats;
    }

    void LanczosResampler::commitLine() noexcept
    {
        // A commit before the buffers exist, or after the last source line, is ignored, so
        // linesFed never passes srcHeight.
        if (linesFed < srcHeight && !ring.empty())
            ++linesFed;
    }

    bool LanczosResampler::putLine (const float* line) noexcept
    {
        auto* dest = getInputLine();

        if (dest == nullptr)
            return false;

        // Copies the pixels alone and leaves the padding up to inputLineFloats untouched, so line
        // need not be padded.
        std::memcpy (dest, line, (size_t)srcWidth * (size_t)inputStride * sizeof (float));
        commitLine();
        return true;
    }

    const float* LanczosResampler::getNextLine() noexcept
    {
        if (linesTaken >= dstHeight || ring.empty())
            return nullptr;

        const int taps = vertical.taps;
        const int start = vertical.starts[(size_t)linesTaken];

        // Zero-weight taps count as well, so a line can wait for source lines that add nothing to
        // it. makeAxis() keeps start + taps within srcHeight, so this test passes for every
        // destination line once the whole source is fed.
        if (start + taps > linesFed)
            return nullptr;

        // getInputLine() puts source line n into slot n % ringSize, and the same mapping finds it
        // here. With a ring of 6 and start 4, the slots are 4, 5, 0, 1, 2, 3, so row t still meets
        // weight t.
        for (int t = 0; t < taps; ++t)
            rowPointers[(size_t)t] = ring.data() + (size_t)((start + t) % ringSize) * inputLineFloats;

        const auto kernels = getKernels (simdPath);
        // The padding is filtered along with the pixels, which keeps the length a multiple of four
        // as the column kernels need.
        kernels.filterColumns (rowPointers.data(),
                               vertical.weights.data() + (size_t)linesTaken * (size_t)taps,
                               taps,
                               columnLine.data(),
                               (int)inputLineFloats);

        // The pair weights are filled in only for three-float input, so the layout test here has
        // to agree with the one in create().
        if (inputStride == floatsPerPixel)
            kernels.filterRow (columnLine.data(),
                               horizontal.starts.data(),
                               horizontalWeights4.data(),
                               horizontal.taps,
                               outputLine.data(),
                               dstWidth);
        else
            kernels.filterRowPacked (columnLine.data(),
                                     horizontal.starts.data(),
                                     horizontalWeights4.data(),
                                     horizontalPairWeights.data(),
                                     horizontal.taps,
                                     outputLine.data(),
                                     dstWidth);

        // Counted only once a line has been made, so a call that returned null can simply be
        // repeated after more input.
        ++linesTaken;
        return outputLine.data();
    }
} // namespace hv
