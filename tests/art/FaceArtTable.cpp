#include "ArtTable.h"

namespace art
{
    void addFaceArt (std::vector<ArtEntry>& t)
    {
        // The face and the advanced panel, at their design-canvas sizes.
        t.push_back ({ "background_jpg", ArtKind::jpeg, 2430, 1733 });
        t.push_back ({ "background_LED_On_jpg", ArtKind::jpeg, 2430, 447 });
        t.push_back ({ "delaypanel_jpg", ArtKind::jpeg, 2184, 874 });
        t.push_back ({ "PingPongDisabled_jpg", ArtKind::jpeg, 421, 265 });

        // Resampled by the editor: native size = canvas rectangle.
        for (auto* name : { "PowerSwitchOn_png", "PowerSwitchOff_png", "PowerSwitchOnOff_png", "PowerSwitchOffOn_png" })
            t.push_back ({ name, ArtKind::png, 328, 436 });
        t.push_back ({ "Switch1_Up_png", ArtKind::png, 392, 423 });
        t.push_back ({ "Switch1_Down_png", ArtKind::png, 392, 423 });
        t.push_back ({ "Switch2_Up_png", ArtKind::png, 403, 389 });
        t.push_back ({ "Switch2_Down_png", ArtKind::png, 403, 389 });
        t.push_back ({ "SyncOn_png", ArtKind::png, 498, 486 });
        t.push_back ({ "SyncOff_png", ArtKind::png, 498, 486 });
        t.push_back ({ "PingPongOn_png", ArtKind::png, 503, 462 });
        t.push_back ({ "PingPongOff_png", ArtKind::png, 503, 462 });
        for (auto* name : { "Background_change_png",
                            "Background_change_hover_png",
                            "Background_change2_png",
                            "Background_change2_hover_png" })
            t.push_back ({ name, ArtKind::png, 190, 56 });

        // Drawn scaled into their places: at least as large as they ever show.
        t.push_back ({ "PedalLampOn_png", ArtKind::png, 180, 180 });
        t.push_back ({ "PedalLampOff_png", ArtKind::png, 180, 180 });
        t.push_back ({ "Pedal2LampOn_png", ArtKind::png, 180, 178 });
        t.push_back ({ "Pedal2LampOff_png", ArtKind::png, 180, 178 });
        for (auto* name : { "TimeLampOn_png",
                            "TimeLampOff_png",
                            "SpeedLampOn_png",
                            "SpeedLampOff_png",
                            "FaderHandle_png",
                            "FaderHandle_hover_png" })
            t.push_back ({ name, ArtKind::png, 128, 128 });

        // Named by the asset table though this product never shows them.
        t.push_back ({ "Model_SwitchUp_png", ArtKind::png, 120, 150 });
        t.push_back ({ "Model_SwitchDown_png", ArtKind::png, 120, 150 });

        // The power lamp's frames hold no image in this product.
        t.push_back ({ "Lamp_0000_png", ArtKind::empty });
        t.push_back ({ "Lamp_0001_png", ArtKind::empty });
        t.push_back ({ "Lamp_0002_png", ArtKind::empty });
    }
} // namespace art
