/*
 * Switches between two pages that share one area, according to which of two radio-grouped tabs is
 * on. Both pages stay children all the time and are laid out together; only their visibility
 * changes. The layout also sets the outline thickness and corner size that both paint steps use.
 */
#include "HVTabbedSettingsComponent.h"

#include "HVSettingsComponent.h"

namespace hv
{
    namespace
    {
        constexpr int tabRadioGroup = 522;
        constexpr float tabWidthRatio = 0.19f;
        constexpr float tabHeightRatio = 0.13f;
    } // namespace

    HVTabbedSettingsComponent::HVTabbedSettingsComponent (HVSettingsComponent& settings)
        : settingsPage (&settings)
    {
        for (auto* tab :
             { static_cast<HVSettingsTabButton*> (&inOutTab), static_cast<HVSettingsTabButton*> (&settingsTab) })
        {
            addAndMakeVisible (*tab);
            tab->setRadioGroupId (tabRadioGroup);
            tab->onClick = [this] { showSelectedPage(); };
        }
        // Sends no click, so the visibility that goes with this state is set directly below: one
        // page added visible, the other hidden.
        inOutTab.setToggleState (true, juce::dontSendNotification);

        addAndMakeVisible (inOutPage);
        addChildComponent (*settingsPage);
    }

    HVTabbedSettingsComponent::~HVTabbedSettingsComponent() = default;

    void HVTabbedSettingsComponent::showSelectedPage()
    {
        // The radio group keeps one tab on, so the state of settingsTab is enough to decide for
        // both pages.
        const auto on = settingsTab.getToggleState();
        inOutPage.setVisible (!on);
        settingsPage->setVisible (on);
    }

    void HVTabbedSettingsComponent::showInputOutputPage()
    {
        // The radio group still turns the other tab off, but without a notification onClick does
        // not run, so the page is switched by hand.
        inOutTab.setToggleState (true, juce::dontSendNotification);
        showSelectedPage();
    }

    juce::Rectangle<float> HVTabbedSettingsComponent::panelArea() const
    {
        return floatLocalBounds.reduced (outlineThickness / 2.0f);
    }

    void HVTabbedSettingsComponent::paint (juce::Graphics& g)
    {
        g.setColour (colours->windowBackground);
        g.fillRoundedRectangle (panelArea(), cornerSize);
    }

    // Drawn after the children because the tabs and the input/output page fill square-cornered
    // rectangles, which would otherwise cover the outline where it curves.
    void HVTabbedSettingsComponent::paintOverChildren (juce::Graphics& g)
    {
        g.setColour (colours->panelBackground);
        g.drawRoundedRectangle (panelArea(), cornerSize, outlineThickness);
    }

    void HVTabbedSettingsComponent::resized()
    {
        const auto r = floatLocalBounds;
        const auto w = r.getWidth(), h = r.getHeight();
        const auto t = 0.0025f * h;

        outlineThickness = t;
        cornerSize = 0.005f * h;

        const auto tabWidth = tabWidthRatio * w, tabHeight = tabHeightRatio * h;
        inOutTab.setFloatBounds ({ r.getX() + t, r.getY() + t, tabWidth, tabHeight });
        settingsTab.setFloatBounds ({ r.getX() + t, r.getY() + t + tabHeight, tabWidth, tabHeight });

        // With w = 1000 and t = 2 the tabs are 190 wide and the page runs from 192 to 998, leaving
        // the outline free on the right.
        const juce::Rectangle<float> pageArea {
            r.getX() + t + tabWidth, r.getY() + t, w - 2.0f * t - tabWidth, h - 2.0f * t
        };
        inOutPage.setFloatBounds (pageArea);
        settingsPage->setFloatBounds (pageArea);
    }
} // namespace hv
