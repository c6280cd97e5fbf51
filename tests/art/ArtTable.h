#pragma once

#include <vector>

namespace art
{
    /** How an embedded asset is checked. */
    enum class ArtKind
    {
        jpeg,      // decodes through JUCE at exactly width × height
        png,       // the same, for a PNG
        pngAspect, // a PNG drawn scaled: only width : height is fixed (within 0.5 %)
        svg,       // parses to a drawable whose viewBox has the aspect width : height (within 0.5 %)
        font,      // gives a typeface with a family name
        empty      // present and zero bytes long
    };

    struct ArtEntry
    {
        const char* resource; // catalogue name, e.g. "background_jpg"
        ArtKind kind;
        double width = 0;
        double height = 0;
    };

    /** Every asset the code asks for by name. */
    const std::vector<ArtEntry>& artTable();

    // One filler per family of assets, each in its own file.
    void addFaceArt (std::vector<ArtEntry>&);
    void addKnobArt (std::vector<ArtEntry>&);
    void addIconArt (std::vector<ArtEntry>&);
    void addTunerArt (std::vector<ArtEntry>&);
    void addMetronomeArt (std::vector<ArtEntry>&);
    void addFontArt (std::vector<ArtEntry>&);
} // namespace art
