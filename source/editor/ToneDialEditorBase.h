#pragma once

#include "editor/CustomIrFolder.h"
#include "editor/CustomIrLoadError.h"
#include "editor/HalvaneEditorBase.h"
#include "kit/BackgroundLedOn.h"
#include "kit/BaseLookAndFeel.h"
#include "kit/BypassButton.h"
#include "kit/BypassLed.h"
#include "kit/CabIRDropDownMenu.h"
#include "kit/CabMenuButton.h"
#include "kit/CustomIrDropdownItem.h"
#include "kit/FloatPrecisionImage.h"
#include "kit/FloatPrecisionLabel.h"
#include "kit/GlacineMicSelectorCombobox.h"
#include "kit/HVSliderValueLabel.h"
#include "kit/HorizontalFader.h"
#include "kit/LevelMeter.h"
#include "kit/MainKnob.h"
#include "kit/MenuButton.h"
#include "kit/MicSelectorLookAndFeel.h"
#include "kit/MonoturnInfoPopupWindow.h"
#include "kit/MonoturnLabel.h"
#include "kit/PedalLampIndicator.h"
#include "kit/ResamplingThread.h"
#include "kit/SilverSwitchButton.h"
#include "platform/HostWindowWatch.h"
#include "processor/GuiStateListener.h"
#include "processor/ToneDialProcessorBase.h"
#include "theme/Fonts.h"
#include "theme/ToneDialComponentNames.h"
#include "theme/TonedialColors.h"

#include <map>
#include <memory>

/** The product line's editor: background, gain knob, power switch, faders, meters, pedal switches and
    lamps, the menu button and the cabinet button with its impulse-response list, on the 2430 × 1733
    design canvas, scaled with the window.

    Config switches the optional parts on or off. Construction runs the base's initEditor(), which
    calls this class's hooks; while it runs, virtual calls reach the versions here, so a derived editor
    repeats what it needs afterwards (updateIndicatorsFromParameters() among it). Message thread only.

    Names is the text table and Colors the colour table; the product uses
    ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>, instantiated in the sources.
*/
template <typename Names, typename Colors>
class ToneDialEditorBase : public hv::HalvaneEditorBase,
                           public juce::Timer,
                           public juce::ComponentListener,
                           public juce::ValueTree::Listener
{
public:
    /** Optional parts of a product's face. */
    struct Config
    {
        bool hasBackgroundLed = false;
        bool hasPowerLed = false;
        bool lampsHaveOffImage = false;
        bool hasSwitch1 = false;
        bool hasSwitch2 = false;
        bool hasLamp1 = false;
        /** Switching the power off fades the indicators too; otherwise they go dark at once. */
        bool fadeWhenSwitchingOff = false;
        /** A click on a lamp clicks its switch. */
        bool lampsClickable = false;
        /** Built-in cabinets: 1 or 2. */
        int cabCount = 1;
    };

    using PowerButton = hv::BypassButton<Colors>;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    ToneDialEditorBase (ToneDialProcessorBase& processor,
                        Config config,
                        std::unique_ptr<PowerButton> powerButton,
                        std::unique_ptr<hv::BypassLed> powerLed);
    ~ToneDialEditorBase() override;

    //==============================================================================
    // Hooks added here; a product editor overrides them.
    virtual void setComponentNames();
    virtual void setFocusOrder();
    virtual void layoutMainControls();
    virtual void layoutLevelControls();
    virtual float getMeterRowY();
    virtual float getInputColumnX();
    virtual float getOutputColumnX();
    virtual void setPowerIndicatorLevel (float level);
    virtual void updateChannelLed (float knobPosition);
    void timerCallback() override;
    /** The meter and channel reactions to GuiState. productGuiStateListener calls it on the message
        thread; the editor never listens to the tree itself, so a write on another thread cannot run it
        there. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    virtual void updateLevelMeters (float inputL, float inputR, float outputL, float outputR, float postGateL);
    virtual void setResampledImagesReady (bool ready);
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    /** In a host, the timer saw the host show the editor's window again after hiding it: the user
        opened the plug-in's window once more (see HostWindowWatch). */
    virtual void hostWindowShownAgain() {}

    //==============================================================================
    // Hooks of the editor base.
    void mouseDown (const juce::MouseEvent& event) override;
    int getControlParameterIndex (juce::Component& component) override;
    float getToolButtonsCentreY() override;
    void createParameterAttachments() override;
    void setLambdas() override;
    void closeEditorPopups() override;
    void addAlwaysVisibleComponents() override;
    void addPopupWindows() override;
    void layoutEditorContents() override;
    void setNotificationDotsVisible (bool visible) override;
    void updateImageDrawingMode() override;
    void rescaleImages() override;
    bool hasExternalDialogOpen() const override;

    //==============================================================================
    void createSliderAttachment (std::unique_ptr<SliderAttachment>& slot,
                                 juce::Slider& slider,
                                 const juce::ParameterID& parameter);
    void createButtonAttachment (std::unique_ptr<ButtonAttachment>& slot,
                                 juce::Button& button,
                                 const juce::ParameterID& parameter);

    /** Brings the indicators to the parameters without fading. */
    void updateIndicatorsFromParameters();

    /** Places the label at the rectangle (whole pixels enclosing it) with its font as high as the label. */
    static void setLabelBoundsAndFont (
        hv::FloatPrecisionLabel& label, const juce::Font& font, float x, float y, float width, float height);

    /** A canvas rectangle scaled to the editor's current size. */
    juce::Rectangle<float> canvasToEditor (float x, float y, float w, float h) const;

    //==============================================================================
    // Timer, fades, lamps.
    void startPowerFade();
    void updatePedalLamps();
    /** Whether the power switch parameter reads on. */
    bool isPowerOn() const;

    //==============================================================================
    // Cabinet and custom impulse responses.
    /** Shows the processor's cabinet choice on the cabinet button and ticks its entry. */
    void updateIrButtonIcon();
    /** Reads the stored custom file's name and, when it exists, its folder's WAV files. */
    void updateCustomIrFolderList();
    /** Rebuilds the list: the cabinet panel, the custom rows, a divider and "No Cab". */
    void populateIrMenu();
    void addCustomIrMenuItems();
    /** Loads a custom file, or marks it chosen when it already is the current one; keepMenu leaves the
        list as it is (it is open). Returns whether the custom file is now the choice; when the
        processor refused the file, lastIrLoadError says why and its message waits for the next tick.
        An empty path does nothing. */
    bool loadExternalIr (const juce::String& path, bool keepMenu);
    /** The list identifier of the current custom file; -1 when it is not listed. */
    int getCustomIrItemId() const;
    /** Ticks one entry of the cabinet menu (none for null) and unticks the others. */
    void selectIrMenuItem (juce::Component* entry);
    void openCustomIrFileBrowser();
    /** The dialog's result: a file to load, or no file when it was cancelled. */
    void onCustomIrFileChosen (const juce::File& file);
    void selectCab1();
    void selectCab2();
    void selectNoCab();
    void selectCustomIr();
    void loadPreviousIrInFolder();
    void loadNextIrInFolder();
    void refreshIrMenuAndReopen();
    void showExternalIrErrors();
    void showIrErrorPopup (const juce::String& text);
    /** The list's choice of an entry (custom row or a folder file). */
    void onIrComboBoxChange();
    /** Closes the impulse-response list and every menu the framework has open. */
    void closeIrList();

    //==============================================================================
    ToneDialProcessorBase& toneDialProcessor;
    juce::Array<hv::HVImageAssetComponent*> imageComponents;

    hv::MonoturnInfoPopupWindow fileTooLargePopup { "File too large" };
    hv::MonoturnInfoPopupWindow unsupportedFileTypePopup { "Unsupported file type" };
    hv::MonoturnInfoPopupWindow irErrorPopup { "Couldn't read file" };
    std::unique_ptr<juce::FileChooser> customIrFileChooser;
    /** From the launch of the desktop's file dialog (a program of its own) to its answer. */
    bool customIrChooserOpen = false;
    /** Opens the file dialog at a start file; tests put a recorder here instead of a dialog. */
    std::function<void (const juce::File& start)> launchCustomIrChooser = [this] (const juce::File& start)
    { launchNativeCustomIrChooser (start); };
    /** Off: the framework's own browser even where zenity or kdialog is installed. */
    bool useNativeCustomIrChooser = true;
    /** The framework's own browser when it is open (a child of the editor), else null. */
    juce::FileChooserDialogBox* findCustomIrBrowser() const;
    /** Fits the framework's own browser, when it is open, inside the editor. */
    void fitCustomIrBrowser();
    juce::AudioFormatManager formatManager;
    hv::HostWindowWatch hostWindowWatch;
    bool standaloneSettingsAdded = false;

    int designWidth = 2430;
    int designHeight = 1733;

    /** Shared by every open product editor; the last one to close resets the default. */
    juce::SharedResourcePointer<hv::BaseLookAndFeel<Colors>> baseLookAndFeel;
    std::shared_ptr<Colors> colours = Colors::getInstance();
    std::shared_ptr<hv::Fonts> productFonts = hv::Fonts::getInstance();
    std::shared_ptr<Names> productComponentNames = Names::getInstance();

    hv::FloatPrecisionImage backgroundImage { hv::getTonedialAsset ("Background") };
    std::unique_ptr<hv::ResamplingThread> resamplingThread;
    hv::MicSelectorLookAndFeel<Colors> micSelectorLookAndFeel;
    hv::CabIRDropDownMenu<Names, Colors> cabIrDropDownMenu;
    hv::GlacineMicSelectorCombobox<Colors> irComboBox { "IRs" };
    juce::PopupMenu customIrSubMenu;
    /** The custom file's folder, its WAV files and whether the file exists. */
    CustomIrFolder customIrFolder;
    hv::CustomIrDropdownItem<Colors> customIrDropdownItem { "CUSTOM IR" };
    bool customIrFlag = false;
    /** Why the last refused load was refused. */
    CustomIrLoadError::Reason lastIrLoadError = CustomIrLoadError::Reason::none;
    /** The message of refused loads until the next tick shows it, so it names the files concerned. */
    juce::String pendingIrMessage;

    hv::MenuButton<Colors> menuButton;
    hv::MainKnob mainKnob { "DialWithRef0", 126 };
    hv::HVSliderValueLabel knobValueLabel {
        colours->text, juce::Colours::black.withAlpha (0.0f), juce::Colours::black.withAlpha (0.3f), 0.75f
    };
    std::unique_ptr<PowerButton> powerButton;
    std::unique_ptr<hv::SilverSwitchButton<Colors>> switch1, switch2;
    hv::CabMenuButton cabMenuButton;
    std::unique_ptr<hv::PedalLampIndicator> lamp1, lamp2;
    std::unique_ptr<hv::BypassLed> powerLed;
    hv::BackgroundLedOn backgroundLed;
    hv::MonoturnLabel inputLabel { "Input Gain", "IN", juce::Justification::right };
    hv::MonoturnLabel outputLabel { "Output Gain", "OUT", juce::Justification::right };
    hv::LevelMeter<Colors> inputMeterL { true }, outputMeterL { true }, inputMeterR { true }, outputMeterR { true };
    hv::HorizontalFader inputFader, outputFader;
    hv::HVSliderValueLabel inputValueLabel {
        colours->text, juce::Colours::black.withAlpha (0.0f), juce::Colours::black.withAlpha (0.3f), 0.75f
    },
        outputValueLabel {
            colours->text, juce::Colours::black.withAlpha (0.0f), juce::Colours::black.withAlpha (0.3f), 0.75f
        };
    bool showSecondInputMeter = false;
    bool showSecondOutputMeter = true;

    bool powerFadeActive = false;
    bool powerFadeUp = true;
    int powerFadeStep = 0;
    int powerFadeDelayTicks = 5;
    int powerFadeDelayCount = 0;

    bool ledFadeActive = false;
    bool ledFadeUp = true;
    int ledFadeStep = 0;

    std::unique_ptr<ButtonAttachment> powerAttachment;
    std::unique_ptr<SliderAttachment> gainAttachment, outputAttachment, inputAttachment;

    Config config;
    GuiStateListener::UpdateFunctions guiStateUpdateFunctions;
    GuiStateListener productGuiStateListener;

    static constexpr int powerFadeSteps = 32;
    static constexpr int ledFadeSteps = 47;

private:
    /** Re-reads the channel counts and input mode into the second meters' visibility. */
    void updateSecondMeters();
    /** Hides the impulse-response list when it is open. */
    void hideIrListIfOpen();

    /** A built-in cabinet (or none) chosen in the menu: the list item and entry that show it. */
    void selectBuiltInCabinet (int value, int itemId, juce::Component* entry);
    /** Loads the folder file after (1) or before (-1) the current one. */
    void stepIrInFolder (int step);
    /** The list identifier that shows a cabinet choice. */
    int itemIdForCabIrValue (int value) const;
    /** Brings the button, the menu's ticks, the panel, the list and the custom row back to the
        cabinet the processor plays, after a choice that did not happen. */
    void showCabinetInUse();
    /** When no file is at path any more: keeps what plays, has the next tick say so and returns true. */
    bool reportIfGone (const juce::String& path);
    /** Reads why the processor refused the file at path, clears its flags and keeps the message. */
    void takeIrLoadError (const juce::String& path);
    void launchNativeCustomIrChooser (const juce::File& start);

    /** The framework's own browser's size as it opened; empty before it first opens. */
    juce::Rectangle<int> customIrBrowserSize;
    /** The editor's edge kept free around the browser, and the smallest size its corner drags to. */
    static constexpr int customIrBrowserMargin = 12;
    static constexpr int customIrBrowserMinimum = 300;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToneDialEditorBase)
};

extern template class ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>;

/** The product line's editor base as the product uses it. */
using ToneDialEditorBaseType = ToneDialEditorBase<hv::ToneDialComponentNames, hv::TonedialColors>;
