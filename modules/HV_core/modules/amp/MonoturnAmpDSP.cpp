#include "MonoturnAmpDSP.h"

#include <algorithm>

void MonoturnAmpDSP::prepareToPlay (double, int) {}

void MonoturnAmpDSP::reset() {}

void MonoturnAmpDSP::process (float*, int)
{
    // Pass-through until the amplifier model is in place.
}

void MonoturnAmpDSP::setKnob (bool, float newKnob) noexcept
{
    knob.store (std::clamp (newKnob, 0.0f, 1.0f));
}
