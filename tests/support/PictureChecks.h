#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace testing_support
{
    /** Checks for the pictures tests draw: that something was drawn, that the controls a panel shows
        are there and inside it, and that an area shows the art it should. Each returns an assertion
        result that says what it found, for EXPECT_TRUE. */

    /** Passes when the area of the picture (all of it when empty) holds at least minimumColours
        distinct colours: neither empty nor one flat fill. */
    ::testing::AssertionResult
    pictureNotBlank (const juce::Image& picture, juce::Rectangle<int> area = {}, int minimumColours = 16);

    /** Passes when each control is visible (it and its parents up to the panel), not empty, and lies
        inside the area, given in the panel's coordinates; every control is the panel or lies within
        it. */
    ::testing::AssertionResult shownInside (const juce::Component& panel,
                                            juce::Rectangle<int> area,
                                            const std::vector<const juce::Component*>& controls);

    /** The same over the panel's whole bounds, for every child the panel has. */
    ::testing::AssertionResult childrenShownInside (const juce::Component& panel);

    /** Passes when every visible descendant of the panel that has a size, at any depth below visible
        parents, is inside the panel's bounds: nothing it shows is cut off at its edge. */
    ::testing::AssertionResult visibleDescendantsInside (const juce::Component& panel);

    /** The mean colour of an area of a picture (all of it when empty), alpha included. */
    juce::Colour averageColour (const juce::Image& picture, juce::Rectangle<int> area = {});

    /** How many pixels of the area (all of it when empty) have the colour, within tolerance in every
        channel. */
    int pixelsOfColour (const juce::Image& picture, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2);

    /** What a widget drawing the asset stretched into an area of that size over a plain background
        shows. */
    juce::Image assetOver (const juce::Drawable& asset, juce::Rectangle<int> size, juce::Colour background);
    juce::Image assetOver (const juce::Image& asset, juce::Rectangle<int> size, juce::Colour background);

    /** Passes when the area of the picture looks like the expected image (the area's size): both
        cut into cells × cells tiles, each tile's mean colour within tolerance in every channel.
        Tiles rather than pixels, so a sub-pixel offset or another resampling does not count, while a
        missing, blank or wrong picture does. */
    ::testing::AssertionResult areaLooksLike (const juce::Image& picture,
                                              juce::Rectangle<int> area,
                                              const juce::Image& expected,
                                              int cells = 4,
                                              int tolerance = 6);
} // namespace testing_support
