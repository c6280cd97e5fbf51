#pragma once

#include <juce_core/juce_core.h>

namespace hv
{
    /** The maker's web address as set when the product was built (the TONEDIAL_MAKER_WEBSITE cache
        variable), e.g. "https://example.com"; empty when the build sets none, and then nothing links
        to it. */
    juce::String getMakerWebsite();
} // namespace hv
