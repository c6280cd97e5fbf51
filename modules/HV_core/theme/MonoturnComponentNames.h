/*
 * Declares the text table of the amplifier face, filled once by its constructor and shared through
 * SharedInstance. It repeats many entries of HVComponentNames as separate copies, so a wording
 * change to a shared key has to be made in both constructors to keep them alike.
 */
#pragma once

#include "ComponentText.h"
#include "SharedInstance.h"

namespace hv
{
    /** Names, descriptions and help texts of the one-knob amplifier face and its windows.
        Entries are read by member name; read-only once built. Share the process-wide copy through
        getInstance().
    */
    class MonoturnComponentNames
    {
    public:
        static std::shared_ptr<MonoturnComponentNames> getInstance()
        {
            return SharedInstance<MonoturnComponentNames>::getInstance();
        }

        // Initialisation follows the declaration order below, so keep the initialiser list in that
        // order.
        MonoturnComponentNames();

        ComponentText close;
        ComponentText website;
        ComponentText inputOutputTab;
        ComponentText settingsTab;
        ComponentText tunerMute;
        ComponentText tunerPitch;
        ComponentText gateThreshold;
        ComponentText gateReset;
        ComponentText mono;
        ComponentText stereo;
        ComponentText highQuality;
        ComponentText normalQuality;
        ComponentText oggFormat;
        ComponentText wavFormat;
        ComponentText recordingFolder;
        ComponentText gateOn;
        ComponentText gateOff;
        ComponentText muteOutput;
        ComponentText inputOutput;
        ComponentText settings;
        ComponentText gateSettings;
        ComponentText seeOurProducts;
        ComponentText about;
        ComponentText cab1;
        // Differs from cab1 in its first two texts only; the help text is the same.
        ComponentText cab2;
        ComponentText noCab;
        ComponentText loadCustomIr;
        ComponentText inputLevel;
        ComponentText outputLevel;
        ComponentText gain;
        ComponentText power;
        ComponentText menu;
        ComponentText pedal;
        // Repeats the three texts of pedal, so only the member name tells the two apart.
        ComponentText pedal2;
        ComponentText tuner;
        ComponentText cabMenu;
    };
} // namespace hv
