// The amplifier heard through the built bundle: a plucked note comes out clean at a low gain
// setting and clearly distorted at the default one. The cabinet stages run in the chain too.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 240; // one second is 200 blocks

    /** A plucked string (Karplus-Strong) at 110 Hz, one second long, peaking near 0.3: the loop is
        filled with a sawtooth and each pass averages neighbours, so the tone decays and darkens. */
    std::vector<float> pluck()
    {
        const auto period = (int)std::lround (rate / 110.0);
        std::vector<float> loop ((size_t)period);
        for (int i = 0; i < period; ++i)
            loop[(size_t)i] = 0.3f * (2.0f * (float)i / (float)period - 1.0f);

        std::vector<float> out ((size_t)rate);
        for (size_t n = 0; n < out.size(); ++n)
        {
            const auto i = n % (size_t)period;
            const auto next = (i + 1) % (size_t)period;
            out[n] = loop[i];
            loop[i] = 0.996f * 0.5f * (loop[i] + loop[next]);
        }
        return out;
    }

    /** The left output of the product for the note, with "Amp Gain" at the given normalised value. */
    std::vector<float> render (float ampGain)
    {
        auto plugin = host::loadProduct (rate, blockSize);
        if (plugin == nullptr)
            return {};

        auto* gain = host::findParameter (*plugin, "Amp Gain");
        if (gain == nullptr)
        {
            ADD_FAILURE() << "no \"Amp Gain\" parameter";
            return {};
        }

        gain->setValueNotifyingHost (ampGain);

        // Without the echoes and the doubled voices the note's own envelope is what is measured.
        for (const auto* name : { "Delay On", "Vibrel On" })
            if (auto* p = host::findParameter (*plugin, name))
                p->setValueNotifyingHost (0.0f);

        plugin->prepareToPlay (rate, blockSize);

        const auto note = pluck();
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (
            juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        for (size_t start = 0; start < note.size(); start += blockSize)
        {
            buffer.clear();
            for (int ch = 0; ch < plugin->getTotalNumInputChannels(); ++ch)
                buffer.copyFrom (ch, 0, note.data() + start, blockSize);

            plugin->processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        plugin->releaseResources();
        return out;
    }

    double rms (const float* x, size_t n)
    {
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i)
            sum += (double)x[i] * x[i];
        return std::sqrt (sum / (double)n);
    }

    double crestFactor (const std::vector<float>& x)
    {
        float peak = 0.0f;
        for (auto v : x)
            peak = std::max (peak, std::abs (v));
        return (double)peak / rms (x.data(), x.size());
    }

    /** How far the level falls over the note: the first 100 ms against the last, in dB. */
    double levelDrop (const std::vector<float>& x)
    {
        const auto window = (size_t)(0.1 * rate);
        return 20.0 * std::log10 (rms (x.data(), window) / rms (x.data() + x.size() - window, window));
    }

    // A linear stage keeps the note's shape: its level falls as the string decays (the input falls
    // by 3.8 dB over the second) and its peaks stand well above its average. A saturated amplifier
    // holds the level up while the string decays and flattens the peaks. Measured through the whole
    // chain: clean, a drop of 3.7 dB and a crest factor of 7.9; driven, 0.0 dB and 1.8.
    TEST (Vst3Amp, TheDefaultGainDistortsAPluckedNoteThatALowGainLeavesClean)
    {
        const auto clean = render (0.1f);   // "Amp Gain" 1
        const auto driven = render (0.67f); // "Amp Gain" 6.7, the default
        ASSERT_EQ (clean.size(), (size_t)rate);
        ASSERT_EQ (driven.size(), (size_t)rate);

        for (const auto* out : { &clean, &driven })
        {
            for (auto v : *out)
                ASSERT_TRUE (std::isfinite (v));
            EXPECT_GT (rms (out->data(), out->size()), 1.0e-3) << "not silent";
        }

        const auto cleanDrop = levelDrop (clean), drivenDrop = levelDrop (driven);
        const auto cleanCrest = crestFactor (clean), drivenCrest = crestFactor (driven);
        RecordProperty ("cleanLevelDropDb", juce::String (cleanDrop, 2).toStdString());
        RecordProperty ("drivenLevelDropDb", juce::String (drivenDrop, 2).toStdString());
        RecordProperty ("cleanCrestFactor", juce::String (cleanCrest, 2).toStdString());
        RecordProperty ("drivenCrestFactor", juce::String (drivenCrest, 2).toStdString());

        EXPECT_GT (cleanDrop, 2.5) << "the low setting follows the string's decay";
        EXPECT_LT (drivenDrop, 0.4 * cleanDrop) << "the default setting compresses it";
        EXPECT_LT (drivenCrest, 0.5 * cleanCrest) << "and flattens its peaks";
        EXPECT_GT (rms (driven.data(), driven.size()), 3.0 * rms (clean.data(), clean.size()));
    }
} // namespace
