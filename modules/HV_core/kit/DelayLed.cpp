/*
 * Blinks a lamp in time with the delay. Changes of the on/off parameter and change messages from
 * the delay processor both lead to updateTimer, which restarts or stops the timer; each tick then
 * flips lit and repaints. Painting lays the bright picture over the dark one, once as a steady
 * glow and once more while lit. Timer and component work stays on the message thread, so parameter
 * changes from other threads are deferred.
 */
#include "DelayLed.h"

#include "modules/delay/DravinDelayProcessor.h"
#include "resources/BinaryData.h"

#include <cmath>

namespace hv
{
    namespace
    {
        constexpr double fallbackBpm = 120.0;
        // An hour: keeps a crawling tempo from overflowing the timer's whole milliseconds.
        constexpr double longestIntervalMs = 3600000.0;

        // A private decode on every construction: the lamp's pictures stay out of the image cache.
        juce::Image decode (const char* data, int size)
        {
            return juce::ImageFileFormat::loadFrom (data, (size_t)size);
        }

        // Fading works on a separate ARGB copy because multiplyAllAlphas rewrites the pixels in
        // place; on shared pixels each repaint would dim the lamp further.
        juce::Image fadedCopy (const juce::Image& image, float alpha)
        {
            // convertedToFormat hands back the same pixels when the format already matches.
            auto copy = image.getFormat() == juce::Image::ARGB ? image.createCopy()
                                                               : image.convertedToFormat (juce::Image::ARGB);
            copy.multiplyAllAlphas (alpha);
            return copy;
        }
    } // namespace

    // The connected flag is computed from the two stored pointers, so both members must be
    // declared before it. It decides once whether the listeners are registered, and the destructor
    // relies on the same answer.
    DelayLed::DelayLed (DravinDelayProcessor* delay, juce::RangedAudioParameter* delayOn)
        : MonoturnImageToggleButton<TonedialColors> (
            decode (BinaryData::TimeLampOn_png, BinaryData::TimeLampOn_pngSize),
            decode (BinaryData::TimeLampOff_png, BinaryData::TimeLampOff_pngSize))
        , delayProcessor (delay)
        , delayOnParameter (delayOn)
        , connected (isConnected())
    {
        drawNormalWithAlpha = [] (juce::Graphics& g, juce::Image& image, juce::Rectangle<float> area, float alpha)
        { g.drawImage (fadedCopy (image, alpha), area, juce::RectanglePlacement::yTop); };

        simpleDrawResampledWithAlpha = [] (juce::Graphics& g, juce::Image& image, float alpha)
        { g.drawImageAt (fadedCopy (image, alpha), 0, 0); };

        if (!connected)
        {
            juce::Logger::writeToLog ("DelayLed: no delay module or \"Delay-On\" parameter; the lamp stays dark");
            return;
        }

        delayOnParameter->addListener (this);
        delayProcessor->addChangeListener (this);
        // Picks up the current parameter state, since the listeners only report later changes.
        updateTimer();
    }

    DelayLed::~DelayLed()
    {
        // Removing the parameter listener waits for a notification in progress on another thread;
        // whatever it posted is withdrawn after that.
        if (connected)
        {
            delayOnParameter->removeListener (this);
            delayProcessor->removeChangeListener (this);
        }
        stopTimer();
        cancelPendingUpdate();
    }

    bool DelayLed::isConnected() const noexcept
    {
        return delayProcessor != nullptr && delayOnParameter != nullptr && delayProcessor->delayTimeParameter != nullptr
               && delayProcessor->delayNoteParameter != nullptr && delayProcessor->delaySyncParameter != nullptr;
    }

    // The parameter value is normalised to 0..1, so 0.5 and above counts as on.
    bool DelayLed::isDelayOn() const noexcept
    {
        return connected && delayOnParameter->getValue() >= 0.5f;
    }

    //==============================================================================
    double DelayLed::halfPeriodMilliseconds (bool sync, int noteIndex, double bpm, double timeMs) noexcept
    {
        auto period = timeMs;
        if (sync)
        {
            if (!std::isfinite (bpm) || bpm <= 0.0)
                bpm = fallbackBpm;
            period = DravinDelayProcessor::noteLengthMilliseconds (noteIndex, bpm);
        }
        return period * 0.5;
    }

    double DelayLed::getHalfPeriodMilliseconds() const noexcept
    {
        if (!connected)
            return 0.0;

        return halfPeriodMilliseconds (delayProcessor->delaySyncParameter->get(),
                                       delayProcessor->delayNoteParameter->getIndex(),
                                       delayProcessor->currentBpm.load(),
                                       (double)delayProcessor->delayTimeParameter->get());
    }

    // Fast blinking raises the steady glow: the extra term is 0 from the threshold upwards, 0.5 at
    // half the threshold and 1 at zero. It is added to glowAlpha, scaled by maxAlpha and limited
    // to 0..1.
    float DelayLed::getGlowAlpha (double halfPeriodMs) const noexcept
    {
        const auto fast =
            halfPeriodMs >= fastBlinkThresholdMs ? 0.0f : 1.0f - (float)halfPeriodMs / fastBlinkThresholdMs;
        return juce::jlimit (0.0f, 1.0f, (fast + glowAlpha) * maxAlpha);
    }

    //==============================================================================
    void DelayLed::updateTimer()
    {
        if (!isDelayOn())
        {
            stopTimer();
            lit.store (false);
            repaint();
            // Sent without notification, so mirroring the parameter here does not trigger the
            // button's own listeners.
            setToggleState (false, juce::dontSendNotification);
            return;
        }

        const auto halfPeriod = getHalfPeriodMilliseconds();
        juce::Logger::writeToLog ("Timer interval: " + juce::String ((float)halfPeriod));

        // Limited while still a double, before the cast to int: a half period of 30,000,000 ms
        // becomes 3,600,000.
        const auto interval = juce::jlimit ((double)shortestIntervalMs, longestIntervalMs, halfPeriod);
        startTimer ((int)interval);
        // Every restart begins with a lit phase, so a change shows at once instead of after the
        // first interval.
        lit.store (true);
        repaint();
        setToggleState (true, juce::dontSendNotification);
    }

    void DelayLed::timerCallback()
    {
        lit.store (!lit.load());
        repaint();
    }

    void DelayLed::changeListenerCallback (juce::ChangeBroadcaster* source)
    {
        if (connected && source == static_cast<juce::ChangeBroadcaster*> (delayProcessor))
            updateTimer();
    }

    void DelayLed::parameterValueChanged (int, float)
    {
        // Hosts may change parameters from the audio thread, where timers and components must not
        // be touched. On the message thread the update runs directly, and a pending one is
        // cancelled so that it does not restart the blink again.
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            cancelPendingUpdate();
            updateTimer();
        }
        else
        {
            triggerAsyncUpdate();
        }
    }

    //==============================================================================
    void DelayLed::paintButton (juce::Graphics& g, bool, bool)
    {
        const auto on = isDelayOn();
        const auto alpha = getGlowAlpha (getHalfPeriodMilliseconds());
        const auto isLit = lit.load();

        const auto usable = [] (juce::Image* image) { return image != nullptr && image->isValid(); };

        // The rescaled copies are drawn 1:1 at the origin, the source pictures fitted to the
        // bounds; both branches use the same layers, with slot 0 bright and slot 1 dark.
        if (!useSourceImages && resampledImagesReady.load())
        {
            if (auto* dark = resampledImages[1]; usable (dark))
                simpleDrawResampled (g, *dark);

            if (auto* bright = resampledImages[0]; on && usable (bright))
            {
                simpleDrawResampledWithAlpha (g, *bright, alpha);
                // Drawn over the glow rather than instead of it, so the layers add up: alphas of
                // 0.2 and 0.8 would cover 1 - 0.8 * 0.2 = 0.84 of the dark picture. In the dark
                // phase the glow alone remains.
                if (isLit)
                    simpleDrawResampledWithAlpha (g, *bright, maxAlpha);
            }
            return;
        }

        if (auto* dark = sourceImages[1]; usable (dark))
            drawWithRect (g, *dark, floatLocalBounds);

        if (auto* bright = sourceImages[0]; on && usable (bright))
        {
            drawNormalWithAlpha (g, *bright, floatLocalBounds, alpha);
            if (isLit)
                drawNormalWithAlpha (g, *bright, floatLocalBounds, maxAlpha);
        }
    }
} // namespace hv
