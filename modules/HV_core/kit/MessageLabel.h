#pragma once

#include "NimbraLabel.h"

namespace hv
{
    /** A label for text that must be read whole, such as a message box's: the text wraps to the
        label's width at spaces, a word too long for a line (a path) breaks after its separators, and
        fitInto() picks the largest font, up to a preferred height, at which every line shows. Nothing
        is squeezed or cut with an ellipsis, so the end of a message (usually its reason) stays.

        Lines are as high as the font and centred as a block; each line follows the label's
        horizontal justification. */
    class MessageLabel : public NimbraLabel
    {
    public:
        using NimbraLabel::NimbraLabel;

        /** The lines the text takes in the font within the width: the text's own line breaks, then
            breaks at spaces; a word wider than the width breaks after a '/' or '\\', else after a
            '-', '_' or '.', else between characters. */
        static juce::StringArray wrap (const juce::String& text, const juce::Font& font, float width);

        /** Places the label on the area and sets its font to the largest height, at most
            preferredLineHeight and at least minimumLineHeight, at which the wrapped lines fit the
            area's height; a height down to three quarters of the preferred one that keeps every
            paragraph on one line comes first. Returns the lines' total height at that font: more
            than the area's when they do not fit even at the minimum. */
        float fitInto (juce::Rectangle<float> area,
                       const juce::Font& font,
                       float preferredLineHeight,
                       float minimumLineHeight);

        /** The lines as drawn now, at the label's font and width. */
        juce::StringArray getLines() const;

        /** Where the lines are drawn, in the label's coordinates. */
        juce::Rectangle<float> getTextArea() const;

        void paint (juce::Graphics& g) override;

    private:
        float textWidth() const;
    };
} // namespace hv
