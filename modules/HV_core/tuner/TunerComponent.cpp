/*
 * Turns a stream of detected frequencies into a note picture, an arc of 21 LEDs and an in-tune
 * arrow. updatePitch reduces each frequency to a note, a deviation in semitones and the nearest
 * LED step, then asks for a repaint; the paint methods only read that state. resized works out the
 * display and LED rectangles they draw into. The reference pitch comes from the slider and is used
 * from the next updatePitch on.
 */
#include "TunerComponent.h"

#include <cmath>

namespace hv
{
    namespace
    {
        // Semitones from A down to the lowest E the note table starts with: n + 41 indexes it.
        constexpr int semitonesFromLowE = 41;

        // Arrow only within 0.75 cent of the note: |deviation x 20 - ledIndex| <= 0.15.
        constexpr float arrowTolerance = 0.15f;

        // y grows downwards, so the centre LED at 0.459 sits higher on screen than the left end at
        // 0.614.
        struct LedPlace
        {
            float x, y, w, h; // fractions of the LED area
        };

        // The arc: symmetric, lowest at the centre LED (10).
        constexpr LedPlace ledPlaces[numTunerLeds] = {
            { 0.093f, 0.614f, 0.043f, 0.114f }, { 0.129f, 0.58f, 0.046f, 0.107f },  { 0.168f, 0.55f, 0.047f, 0.105f },
            { 0.207f, 0.526f, 0.047f, 0.101f }, { 0.246f, 0.507f, 0.046f, 0.098f }, { 0.285f, 0.489f, 0.046f, 0.097f },
            { 0.324f, 0.477f, 0.046f, 0.094f }, { 0.364f, 0.468f, 0.044f, 0.091f }, { 0.403f, 0.462f, 0.045f, 0.088f },
            { 0.442f, 0.459f, 0.045f, 0.086f }, { 0.481f, 0.459f, 0.044f, 0.083f }, { 0.52f, 0.459f, 0.045f, 0.086f },
            { 0.559f, 0.462f, 0.044f, 0.088f }, { 0.598f, 0.468f, 0.045f, 0.091f }, { 0.637f, 0.477f, 0.045f, 0.094f },
            { 0.675f, 0.489f, 0.046f, 0.097f }, { 0.714f, 0.507f, 0.046f, 0.098f }, { 0.753f, 0.526f, 0.045f, 0.101f },
            { 0.791f, 0.55f, 0.046f, 0.105f },  { 0.83f, 0.58f, 0.046f, 0.107f },   { 0.87f, 0.611f, 0.043f, 0.114f },
        };
    } // namespace

    TunerComponent::TunerComponent (juce::AudioProcessorValueTreeState& parameters)
    {
        // The panel reaches the processor only through its owner's callbacks.
        juce::ignoreUnused (parameters);

        // Set here and removed in the destructor, because JUCE requires that no component still
        // uses a look-and-feel when it is destroyed.
        setLookAndFeel (&lookAndFeel);

        for (int i = 0; i < numTunerNotes; ++i)
            noteImages[(size_t)i] = loadNoteImages (i);
        backgroundImage = getTunerImage ("TunerBackground");
        arrowImage = getTunerImage ("TunerArrow");

        muteButton.setName (names->mute.name);
        muteButton.setDescription (names->mute.description);
        muteButton.setHelpText (names->mute.helpText);
        fineTuneSlider.setName (names->tunerPitch.name);
        fineTuneSlider.setDescription (names->tunerPitch.description);
        fineTuneSlider.setHelpText (names->tunerPitch.helpText);
        addAndMakeVisible (muteButton);
        addAndMakeVisible (fineTuneSlider);

        // A drag moves the value from where it stands; a press alone does not make it jump to the
        // pointer.
        fineTuneSlider.setSliderSnapsToMousePosition (false);
        // Steps of one hertz keep the value whole, so the read-out's cast to int loses nothing.
        fineTuneSlider.setRange (400.0, 480.0, 1.0);
        fineTuneSlider.setSkewFactor (1.0);
        fineTuneSlider.onValueChangeExtra = [this]
        {
            // Stored before the owner is told, so an owner that calls updatePitch from its
            // callback already gets the new reference.
            referencePitch = (float)fineTuneSlider.getValue();
            if (onFineTuneValueChange)
                onFineTuneValueChange (referencePitch);
        };

        muteButton.onClick = [this]
        {
            if (muteButtonClicked)
                muteButtonClicked (muteButton.getToggleState());
        };
    }

    TunerComponent::~TunerComponent()
    {
        setLookAndFeel (nullptr);
    }

    void TunerComponent::updatePitch (float frequency)
    {
        // Anything but a finite positive frequency counts as no pitch.
        if (frequency > 0.0f && std::isfinite (frequency))
        {
            // One valid frequency ends the silent state and restarts the count, so only an
            // unbroken run of calls without pitch clears the display.
            noPitch = false;
            noPitchCount = 0;

            // Distance from the reference A in semitones. 442 Hz against 440 gives about 0.079, so
            // nearest is 0 and the index is 41 % 12 = 5, which is A.
            const auto semitones = 12.0f * std::log2 (frequency / referencePitch);
            const auto nearest = std::round (semitones); // halves away from zero

            // Below the table's lowest E the display stays exactly as it was.
            const auto index = ((int)nearest + semitonesFromLowE) % numTunerNotes;
            // The remainder takes the sign of the sum: n = -46 gives -5, which must not reach the
            // arrays.
            if (index < 0)
                return;

            // Lies between -0.5 and 0.5, as nearest is the closest whole semitone.
            deviation = semitones - nearest;

            if (noteNames[(size_t)index] != noteName)
            {
                noteName = noteNames[(size_t)index];
                currentNoteImage = noteImages[(size_t)index];
            }

            // Twenty steps a semitone make one LED worth 5 cents and keep ledIndex within -10 to
            // 10. A deviation of 0.079 gives 1.57, so ledIndex is 2.
            ledIndex = (int)std::round (deviation * 20.0f);
            repaint();
            return;
        }

        if (noPitch)
            return;

        // The last note stays visible through short gaps; the call that brings the count to
        // noPitchCallsToClear clears it.
        if (++noPitchCount < noPitchCallsToClear)
            return;

        noPitchCount = 0;
        noPitch = true;
        // Also makes the next valid note differ from noteName, so its picture is assigned again.
        noteName = "-";
        repaint();
    }

    void TunerComponent::resized()
    {
        const auto r = floatLocalBounds;
        const auto w = r.getWidth(), h = r.getHeight();

        const auto displayWidth = 0.9776728f * w;
        // The height follows from the width, so the background keeps its proportions whatever the
        // component's height.
        displayArea = {
            r.getX() + 0.5f * w - displayWidth / 2.0f, r.getY() + 0.083f * h, displayWidth, 0.27228808f * displayWidth
        };

        ledArea = displayArea.reduced (0.011f * w, 0.037f * h);
        for (size_t i = 0; i < ledRects.size(); ++i)
        {
            const auto& p = ledPlaces[i];
            ledRects[i] = { ledArea.getX() + p.x * ledArea.getWidth(),
                            ledArea.getY() + p.y * ledArea.getHeight(),
                            p.w * ledArea.getWidth(),
                            p.h * ledArea.getHeight() };
        }

        const auto muteHeight = 0.11f * h, muteWidth = 2.57f * muteHeight;
        // Placed by its right edge, at 0.87525 of the width; the button grows to the left as the
        // height increases.
        muteButton.setFloatBounds (
            { r.getX() + 0.87525f * w - muteWidth, r.getY() + 0.789f * h, muteWidth, muteHeight });

        const auto sliderHeight = 0.078f * h;
        fineTuneSlider.setFloatBounds (
            { r.getX() + 0.13f * w, r.getY() + 0.805f * h, 3.8f * sliderHeight, sliderHeight });
    }

    void TunerComponent::paint (juce::Graphics& g)
    {
        g.drawImage (backgroundImage, displayArea, juce::RectanglePlacement::stretchToFit);
    }

    // Runs after the children have been painted, so the arrow, note and LEDs lie on top of them.
    void TunerComponent::paintOverChildren (juce::Graphics& g)
    {
        const auto r = floatLocalBounds;
        const auto w = r.getWidth(), h = r.getHeight();

        if (isArrowShown())
        {
            const auto arrowWidth = 0.024f * w, arrowHeight = 1.143f * arrowWidth;
            g.drawImage (arrowImage,
                         { r.getX() + 0.5f * w - arrowWidth / 2.0f, r.getY() + 0.5872f * h, arrowWidth, arrowHeight },
                         juce::RectanglePlacement::stretchToFit);
        }

        if (noteName != "-" && !noPitch)
        {
            const auto noteHeight = 0.155f * h, noteWidth = 1.481f * noteHeight;
            // The factor 1.481 matches the 160 x 108 picture, so stretching does not distort it.
            // Its left edge lies 0.3 of its width left of the centre line, which puts the
            // picture's middle to the right of it.
            g.drawImage (currentNoteImage,
                         { r.getX() + 0.5f * w - 0.3f * noteWidth,
                           r.getY() + 0.755f * h - noteHeight / 2.0f,
                           noteWidth,
                           noteHeight },
                         juce::RectanglePlacement::stretchToFit);
        }

        drawLeds (g);
    }

    bool TunerComponent::isArrowShown() const noexcept
    {
        // ledIndex 0 alone is not enough: at 440.5 Hz against 440 the scaled deviation is about
        // 0.39, so the centre LED is lit without the arrow. At 440.1 Hz it is about 0.08 and the
        // arrow shows.
        return !noPitch && ledIndex == 0 && noteName != "-"
               && std::abs (deviation * 20.0f - (float)ledIndex) <= arrowTolerance;
    }

    float TunerComponent::getLedLevel (int led) const noexcept
    {
        if (noPitch || led < 0 || led >= numTunerLeds)
            return 0.0f;

        // Offset from the main LED in LED steps, from -0.5 to 0.5. For 442 Hz it is 1.57 - 2 =
        // -0.43, so LED 12 gets 0.57 and its left neighbour, LED 11, gets 0.43. The two levels add
        // up to 1.
        const auto x = deviation * 20.0f - (float)ledIndex;
        const auto main = ledIndex + 10;
        const auto neighbour = x > 0.0f ? ledIndex + 11 : ledIndex + 9;

        if (led == main)
            return 1.0f - std::abs (x);
        if (led == neighbour)
            return std::abs (x);
        return 0.0f;
    }

    void TunerComponent::drawLeds (juce::Graphics& g) const
    {
        for (int led = 0; led < numTunerLeds; ++led)
        {
            // Every LED is drawn on each pass; those at level zero show their dark frame.
            const auto level = getLedLevel (led);
            if (level > 0.0f)
                drawLitLed (g, led, level);
            else
                drawLed (g, led);
        }
    }

    void TunerComponent::drawLed (juce::Graphics& g, int led) const
    {
        drawLedFrame (g, led, 0, 1.0f);
    }

    // The frames cross-fade: a = min (6 v, 3) shows frame floor (a) fading into the next one, so the
    // main LED (v >= 0.5) is always fully lit and its neighbour brightens as the pitch moves over.
    void TunerComponent::drawLitLed (juce::Graphics& g, int led, float level) const
    {
        // Level 0.43 gives a = 2.58: frame 2 at opacity 0.42, then frame 3 at 0.58. At the cap of
        // 3 the blend is zero, so no frame 4 is asked for.
        const auto a = juce::jmin (6.0f * level, 3.0f);
        const auto frame = (int)std::floor (a);
        const auto blend = a - (float)frame;

        drawLedFrame (g, led, frame, 1.0f - blend);
        if (blend > 0.0f)
            drawLedFrame (g, led, frame + 1, blend);
    }

    void TunerComponent::drawLedFrame (juce::Graphics& g, int led, int frame, float opacity) const
    {
        const auto size = getLedFrameSize (led);
        if (frame < 0 || frame >= numLedFrames || opacity <= 0.0f)
            return;

        const auto strip = loadLedImage (led); // found in the image cache
        const juce::Rectangle<int> area { 0, frame * size.getHeight(), size.getWidth(), size.getHeight() };
        // A strip that failed to load or is too short for this frame draws nothing.
        if (!strip.isValid() || !strip.getBounds().contains (area))
            return;

        g.setOpacity (opacity);
        // The clipped image refers to the strip's own pixels, so no frame is copied.
        g.drawImage (strip.getClippedImage (area), ledRects[(size_t)led], juce::RectanglePlacement::stretchToFit);
        // Restored so that the opacity does not carry over to what is drawn next.
        g.setOpacity (1.0f);
    }
} // namespace hv
