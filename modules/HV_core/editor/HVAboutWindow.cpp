/*
 * Fills and lays out the about popup. Construction describes the link, writes the label texts,
 * adds the children and then hides the link if there is no maker address; resizeContent() places
 * everything in fractions of the content area. The link's address is put together at the click, so
 * a setIsStandalone() call made after construction still counts.
 */
#include "HVAboutWindow.h"

#include "MakerWebsite.h"
#include "platform/ExternalOpener.h"
#include "platform/HostEnvironment.h"

namespace hv
{
    HVAboutWindow::HVAboutWindow()
        : HVAboutWindow (getMakerWebsite())
    {
    }

    HVAboutWindow::HVAboutWindow (const juce::String& makerWebsiteToUse)
        : linkButton (makerWebsiteToUse)
        , makerWebsite (makerWebsiteToUse)
    {
        const auto& website = componentNames->website;
        linkButton.setName (website.name);
        linkButton.setDescription (website.description);
        linkButton.setHelpText (website.helpText);

        setLabelTexts();

        for (auto* c : { static_cast<juce::Component*> (&productLabel),
                         static_cast<juce::Component*> (&versionLabel),
                         static_cast<juce::Component*> (&rightsLabel),
                         static_cast<juce::Component*> (&trademarkLabel),
                         static_cast<juce::Component*> (&linkButton) })
            addAndMakeVisible (c);

        // Comes after the loop, because addAndMakeVisible() has just made the link visible as
        // well.
        linkButton.setVisible (makerWebsite.isNotEmpty());
    }

    juce::String HVAboutWindow::processorWord (const juce::String& cpuBrand)
    {
        // Trimmed first, since a leading space would make the first cut return nothing. "Intel(R)
        // Core" is cut to "Intel(R)" at the space, then to "Intel" at the bracket.
        return cpuBrand.trim().upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("(", false, false);
    }

    void HVAboutWindow::setIsStandalone (bool isStandalone)
    {
        medium = isStandalone ? standaloneMedium : pluginMedium;
    }

    juce::String HVAboutWindow::getLinkAddress() const
    {
        if (makerWebsite.isEmpty())
            return {};
        return makerWebsite + "?utm_source=App&utm_medium=" + medium + "&utm_campaign=about&utm_id=TonedialVesperVovi";
    }

    void HVAboutWindow::setLabelTexts()
    {
        auto& environment = HostEnvironment::current();
        // Either function may be unset; its text is then empty and the line is still built.
        const auto brand = environment.cpuBrand ? environment.cpuBrand() : juce::String();
        const auto system = environment.operatingSystemName ? environment.operatingSystemName() : juce::String();

        versionLabel.setText (juce::String (JucePlugin_VersionString) + " (" + processorWord (brand) + " x64), "
                                  + system,
                              juce::dontSendNotification);
        rightsLabel.setText (juce::CharPointer_UTF8 (rightsNotice), juce::dontSendNotification);
        trademarkLabel.setText (trademarkNotice, juce::dontSendNotification);

        if (makerWebsite.isEmpty())
        {
            linkButton.onClick = nullptr;
            return;
        }

        linkButton.onClick = [this]
        {
            // The opener refuses anything but a well-formed https address, and says so in the log.
            const juce::URL url (getLinkAddress());
            if (url.isWellFormed())
                ExternalOpener::openUrl (url);
        };
    }

    void HVAboutWindow::resizeContent()
    {
        const auto r = floatLocalBounds;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        const auto cx = x + w / 2.0f;

        const auto d = 0.072f * h;
        // The box is 2.4 font heights tall and centred at 0.39 h: for h = 500, d is 36 and the box
        // runs from 151.8 to 238.2, around 195.
        productLabel.setFloatBounds ({ x, y + 0.39f * h - 1.2f * d, w, 2.4f * d });
        productLabel.setFont (hvFonts->medium.withHeight (d));

        versionLabel.placeCentred (hvFonts->regular, cx, y + 0.6f * h, w, 0.049f * h);
        rightsLabel.placeCentred (hvFonts->bold, cx, y + 0.67f * h, w, 0.048f * h);
        linkButton.setFloatBounds ({ cx - 0.175f * h, y + 0.74f * h - 0.025f * h, 0.35f * h, 0.05f * h });

        const auto noticeHeight = 0.024f * h;
        // Measured up from the bottom edge, so the notice keeps its distance from the panel's
        // inset.
        trademarkLabel.placeCentred (
            hvFonts->light, cx, y + h - panelInset - 1.1f * noticeHeight, 0.8f * w, noticeHeight);
    }
} // namespace hv
