#pragma once

#include "presets/SvgDrawingCatalogue.h"

#include <map>
#include <string>

namespace testing_support
{
    /** A small catalogue of test drawings, installed in place of the embedded resources while it
        lives: each named drawing is a square filled with one colour, so a test can tell by a
        pixel which drawing a widget shows. */
    class TestDrawings
    {
    public:
        /** Resource name (stem + suffix) to fill colour. */
        explicit TestDrawings (std::map<std::string, juce::Colour> drawingsToServe)
            : installed ([this] (const juce::String& name, int& size) { return find (name, size); })
        {
            for (const auto& [name, colour] : drawingsToServe)
                texts[name] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
                              "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#"
                              + colour.toDisplayString (false).toStdString() + "\"/></svg>";
        }

        /** Every preset bar drawing: plain, off, hover and on forms in distinct colours. */
        static std::map<std::string, juce::Colour> presetBarDrawings()
        {
            std::map<std::string, juce::Colour> all;
            for (const auto* stem : { "preset_arrow_icon_l",
                                      "preset_arrow_icon_r",
                                      "undo_icon",
                                      "redo_icon",
                                      "a_button",
                                      "b_button",
                                      "copy_button",
                                      "copy_button2" })
            {
                const std::string s (stem);
                all[s + "_svg"] = juce::Colour (0xFF8A8A80);
                all[s + "_hover_svg"] = juce::Colour (0xFFDFDCB9);
                all[s + "_on_svg"] = juce::Colour (0xFFE0A030);
            }
            return all;
        }

    private:
        const char* find (const juce::String& name, int& size) const
        {
            const auto it = texts.find (name.toStdString());
            if (it == texts.end())
                return nullptr;
            size = (int)it->second.size();
            return it->second.data();
        }

        std::map<std::string, std::string> texts;
        hv::SvgDrawingCatalogue::ScopedOverride installed;
    };
} // namespace testing_support
