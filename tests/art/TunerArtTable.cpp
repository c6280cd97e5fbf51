/*
 * Appends the tuner's pictures to the caller's table, one entry for each picture with its resource
 * name, encoding, and width and height in pixels. Existing entries stay and nothing looks for
 * duplicates, so a second call on the same table would list the pictures twice. Where one picture
 * holds several states, the height is that of the whole stack: two states for the mute switch,
 * four frames for an LED. The tests that cut these stacks apart use the same frame sizes, so a
 * size changed here has to change there too.
 */
#include "ArtTable.h"

namespace art
{
    void addTunerArt (std::vector<ArtEntry>& t)
    {
        t.push_back ({ "tuner_bg_jpg", ArtKind::jpeg, 1600, 436 });
        t.push_back ({ "Arrow_red_56x64_png", ArtKind::png, 56, 64 });
        t.push_back ({ "Dropdown_arrow_24x18_png", ArtKind::png, 24, 18 });
        t.push_back ({ "Updown_arrow_24x18_png", ArtKind::png, 24, 18 });
        // The name gives the size of one state, 198 × 77; two of them stacked make 2 * 77 = 154
        // rows.
        t.push_back ({ "Mute_button_198x77px_png", ArtKind::png, 198, 154 }); // off above, on below

        // Reference-pitch buttons: the aspect of the read-out's buttons once inset.
        t.push_back ({ "finetune_up_normal_png", ArtKind::png, 28, 29 });
        t.push_back ({ "finetune_up_hover_png", ArtKind::png, 28, 29 });
        t.push_back ({ "finetune_up_down_png", ArtKind::png, 28, 29 });
        t.push_back ({ "finetune_down_normal_png", ArtKind::png, 28, 29 });
        t.push_back ({ "finetune_down_hover_png", ArtKind::png, 28, 29 });
        t.push_back ({ "finetune_down_down_png", ArtKind::png, 28, 29 });

        // Note read-outs, in the window's index order.
        for (auto* note : { "E_png",
                            "F_png",
                            "Fsharp_png",
                            "G_png",
                            "Gsharp_png",
                            "A_png",
                            "Asharp_png",
                            "B_png",
                            "C_png",
                            "Csharp_png",
                            "D_png",
                            "Dsharp_png" })
            t.push_back ({ note, ArtKind::png, 160, 108 });

        // LED film strips: four frames stacked, dark to lit.
        t.push_back ({ "Led_n10_100x77px_png", ArtKind::png, 100, 4 * 77 });
        // 4 * 72 = 288 rows for the whole strip; the name gives a single frame.
        t.push_back ({ "Led_n9_107x72px_png", ArtKind::png, 107, 4 * 72 });
        t.push_back ({ "Led_n8_110x71px_png", ArtKind::png, 110, 4 * 71 });
        t.push_back ({ "Led_n7_110x68px_png", ArtKind::png, 110, 4 * 68 });
        t.push_back ({ "Led_n6_108x66px_png", ArtKind::png, 108, 4 * 66 });
        t.push_back ({ "Led_n5_108x65px_png", ArtKind::png, 108, 4 * 65 });
        t.push_back ({ "Led_n4_108x63px_png", ArtKind::png, 108, 4 * 63 });
        t.push_back ({ "Led_n3_104x61px_png", ArtKind::png, 104, 4 * 61 });
        t.push_back ({ "Led_n2_105x59px_png", ArtKind::png, 105, 4 * 59 });
        t.push_back ({ "Led_n1_105x58px_png", ArtKind::png, 105, 4 * 58 });
        // Heights mirror around this middle LED but widths do not: Led_n7 is 110 wide and Led_7 is
        // 105, so one side cannot be copied from the other.
        t.push_back ({ "Led_0_104x56px_png", ArtKind::png, 104, 4 * 56 });
        t.push_back ({ "Led_1_105x58px_png", ArtKind::png, 105, 4 * 58 });
        t.push_back ({ "Led_2_104x59px_png", ArtKind::png, 104, 4 * 59 });
        t.push_back ({ "Led_3_105x61px_png", ArtKind::png, 105, 4 * 61 });
        t.push_back ({ "Led_4_105x63px_png", ArtKind::png, 105, 4 * 63 });
        t.push_back ({ "Led_5_108x65px_png", ArtKind::png, 108, 4 * 65 });
        t.push_back ({ "Led_6_108x66px_png", ArtKind::png, 108, 4 * 66 });
        t.push_back ({ "Led_7_105x68px_png", ArtKind::png, 105, 4 * 68 });
        t.push_back ({ "Led_8_109x71px_png", ArtKind::png, 109, 4 * 71 });
        t.push_back ({ "Led_9_109x72px_png", ArtKind::png, 109, 4 * 72 });
        t.push_back ({ "Led_10_100x77px_png", ArtKind::png, 100, 4 * 77 });
    }
} // namespace art
