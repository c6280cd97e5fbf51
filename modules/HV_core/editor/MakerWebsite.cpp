/*
 * Turns the address macro set at build time into a string without surrounding whitespace.
 */
#include "MakerWebsite.h"

#ifndef TONEDIAL_MAKER_WEBSITE
#define TONEDIAL_MAKER_WEBSITE ""
#endif

namespace hv
{
    juce::String getMakerWebsite()
    {
        return juce::String (TONEDIAL_MAKER_WEBSITE).trim();
    }
} // namespace hv
