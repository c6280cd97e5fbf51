/*
 * Appends the icons, menu entries and popup pictures to the vector it is given. The numbers mean
 * different things by kind: for an SVG they are only a ratio, checked within 0.5 %, while for a
 * PNG they are the exact size in pixels. A picture held in both forms has one entry for each,
 * under separate names, since the table test rejects a name listed twice.
 */
#include "ArtTable.h"

namespace art
{
    void addIconArt (std::vector<ArtEntry>& t)
    {
        // The cabinet button, in its four modes, plain and hovered.
        for (const char* name : { "CAB_1_svg",
                                  "CAB_1_hover_svg",
                                  "CAB_2_svg",
                                  "CAB_2_hover_svg",
                                  "CAB_off_svg",
                                  "CAB_off_hover_svg",
                                  "CAB_IR_svg",
                                  "CAB_IR_hover_svg" })
            t.push_back ({ name, ArtKind::svg, 1.076, 1 });

        // The cabinet menu's entries (the built-in cabinets put "hover" before "menu").
        for (const char* name : { "CAB_1_menu_svg",
                                  "CAB_1_hover_menu_svg",
                                  "CAB_2_menu_svg",
                                  "CAB_2_hover_menu_svg",
                                  "CAB_off_menu_svg",
                                  "CAB_off_menu_hover_svg",
                                  "CAB_IR_menu_svg",
                                  "CAB_IR_menu_hover_svg" })
            t.push_back ({ name, ArtKind::svg, 1, 0.9318182 });

        // Here the width is the unit and the height the fraction, so the shape is about 2.7 times
        // as wide as high.
        t.push_back ({ "Zelta_technology_logo_svg", ArtKind::svg, 1, 0.37055838 });
        // 1.0732 : 1 is 44 : 41 rounded, the same shape as the 132 x 123 bitmaps further down,
        // which are three times 44 x 41.
        t.push_back ({ "SettingsOff_svg", ArtKind::svg, 1.0732, 1 });
        t.push_back ({ "SettingsHover_svg", ArtKind::svg, 1.0732, 1 });
        // With the 0.5 % tolerance, a viewBox 100 high passes at widths from about 269.6 to 272.2.
        t.push_back ({ "rec_svg", ArtKind::svg, 2.709, 1 });
        t.push_back ({ "rec_hover_svg", ArtKind::svg, 2.709, 1 });
        // 1 : 1 asks for a square viewBox of whatever size, not for a single pixel.
        t.push_back ({ "rec_circle_svg", ArtKind::svg, 1, 1 });
        t.push_back ({ "tuner_button_off_svg", ArtKind::svg, 1, 1 });
        t.push_back ({ "tuner_button_on_svg", ArtKind::svg, 1, 1 });
        t.push_back ({ "folder_svg", ArtKind::svg, 1.307, 1 });
        t.push_back ({ "folder_hover_svg", ArtKind::svg, 1.307, 1 });
        // The three metronome pictures share one ratio, so a change of state keeps the shape.
        t.push_back ({ "metronome_button_off_svg", ArtKind::svg, 0.93, 1 });
        t.push_back ({ "metronome_button_on_svg", ArtKind::svg, 0.93, 1 });
        t.push_back ({ "metronome_active_right_svg", ArtKind::svg, 0.93, 1 });

        // Bitmaps of the asset table: the cabinet menu entries and the settings icon (44 : 41).
        for (const char* name : { "CAB_1_menu_png",
                                  "CAB_1_menu_hover_png",
                                  "CAB_2_menu_png",
                                  "CAB_2_menu_hover_png",
                                  "CAB_off_menu_png",
                                  "CAB_off_menu_hover_png",
                                  "CAB_IR_menu_png",
                                  "CAB_IR_menu_hover_png",
                                  "SettingsOff_png",
                                  "SettingsHover_png" })
            t.push_back ({ name, ArtKind::png, 132, 123 });

        // Popups and menus.
        t.push_back ({ "Settings_Logo_png", ArtKind::png, 368, 400 });
        // Unlike the SVGs of the same button above, these must decode at exactly 128 x 128; a
        // larger square would fail.
        t.push_back ({ "tuner_button_off_png", ArtKind::png, 128, 128 });
        t.push_back ({ "tuner_button_on_png", ArtKind::png, 128, 128 });
        t.push_back ({ "MainMenu_Icon_png", ArtKind::png, 96, 96 });
        t.push_back ({ "info_png", ArtKind::png, 96, 96 });
        t.push_back ({ "Delete_button_51x51_png", ArtKind::png, 51, 51 });
    }
} // namespace art
