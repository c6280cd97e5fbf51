#include "MonoturnComponentNames.h"

namespace hv
{
    // One entry a line, each text one literal, so a text can be found as it reads on screen. They are
    // shown as they stand, slips included.
    // clang-format off
    MonoturnComponentNames::MonoturnComponentNames()
        : close { "Close", "Close Window", "Press to close the current window." }
        , website { "Website", "Opens our website", "Visit our website to see the latest releases." }
        , inputOutputTab { "Input / Output", "Open input output tab", "Press to open the input and output settings." }
        , settingsTab { "Settings", "Open settings tab", "Press to open the plugin settings." }
        , tunerMute { "Mute", "Mutes audio", "Mutes the audio while tuning the instrument" }
        , tunerPitch { "Tuner Pitch", "Tuner Pitch value", "Set referefence pitch for the tuner." }
        , gateThreshold { "Gate Threshold", "Gate Threshold value", "Set at which point the gate is activated. Left is more relaxed, right is more aggressive." }
        , gateReset { "Gate Reset", "Reset gate to default", "Resets the gate threshold to factory setting." }
        , mono { "Mono", "Mono mode", "Output audio as a mono signal." }
        , stereo { "Stereo", "Stereo mode", "Output audio as a stereo signal. Useful when input is two different DI signals in stereo." }
        , highQuality { "High", "High Quality", "Use highest quality audio processing" }
        , normalQuality { "Normal (low CPU)", "Normal Quality", "Use normal quality for processing and lower the CPU use" }
        , oggFormat { "ogg", "Save as ogg", "Save recordings in ogg format" }
        , wavFormat { "wav", "Save as wav", "Save recordings in wav format" }
        , recordingFolder { "Recording folder", "Pick recording folder", "Choose where to save recordings" }
        , gateOn { "Gate On", "Enable gate", "Switches the input gate on" }
        , gateOff { "Gate off", "Disable gate", "Switches the input gate off" }
        , muteOutput { "Mute", "Mute output", "Mutes output to prevent feedback loop if I/O is not set up properly." }
        , inputOutput { "Input / Output", "Adjust input, output settings", "Adjust input and output settings, sampling rate, and buffer size" }
        , settings { "Settings", "Adjust general settings", "Adjust general audio settings" }
        , gateSettings { "Gate Settings", "Adjust gate settings", "Set up input gate threshold" }
        , seeOurProducts { "See our products", "Check out the latest releases from Halvane Digital", "Opens the Halvane Digital website in a new browser window." }
        , about { "About", "About window", "Genereal plugin information" }
        , cab1 { "Cab 1", "Use the first cab", "Use the cab matched to this amp by its producer." }
        , cab2 { "Cab 2", "Use the second cab", "Use the cab matched to this amp by its producer." }
        , noCab { "No Cab", "No cab ir", "Don't use cab ir" }
        , loadCustomIr { "Load Custom IR", "Load a custom cab ir", "Load custom ir file from disk" }
        , inputLevel { "Input Level", "Input Level setting", "Set the level of your input signal." }
        , outputLevel { "Output Level", "Output Level setting", "Set the level of your output signal." }
        , gain { "Gain", "Set the amount of amp gain", "Settgs the amount of amp gain and distortion." }
        , power { "Power", "Toggle amp power switch", "Turns the amp on or off." }
        , menu { "Menu", "Menu button", "Menu button with various options." }
        , pedal { "Pedal", "Pedal On/Off", "Switch the pedal on or off." }
        , pedal2 { "Pedal", "Pedal On/Off", "Switch the pedal on or off." }
        , tuner { "Tuner", "Open tuner window", "Opens a floating tuner window." }
        , cabMenu { "Cab Menu", "Open cab menu", "Open cab menu to pick from stock cab, no cab, or custom IR." }
    {
    }
    // clang-format on
} // namespace hv
