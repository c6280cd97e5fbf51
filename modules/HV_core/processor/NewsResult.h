#pragma once

#include <juce_core/juce_core.h>

/** What the store's news document says: the store's current version and the page it points to. A
    producer fills the processor's pending result with one of these once; the editor takes it once. */
struct NewsResult
{
    int storeVersion = 0;
    juce::URL link;
};
