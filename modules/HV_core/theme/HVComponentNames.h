/*
 * Declares the table of on-screen texts whose values the constructor fills in from literals.
 * getInstance() goes through SharedInstance, so callers that hold the pointer at the same time
 * read the same object. A control with two states has one entry for each, such as gateOn and
 * gateOff, and the reader picks between them. Entries are told apart by member and not by text,
 * since some carry identical wording.
 */
#pragma once

#include "ComponentText.h"
#include "SharedInstance.h"

namespace hv
{
    /** Names, descriptions and help texts of the maker-wide windows and controls: settings, gate,
        recorder, metronome, burger menu and the close buttons of popups. Keys it shares with
        MonoturnComponentNames carry the same texts. Read-only once built; share the process-wide
        copy through getInstance().
    */
    class HVComponentNames
    {
    public:
        static std::shared_ptr<HVComponentNames> getInstance()
        {
            return SharedInstance<HVComponentNames>::getInstance();
        }

        // Members are initialised in the order they are declared below, whatever the order of the
        // initialiser list, so add a new entry at the same place in both.
        HVComponentNames();

        ComponentText close;
        ComponentText website;
        ComponentText mono;
        ComponentText stereo;
        ComponentText highQuality;
        ComponentText normalQuality;
        ComponentText tooltipsOn;
        ComponentText tooltipsOff;
        // A plain string with a single text, unlike the three-text entries around it.
        juce::String tooltipTranslations;
        ComponentText valuePopupsOn;
        ComponentText valuePopupsOff;
        ComponentText oggFormat;
        ComponentText wavFormat;
        ComponentText recordingFolder;
        ComponentText gateOn;
        ComponentText gateOff;
        ComponentText gateThreshold;
        ComponentText gateReset;
        ComponentText muteOutput;
        ComponentText inputOutput;
        ComponentText settings;
        // Carries the same three texts as settings; a change of wording has to be made in both.
        ComponentText generalSettings;
        ComponentText gateSettings;
        ComponentText seeOurProducts;
        ComponentText userManual;
        ComponentText about;
        ComponentText startRecording;
        ComponentText stopRecording;
        ComponentText openRecordingsFolder;
        ComponentText saveRecording;
        ComponentText dontSaveRecording;
        ComponentText cancelDelete;
        ComponentText confirmDelete;
        ComponentText fileName;
        ComponentText metronome;
        ComponentText bpm;
        ComponentText accent;
        ComponentText increaseBpm;
        ComponentText decreaseBpm;
        ComponentText tapTempo;
        ComponentText startMetronome;
        ComponentText stopMetronome;
        ComponentText increaseBeats;
        ComponentText decreaseBeats;
        ComponentText metronomeVolume;
        ComponentText noteValue;
        ComponentText speedTrainer;
        ComponentText metronomeTone;
        // Shares its first text, "Metronome volume", with metronomeVolume; the other two texts
        // differ.
        ComponentText showVolumeSlider;
        ComponentText speedTrainerIncrease;
        // Same texts as speedTrainerIncrease, held separately, as the two interval entries are.
        ComponentText speedTrainerIncrease2;
        ComponentText speedTrainerInterval;
        ComponentText speedTrainerInterval2;
        ComponentText speedTrainerEnabled;
    };
} // namespace hv
