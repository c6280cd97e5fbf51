#pragma once

#include "editor/HVAboutWindow.h"
#include "editor/HVBurgerDropDownMenu.h"
#include "editor/MakerWebsite.h"
#include "editor/UserManualMessagePopup.h"
#include "editor/WebsiteNewsManager.h"
#include "kit/MonoturnInfoPopupWindow.h"
#include "kit/NimbraBackgroundVeil.h"
#include "kit/SVGToggleButton.h"
#include "metronome/MetronomeAnimatedIconButton.h"
#include "metronome/MetronomePopupWindow.h"
#include "metronome/MetronomeTrainerPopupWindow.h"
#include "platform/HostKeyboard.h"
#include "practice/MetronomeManager.h"
#include "practice/RecordingFileHandler.h"
#include "processor/GuiStateListener.h"
#include "processor/HalvaneProcessorBase.h"
#include "recorder/ConfirmDeleteRecordingPopupWindow.h"
#include "recorder/RecRedCircleIndicator.h"
#include "recorder/RecordingFolderButton.h"
#include "recorder/RecordingPopupWindow.h"
#include "settings/HVGateSettingsWindow.h"
#include "settings/HVPreferencesWindow.h"
#include "settings/HVSettingsComponent.h"
#include "settings/HVTabbedSettingsWindow.h"
#include "theme/HVComponentNames.h"
#include "theme/HVFonts.h"
#include "tuner/TunerButton.h"
#include "tuner/TunerComponentNames.h"
#include "tuner/TunerPopupWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

namespace hv
{
    /** The maker-wide base of every product editor: the veil behind popups, the burger menu with its
        about, settings or preferences and gate windows, the size rule, the popup bookkeeping and the
        reactions to the quality parameter and to the input channel count.

        Construction builds the members only; the derived constructor then calls initEditor() once,
        which adds the children and runs the hooks in a fixed order. The editor runs in plug-in mode,
        or in standalone mode when the processor's wrapper type is the standalone application; the
        mode is fixed at construction.

        The practice tools (tuner, recorder, metronome) and the standalone application's steps live in
        their own source files, HalvaneEditorBase<Tool>.cpp.
    */
    class HalvaneEditorBase : public juce::AudioProcessorEditor, public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        /** One bit per popup in openPopupMask; 0x10 is unused. */
        enum PopupBit
        {
            tunerPopupBit = 0x01,
            settingsWindowBit = 0x02,
            preferencesWindowBit = 0x04,
            gateWindowBit = 0x08,
            aboutWindowBit = 0x20,
            recordingPopupBit = 0x40,
            metronomePopupBit = 0x80
        };

        /** A popup is never narrower than minimumWidth unless the editor is, and never wider than
            (1 - marginFraction) of the editor. */
        struct PopupSizeRule
        {
            float minimumWidth = 800.0f;
            float marginFraction = 0.1f;
        };

        HalvaneEditorBase (HalvaneProcessorBase& processor,
                           juce::AudioProcessorValueTreeState& parameters,
                           bool hasGate,
                           bool hasDspQualityOption);
        ~HalvaneEditorBase() override;

        /** Second phase of construction: children, callbacks and hooks. Call once, from the most
            derived constructor's first act after its own members exist. */
        void initEditor();

        /** Lays the face out; a size off the aspect first fits the face inside it (see
            fitFaceIntoGivenArea). */
        void resized() override;
        /** The band between the face and the edges of the area the host gave, when they differ. */
        void paint (juce::Graphics& g) override;
        void parentSizeChanged() override;
        /** The bare "r" key: in the standalone application it starts or stops a take (and does nothing
            while a popup is open); in a host the key is left to the host. */
        bool keyPressed (const juce::KeyPress& key) override;

        /** While a popup is open, Tab moves only through the popup (the topmost one over the veil). */
        std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
        /** A popup brought to the front takes the keys from the one below. */
        void childrenChanged() override;
        /** Once the editor sits in a host's window, its clicks leave the keyboard to the host. */
        void parentHierarchyChanged() override;
        /** Desktop-wide, as every mouse event here: in a host, the window that has the keyboard when
            the pointer comes over the editor gets it back after a click (see HostKeyboard), once
            nothing the click opened needs it (see handBackKeyboardWhenFree). */
        void mouseEnter (const juce::MouseEvent& event) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;

        //==============================================================================
        // Overridable operations, in the order products see them.

        /** Vertical centre of the tool buttons row. */
        virtual float getToolButtonsCentreY();
        /** Registered for "DSP-Quality" only; may arrive on any thread. */
        void parameterChanged (const juce::String& parameterID, float newValue) override;
        virtual void layoutBurgerMenu();
        virtual void createParameterAttachments() {}
        virtual void setLambdas() {}
        virtual void backgroundVeilVisibilityChanged (bool isVisible) { juce::ignoreUnused (isVisible); }
        /** The product's own popups; the first step of closeAllPopups(). */
        virtual void closeEditorPopups() {}
        virtual void addAlwaysVisibleComponents() {}
        virtual void addAlwaysVisibleExtras() {}
        virtual void addAlwaysVisibleExtrasLate() {}
        virtual void addPopupWindows() {}
        /** The first layout step of resized(). */
        virtual void layoutEditorContents() {}
        virtual void layoutEditorExtras() {}
        virtual void addPopupExtras() {}
        virtual void hideBackgroundVeil();
        virtual void layoutRecorderComponents();
        virtual void layoutRecorderPopupWindows();
        virtual void layoutMetronomeComponents();
        virtual void layoutMetronomePopupWindows();
        virtual void layoutTunerComponents();
        virtual void layoutTunerPopupWindow();
        virtual void showBurgerMenu();
        virtual void hideBurgerMenu();
        virtual void showGateSettingsWindow();
        virtual void hideGateSettingsWindow();
        /** Runs just before the preferences window is shown. */
        virtual void preparePreferencesWindow() {}
        virtual void openProductsWebPage();
        virtual void setNotificationDotsVisible (bool visible) { juce::ignoreUnused (visible); }
        /** Called when the display's density changes. */
        virtual void updateImageDrawingMode() {}
        /** Called when the display changes and it is not high-density. */
        virtual void rescaleImages() {}
        /** The first hook initEditor() calls. */
        virtual void recordDesignWidth() {}
        /** Runs when the host focus check dismisses the editor's menus. */
        virtual void dismissOnHostFocusLoss() {}
        /** Whether a dialog of the editor's own that is no component of this process (a file
            browser run as a program of its own) is open: the keyboard stays until it closes. */
        virtual bool hasExternalDialogOpen() const { return false; }

        //==============================================================================
        /** Brings the "Audio" section of a settings component up to date with the processor. */
        void refreshAudioSettings (HVSettingsComponent& settings);
        /** The settings component whose "Audio" section follows the processor: the tabbed window's in
            the standalone application, the preferences window's in a host. */
        HVSettingsComponent& getAudioSettingsComponent();

        //==============================================================================
        // Popups and veil.
        void showBackgroundVeil();
        void setPopupFlag (int bit, bool set);
        /** Whether any of the given bits is set. */
        bool isPopupFlagSet (int bits) const;
        /** The veil's click: closes every base popup except the recorder's. */
        void closeAllPopups();
        /** The topmost visible popup over the veil, or null when the veil is down or alone. */
        HVPopupWindow* getTopPopup() const;
        /** While the veil is up, a focus left on the face moves into the top popup (or is given up
            when the popup takes no keys), so no key reaches a control behind the veil. */
        void keepKeysInsideTopPopup();

        void openSettingsWindow();
        void openPreferencesWindow();

        /** Centres and sizes the visible about, settings or preferences, and gate windows. */
        void layoutPopupWindows();
        /** Sizes and centres the preferences window from its settings sections. */
        void layoutPreferencesWindow();

        /** A popup extent that keeps a margin of marginFraction of what is available (none when
            negative), and is at least minimum unless the room is smaller. */
        static float clampPopupSize (float marginFraction, float available, float preferred, float minimum);
        /** The start that makes an element of the given size end where start + extent ends. */
        static float rightEdgeOffset (float start, float extent, float size);

        /** Opens the manual through the desktop; when there is none, or it cannot be opened, the
            message box says why and where. */
        void openUserManual();

        /** Counts timer ticks and runs checkDisplayScale() on every fifteenth. */
        void pollDisplayScale();
        /** Reacts once to a change of the display's physical size or density. */
        void checkDisplayScale();
        /** Dismisses menus when the host takes the focus away; nothing calls it in this product. */
        void checkHostFocus();

        //==============================================================================
        // Practice tools and the standalone application.

        /** Tuner read-out; called on every tick of the product editor's timer. */
        void updateTunerDisplay();
        /** The standalone application's one-time set-up, run from the first timer tick. */
        void runStandaloneSetUpOnce();
        void addStandaloneSettingsComponents();

        //==============================================================================
        HalvaneProcessorBase& processor;
        juce::AudioProcessorValueTreeState& parameters;
        const bool isStandalone;
        bool isAbletonLiveHost = false;
        /** Height over width. */
        float aspectRatio = 0.5f;
        /** Fills the band around the face when the host's window is off the aspect. */
        juce::Colour faceSurroundColour { juce::Colours::black };

        GuiStateListener::UpdateFunctions guiStateUpdateFunctions;
        GuiStateListener guiStateListener;

        NimbraBackgroundVeil backgroundVeil { false, 0.0f };
        std::shared_ptr<HVComponentNames> componentNames = HVComponentNames::getInstance();

        bool standaloneSetUpDone = false;
        const bool hasGate;
        const bool hasDspQualityOption;

        HVBurgerDropDownMenu burgerMenu;
        HVAboutWindow aboutWindow;
        HVTabbedSettingsWindow settingsWindow;
        HVPreferencesWindow preferencesWindow;
        HVGateSettingsWindow gateSettingsWindow;
        UserManualMessagePopup userManualMessagePopup;
        std::shared_ptr<WebsiteNewsManager> websiteNewsManager;

        int lastDisplayWidth = 0;
        int lastDisplayHeight = 0;
        int displayCheckCounter = 0;
        bool isHighDensityDisplay = true;

        std::shared_ptr<HVFonts> fonts;

        float burgerMenuWidthFactor = 0.34336f;
        float burgerMenuScale = 1.0f;
        float burgerMenuTopFactor = 0.05f;
        bool burgerMenuTopAnchored = false;

        bool hadKeyboardFocus = false;
        int hostFocusCheckCounter = 0;

        int openPopupMask = 0;
        PopupSizeRule popupSizeRule;

        //==============================================================================
        // Tuner (HalvaneEditorBaseTuner.cpp).
        std::shared_ptr<TunerComponentNames> tunerComponentNames = TunerComponentNames::getInstance();
        TunerButton tunerButton;
        TunerPopupWindow tunerPopupWindow { parameters };

        //==============================================================================
        // Recorder, standalone only (HalvaneEditorBaseRecorder.cpp).
        /** Opens the folder of "rec-folder-dir" in the file browser; when it is not a directory or
            cannot be opened, the message box says why and names it instead. */
        void openRecordingsFolder();

        RecordingFileHandler recordingFileHandler;
        RecordingPopupWindow recordingPopupWindow;
        ConfirmDeleteRecordingPopupWindow confirmDeleteRecordingPopupWindow;
        SVGToggleButton startRecordingButton { "StartRecording", "rec_svg", "rec_hover_svg" };
        SVGToggleButton stopRecordingButton { "StopRecording", "rec_hover_svg", "rec_hover_svg" };
        RecordingFolderButton recordingFolderButton;
        RecRedCircleIndicator recRedCircleIndicator;
        /** The standalone application's message box: why a take did not start, where a take went
            that its folder refused, a recordings folder that cannot be opened, a file that is not a
            saved state. Like every message box it lies above the other popups. */
        MonoturnInfoPopupWindow recordingMessagePopup { "" };
        /** Messages raised while the message box showed another, in the order they came. */
        juce::StringArray waitingMessages;
        /** The time the default take name is made from. */
        std::function<std::time_t()> recordingClock = [] { return std::time (nullptr); };

        /** What the message box says instead of the save window for a take no audio reached: the device
            had stopped, or (a take stopped within its first block) it had not sent any yet. */
        static constexpr const char* nothingRecordedMessage = "Nothing was recorded: the audio device stopped";
        static constexpr const char* nothingArrivedMessage =
            "Nothing was recorded: the take ended before any audio arrived";

        /** Whether the standalone application's audio device plays now; false without one. */
        bool audioDeviceRuns() const;

        /** The default name the save window offered for the take it waits for. */
        juce::String offeredTakeName;
        /** The name a save in progress was asked for. */
        juce::String savingTakeName;

        /** When the editor goes (the application quits, or a reset replaces it) with a take running,
            waiting in the save window or being saved: finishes the take and keeps it in the
            recordings folder (the recovered-takes folder when that refuses it), and writes where to
            the log. No take is lost unless the user chose "Don't save" and confirmed: one kept nowhere
            stays in the temporary file for the next start. */
        void keepPendingTake();

        /** A take an earlier run could not keep is kept now (see RecordingFileHandler), and the
            message box says where or why not. Part of the standalone application's first tick. */
        void recoverLeftoverTake();

        //==============================================================================
        // Metronome, standalone only (HalvaneEditorBaseMetronome.cpp).
        /** The editor's way to the processor's metronome engine; without an engine (in a host) its
            forwards do nothing and its queries give their defaults. */
        MetronomeManager metronomeManager;
        MetronomePopupWindow metronomePopupWindow;
        MetronomeTrainerPopupWindow metronomeTrainerPopupWindow;
        MetronomeAnimatedIconButton metronomeButton;

        void onMetronomeIconClicked();
        void onMetronomePopupOpened();
        void onMetronomePopupClosed();
        void onMetronomePlayPauseToggled();
        void onMetronomeTapTempo();
        void onMetronomeAccentDotClicked (int dot);
        void onMetronomeNoteClicked();
        void onMetronomeTrainerClicked();
        void onMetronomeSoundClicked();
        void onMetronomeVolumeClicked();
        void onMetronomeBeatsChanged (int beats);
        void onMetronomeClick (int dot);
        void onMetronomeClickAccent (int dot);
        void onMetronomeBpmUpdate (int bpm);
        void onMetronomeBpmSliderChanged (int bpm);
        void onMetronomeVolumeChanged (float decibels);
        void onMetronomePlayClicked();
        void onMetronomePauseClicked();
        void onMetronomeBackgroundClicked();
        void onTrainerPopupOpened();
        void onTrainerPopupClosed();
        void onTrainerToggled (bool on);
        void onTrainerJumpChanged (int bpmStep);
        void onTrainerIntervalChanged (int bars);

        //==============================================================================
        // Standalone application (HalvaneEditorBaseStandalone.cpp).

    private:
        /** In a host, a click on a control must not move the keyboard focus from the host's window
            to the plug-in's: the host's Space and shortcuts keep working. Text fields still take
            the focus, to be typed in. The standalone application keeps the framework's behaviour. */
        void keepClicksFromTakingFocus();
        /** Shows the user manual's message box over the veil, as it has been filled. */
        void showUserManualMessage();
        /** Set as destruction begins. */
        bool closing = false;
        HostKeyboard hostKeyboard;
        /** After a click in a host: the keyboard goes back to the host once the messages the click
            queued have run and no menu, browser or message box of the editor's is open. The
            framework's popup menus close themselves as soon as the process stops being the one in
            front on X, which it counts from the moment its window loses the keyboard: handing it
            back under an open menu would close the menu at once and let the next click through to
            the control beneath. */
        void handBackKeyboardWhenFree();
        /** The last button press was on this editor, or on a menu inside it. */
        bool clickedHere = false;
        /** The face's height at a width: the aspect, rounded down. */
        int faceHeightFor (int width) const;
        /** The widest face whose height fits the given height, at most the given width. */
        int largestFaceWidthWithin (int width, int height) const;
        /** Whatever size the host or a window manager sets, the face takes the largest size at the
            aspect (within the display and host limits) that fits inside it, centred when the editor
            sits in a host's window. Returns true when it moved or resized the editor. */
        bool fitFaceIntoGivenArea();
        /** Asks the host's window, once for each size it gives, to take the face's size, as soon as no
            mouse button is held (see askHostForFaceSizeWhenReleased). */
        void askHostForFaceSize();
        void askHostForFaceSizeWhenReleased();

        /** The bounds the parent last gave the editor, in the parent's coordinates. */
        juce::Rectangle<int> givenArea;
        bool settingFaceBounds = false;
        juce::Point<int> sizeAskedAbout;
        /** In a host whose window first gives a view less room than it reported: the face's size when
            the view was attached, kept until the host first gives it room. */
        std::optional<juce::Point<int>> openingFace;
        bool openingFaceNoted = false;
        /** The size the face was last laid out at. */
        juce::Point<int> laidOutFace;
        /** Sets the face to a size larger than the room given and asks the host's window for it;
            returns true. */
        bool keepFaceAndAskForIt (juce::Point<int> face);
        /** The face keeps such a size until the window has been asked. */
        bool holdingFace = false;
        void setBaseLambdas();
        void setupSettingsWindowLambdas();
        void onInputModeChosen (bool mono);
        void onDspQualityChosen (bool high);

        //==============================================================================
        // Tuner steps (HalvaneEditorBaseTuner.cpp).
        void addTunerComponents();
        void addTunerPopupWindow();
        void closeTunerPopup();
        void onTunerButtonClicked();
        void onTunerPopupOpened();
        void onTunerPopupClosed();
        void onTunerMuteClicked (bool on);
        void onTunerReferenceChanged (float hz);

        //==============================================================================
        // Recorder steps (HalvaneEditorBaseRecorder.cpp).
        void addRecorderComponents();
        void addRecorderPopupWindow();
        void onRecordShortcut();
        void onRecordButtonClicked();
        void onStopButtonClicked();
        void onSaveRecordingClicked (const juce::String& name);
        void onTakeSaved (const RecordingFileHandler::SaveResult& result);
        void onDeleteRecordingConfirmed();
        /** Ticks while a take runs: a take that ended on its own (the sample rate changed) gets the
            save window as if stop had been pressed. */
        void checkTakeStillRunning();
        /** Shows the message box with the message, or queues the message behind the one shown. */
        void showRecordingMessage (const juce::String& message);

        //==============================================================================
        // Metronome steps (HalvaneEditorBaseMetronome.cpp).
        void addMetronomeComponents();
        void addMetronomePopupWindow();
        void closeMetronomeTrainerPopup();
        void closeMetronomePopup();
        /** Brings the window's dots, buttons, beats and sliders in line with the engine. */
        void syncMetronomeControlsWithEngine();
        /** The icon and the window's play and pause buttons show the play state. */
        void showMetronomePlaying (bool playing);

        //==============================================================================
        // Standalone steps (HalvaneEditorBaseStandalone.cpp).

        //==============================================================================

        /** Raised by the parameter listener on any thread (the audio thread for automation), which
            must neither allocate nor lock there; the message thread polls it and refreshes. */
        std::atomic<bool> dspQualityChanged { false };

        struct MessageThreadPoll : juce::Timer
        {
            explicit MessageThreadPoll (std::function<void()> f)
                : onTick (std::move (f))
            {
            }
            void timerCallback() override { onTick(); }
            std::function<void()> onTick;
        };
        MessageThreadPoll dspQualityPoll { [this] { refreshIfDspQualityChanged(); } };
        MessageThreadPoll recordingPoll { [this] { checkTakeStillRunning(); } };
        MessageThreadPoll keyboardHandBackPoll { [this] { handBackKeyboardWhenFree(); } };
        MessageThreadPoll hostSizeRequestPoll { [this] { askHostForFaceSizeWhenReleased(); } };
        void refreshIfDspQualityChanged();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvaneEditorBase)
    };
} // namespace hv
