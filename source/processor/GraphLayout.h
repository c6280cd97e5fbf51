#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Display layout for the graph editor: follows the main chain from the first node that no
    connection feeds and spreads it down the middle of the canvas. */
void arrangeNodePositions (juce::AudioProcessorGraph& graph);
