#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hv
{
/** The panner of the dry branch in mono-to-stereo use. */
class PannerProcessor
{
public:
    /** Its host parameter "pan": +100 at normalised 0, -100 at normalised 1, whole steps. */
    static std::vector<std::unique_ptr<juce::RangedAudioParameter>> getParameters();

    /** "<" + magnitude below 0, magnitude + ">" above 0, ">C<" at 0. */
    static juce::String panValueToText (float value, int maximumLength);
};
} // namespace hv
