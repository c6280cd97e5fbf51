#pragma once

#include "HVLinkButton.h"
#include "kit/HVPopupWindow.h"
#include "kit/NimbraCentredLabel.h"
#include "theme/HVColors.h"
#include "theme/HVFonts.h"

#include <memory>

namespace hv
{
    /** The about popup: product name, a version line with the processor and operating system, the
        rights line, a link to the maker's web site and the VST trademark notice.

        The processor brand and the system name come from HostEnvironment; the link opens through
        ExternalOpener. Without a maker web address the link is hidden and does nothing. The product
        editor writes the product name into productLabel; everything else is fixed at construction.
    */
    class HVAboutWindow : public HVPopupWindow
    {
    public:
        /** Links to the maker's web site as set when the product was built. */
        HVAboutWindow();
        /** Links to the given web address; empty hides the link. */
        explicit HVAboutWindow (const juce::String& makerWebsite);

        void resizeContent() override;

        /** Fills the version, rights and trademark lines and sets what the link does. */
        void setLabelTexts();

        /** Tells the window whether it runs in the standalone application; the link says where it was
            clicked. */
        void setIsStandalone (bool isStandalone);

        /** The address the link opens: the maker's web address with the campaign query; empty without
            a maker web address. */
        juce::String getLinkAddress() const;

        /** The first word of a processor brand, cut before any "(": "Intel(R) Core(TM) i7" gives
            "Intel". A brand without either is kept whole. */
        static juce::String processorWord (const juce::String& cpuBrand);

        NimbraCentredLabel productLabel { juce::String() };
        NimbraCentredLabel versionLabel { juce::String() };
        NimbraCentredLabel rightsLabel { juce::String() };
        HVLinkButton linkButton;
        NimbraCentredLabel trademarkLabel { trademarkNotice };

        std::shared_ptr<HVFonts> hvFonts = HVFonts::getInstance();
        std::shared_ptr<HVColors> hvColors = HVColors::getInstance();

        static constexpr const char* trademarkNotice =
            "VST is a trademark of Steinberg Media Technologies GmbH, registered in Europe and other countries.";
        static constexpr const char* rightsNotice = "All rights reserved \xc2\xa9 2026 Halvane Digital";
        /** Where the link was clicked, in its query. */
        static constexpr const char* pluginMedium = "plugin";
        static constexpr const char* standaloneMedium = "standalone";

    private:
        const juce::String makerWebsite;
        juce::String medium { pluginMedium };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HVAboutWindow)
    };
} // namespace hv
