#pragma once

namespace art
{
    /** The metronome window's 75 × 75 picture buttons and their hover frame. */
    inline const char* const metronomeButtonDrawings[] = { "button_hover_svg",
                                                           "note_quarter_svg",
                                                           "note_eight_svg",
                                                           "note_sixteenth_svg",
                                                           "note_triplet_svg",
                                                           "speed_trainer_button_svg",
                                                           "speed_trainer_button_on_svg",
                                                           "sound_1_button_svg",
                                                           "sound_2_button_svg",
                                                           "sound_3_button_svg",
                                                           "volume_button_svg",
                                                           "volume_button_on_svg" };
} // namespace art
