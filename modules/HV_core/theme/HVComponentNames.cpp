#include "HVComponentNames.h"

namespace hv
{
    // One entry a line, each text one literal, so a text can be found as it reads on screen. They are
    // shown as they stand, slips included.
    // clang-format off
    HVComponentNames::HVComponentNames()
        : close { "Close", "Close Window", "Press to close the current window." }
        , website { "Website", "Opens our website", "Visit our website to see the latest releases." }
        , mono { "Mono", "Mono mode", "Output audio as a mono signal." }
        , stereo { "Stereo", "Stereo mode", "Output audio as a stereo signal. Useful when input is two different DI signals in stereo." }
        , highQuality { "High", "High Quality", "Use highest quality audio processing" }
        , normalQuality { "Normal (low CPU)", "Normal Quality", "Use normal quality for processing and lower the CPU use" }
        , tooltipsOn { "Tooltips on", "Enable tooltips", "Enable tooltips for all controls" }
        , tooltipsOff { "Tooltips off", "Disable tooltips", "Disable tooltips for all controls" }
        , tooltipTranslations { "Tooltip Translations" }
        , valuePopupsOn { "Value Popups on", "Enable Value Popups", "Enable Value Popups for all controls" }
        , valuePopupsOff { "Value Popups off", "Disable Value Popups", "Disable Value Popups for all controls" }
        , oggFormat { "ogg", "Save as ogg", "Save recordings in ogg format" }
        , wavFormat { "wav", "Save as wav", "Save recordings in wav format" }
        , recordingFolder { "Recording folder", "Pick recording folder", "Choose where to save recordings" }
        , gateOn { "Gate On", "Enable gate", "Switches the input gate on" }
        , gateOff { "Gate off", "Disable gate", "Switches the input gate off" }
        , gateThreshold { "Gate Threshold", "Gate Threshold value", "Set at which point the gate is activated. Left is more relaxed, right is more aggressive." }
        , gateReset { "Gate Reset", "Reset gate to default", "Resets the gate threshold to factory setting." }
        , muteOutput { "Mute", "Mute output", "Mutes output to prevent feedback loop if I/O is not set up properly." }
        , inputOutput { "Input / Output", "Adjust input, output settings", "Adjust input and output settings, sampling rate, and buffer size" }
        , settings { "Settings", "Adjust general settings", "Adjust general audio settings" }
        , generalSettings { "Settings", "Adjust general settings", "Adjust general audio settings" }
        , gateSettings { "Gate Settings", "Adjust gate settings", "Set up input gate threshold" }
        , seeOurProducts { "See our products", "Check out the latest releases from Halvane Digital", "Opens the Halvane Digital website in a new browser window." }
        , userManual { "User Manual", "Open user manual", "Open the user manual in the default pdf reader." }
        , about { "About", "About window", "Genereal plugin information" }
        , startRecording { "Start recording", "Start recording audio", "Press the 'rec' button to start recording the plugin audio. Press again to turn recording." }
        , stopRecording { "Stop recording", "Stop recording audio", "Stop recording the audio signal and save it to file or delete it." }
        , openRecordingsFolder { "Open folder with recordings", "Open folder with recorded ideas", "Open recordings folder in file browser." }
        , saveRecording { "Save recording", "Save the recorded audio", "Save the recorded audio to a local file. The default path can be changed in application preferences." }
        , dontSaveRecording { "Don't save recording", "Dob't save the recorded idea", "Discard the recorded idea and delete forever." }
        , cancelDelete { "Cancel", "Cancel delete", "Cancel deleting recorded audio." }
        , confirmDelete { "Confirm", "Confirm deletion of the recording", "Do not save this idea and delete the recorded audio forever." }
        , fileName { "File name", "Input file name", "Choose a file name for the recording." }
        , metronome { "Metronome", "Open metronome", "Open the metronome window." }
        , bpm { "BPM", "Metronome BPM value", "Metronome beats per minut (BPM) value. This sets the metronome tempo." }
        , accent { "Accent", "Toggle accent beat", "Toggle between accented and normal beat" }
        , increaseBpm { "Increase BPM", "Increase metronome BPM", "Increase metronome BPM value." }
        , decreaseBpm { "Decrease BPM", "Decrease metronome BPM", "Decrease metronome BPM value." }
        , tapTempo { "Tap tempo", "Metronome tap tempo", "Tap the tempo by clicking repeatedly." }
        , startMetronome { "Start", "Start metronome", "Start metronome playback." }
        , stopMetronome { "Stop", "Stop metronome", "Stop metronome playback." }
        , increaseBeats { "Increase beats", "Increase the number of beats", "Add extra beats to construct a different rhythm pattern." }
        , decreaseBeats { "Decrease BPM", "Decrease the number of beats", "Remove beats to construct a different rhythm pattern" }
        , metronomeVolume { "Metronome volume", "Change the metronome volume", "Adjust the metronome playback volume relative to the plugin sound." }
        , noteValue { "Note", "Metronome note value", "Select the note value for the metronome. This will determine how many clicks per beat you hear." }
        , speedTrainer { "Speed Trainer", "Metronome Speed Trainer", "Show the Speed Trainer window." }
        , metronomeTone { "Metronome tone", "Change the metronome tone", "Choose between three different metronome sounds." }
        , showVolumeSlider { "Metronome volume", "Show the metronome volume slider", "Show the metronome volume slider to adjust how loud it plays back." }
        , speedTrainerIncrease { "Speed Trainer BPM increase value", "Number of additional BPM to add with each increase", "Set the value of BPM increase every time the Speed Trainer speeds up." }
        , speedTrainerIncrease2 { "Speed Trainer BPM increase value", "Number of additional BPM to add with each increase", "Set the value of BPM increase every time the Speed Trainer speeds up." }
        , speedTrainerInterval { "Speed Trainer Interval", "The number of bars to play before speeding up", "Set the number of bars that the metronome should play before the BPM gets increased." }
        , speedTrainerInterval2 { "Speed Trainer Interval", "The number of bars to play before speeding up", "Set the number of bars that the metronome should play before the BPM gets increased." }
        , speedTrainerEnabled { "Speed Trainer Enabled", "Enable or disabled the Speed Trainer", "Enable or disabled the Speed Trainer." }
    {
    }
    // clang-format on
} // namespace hv
