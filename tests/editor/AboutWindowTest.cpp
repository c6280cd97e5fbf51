// The about window: the version line from the processor brand and system name, the fixed lines, the
// layout, and the web link, which opens only through the opener and only when well formed.
#include "editor/HVAboutWindow.h"
#include "editor/MakerWebsite.h"
#include "kit/TonedialAssets.h"
#include "platform/HostEnvironment.h"
#include "theme/HVComponentNames.h"

#include "support/PictureChecks.h"
#include "support/StubLauncher.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    /** Puts a processor brand and a system name in place for one test. */
    struct ScopedMachine
    {
        ScopedMachine (const juce::String& brand, const juce::String& system)
        {
            HostEnvironment environment;
            environment.cpuBrand = [brand] { return brand; };
            environment.operatingSystemName = [system] { return system; };
            HostEnvironment::overrideForTests (std::move (environment));
        }
        ~ScopedMachine() { HostEnvironment::resetForTests(); }
    };
} // namespace

TEST (HVAboutWindow, VersionLineTakesTheProcessorWordAndSystemName)
{
    const struct
    {
        const char* brand;
        const char* system;
        const char* line;
    } cases[] = {
        { "Intel(R) Core(TM) i7", "Linux", "1.0.327 (Intel x64), Linux" },
        { "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", "Linux", "1.0.327 (Intel x64), Linux" },
        { "AMD Ryzen 7 5800X", "Linux", "1.0.327 (AMD x64), Linux" },
        { "Apple M2", "Mac OSX 14.5", "1.0.327 (Apple x64), Mac OSX 14.5" },
        { "Cortex-A72", "Linux", "1.0.327 (Cortex-A72 x64), Linux" },
        { "Xeon(R)", "Linux", "1.0.327 (Xeon x64), Linux" },
        { "", "Linux", "1.0.327 ( x64), Linux" },
    };

    for (const auto& c : cases)
    {
        ScopedMachine machine (c.brand, c.system);
        HVAboutWindow about ("");
        EXPECT_EQ (about.versionLabel.getText(), c.line) << c.brand;
    }
}

TEST (HVAboutWindow, FixedLinesAndChildren)
{
    ScopedMachine machine ("AMD Ryzen 7 5800X", "Linux");
    const HVComponentNames names;
    HVAboutWindow about ("https://example.com");

    EXPECT_TRUE (about.productLabel.getText().isEmpty());
    EXPECT_EQ (about.rightsLabel.getText(),
               juce::String (juce::CharPointer_UTF8 ("All rights reserved \xc2\xa9 2026 Halvane Digital")));
    EXPECT_EQ (about.trademarkLabel.getText(),
               "VST is a trademark of Steinberg Media Technologies GmbH, registered in Europe and other countries.");
    EXPECT_EQ (about.linkButton.linkText, "https://example.com");
    EXPECT_EQ (about.linkButton.getName(), names.website.name);
    EXPECT_EQ (about.linkButton.getHelpText(), names.website.helpText);

    // The close button first (the popup base's), then the lines in order, the link last.
    const juce::Component* expected[] = {
        &about.productLabel, &about.versionLabel, &about.rightsLabel, &about.trademarkLabel, &about.linkButton
    };
    const auto first = about.getNumChildComponents() - 5;
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (about.getChildComponent (first + i), expected[i]) << i;
        EXPECT_TRUE (expected[i]->isVisible()) << i;
    }
}

TEST (HVAboutWindow, LinesSitWhereTheLayoutPutsThem)
{
    // An editor 1134 wide: the about window is 800 wide and 0.67 of the editor's height.
    juce::Component editor;
    editor.setSize (1134, 809);
    HVAboutWindow about ("https://example.com");
    editor.addAndMakeVisible (about);
    const juce::Rectangle<float> area { 167.0f, 133.515f, 800.0f, 542.03f };
    about.setFloatBounds (area);

    const auto w = about.floatLocalBounds.getWidth(), h = about.floatLocalBounds.getHeight();
    const auto x = about.floatLocalBounds.getX(), y = about.floatLocalBounds.getY();
    const auto cx = x + w / 2.0f;
    const auto exact = [] (const FloatPrecisionPositioner& p)
    { return p.floatBounds.translated ((float)p.owner->getX(), (float)p.owner->getY()); };
    const auto centred = [] (float centreX, float centreY, float width, float height)
    { return juce::Rectangle<float> (centreX - width / 2.0f, centreY - height / 2.0f, width, height); };

    const auto d = 0.072f * h;
    const struct
    {
        const char* name;
        const FloatPrecisionPositioner& element;
        juce::Rectangle<float> expected;
    } cases[] = {
        { "product", about.productLabel, { x, y + 0.39f * h - 1.2f * d, w, 2.4f * d } },
        { "version", about.versionLabel, centred (cx, y + 0.6f * h, w, 0.049f * h) },
        { "rights", about.rightsLabel, centred (cx, y + 0.67f * h, w, 0.048f * h) },
        { "link", about.linkButton, { cx - 0.175f * h, y + 0.715f * h, 0.35f * h, 0.05f * h } },
        { "trademark",
          about.trademarkLabel,
          centred (cx, y + h - 0.01f * h - 1.1f * 0.024f * h, 0.8f * w, 0.024f * h) },
    };
    for (const auto& c : cases)
    {
        const auto got = exact (c.element);
        EXPECT_NEAR (got.getX(), c.expected.getX(), 1e-3f) << c.name;
        EXPECT_NEAR (got.getY(), c.expected.getY(), 1e-3f) << c.name;
        EXPECT_NEAR (got.getWidth(), c.expected.getWidth(), 1e-3f) << c.name;
        EXPECT_NEAR (got.getHeight(), c.expected.getHeight(), 1e-3f) << c.name;
    }

    EXPECT_NEAR (about.productLabel.getFont().getHeight(), d, 1e-3f);
    EXPECT_NEAR (about.versionLabel.getFont().getHeight(), 0.049f * h, 1e-3f);
    EXPECT_NEAR (about.trademarkLabel.getFont().getHeight(), 0.024f * h, 1e-3f);
}

TEST (HVAboutWindow, LinkCarriesTheCampaignQueryAndOpensThroughTheOpener)
{
    const struct
    {
        bool standalone;
        const char* address;
    } cases[] = {
        { false, "https://example.com?utm_source=App&utm_medium=plugin&utm_campaign=about&utm_id=TonedialVesperVovi" },
        { true,
          "https://example.com?utm_source=App&utm_medium=standalone&utm_campaign=about&utm_id=TonedialVesperVovi" },
    };

    testing_support::ScopedLogCapture log;
    for (const auto& c : cases)
    {
        testing_support::StubLauncher launcher ("about-link");
        HVAboutWindow about ("https://example.com");
        about.setIsStandalone (c.standalone);
        EXPECT_EQ (about.getLinkAddress(), c.address);
        EXPECT_TRUE (about.linkButton.isVisible());

        ASSERT_TRUE (about.linkButton.onClick);
        about.linkButton.onClick();
        ASSERT_TRUE (launcher.waitForCalls (1)) << log.lines().joinIntoString ("\n");
        EXPECT_EQ (launcher.calls().front(), juce::StringArray (c.address));
    }
}

TEST (HVAboutWindow, BadOrMissingAddressOpensNothing)
{
    testing_support::ScopedLogCapture log;
    for (const auto* address : { "not a web address", "http://example.com", "javascript:alert(1)", "-https://x" })
    {
        testing_support::StubLauncher launcher ("about-link");
        HVAboutWindow about (address);
        ASSERT_TRUE (about.linkButton.onClick) << address;
        about.linkButton.onClick();
        testing_support::pumpMessages (300);
        EXPECT_TRUE (launcher.calls().empty()) << address;
    }

    HVAboutWindow without ("");
    EXPECT_FALSE (without.linkButton.isVisible());
    EXPECT_FALSE (without.linkButton.onClick);
    EXPECT_TRUE (without.getLinkAddress().isEmpty());
}

TEST (HVAboutWindow, LinkBrightensUnderThePointer)
{
    HVLinkButton link ("https://example.com");
    // Large enough for the light strokes to cover whole pixels.
    link.setFloatBounds ({ 0.0f, 0.0f, 700.0f, 100.0f });

    const auto brightest = [&] (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, link.getWidth(), link.getHeight(), true);
        {
            juce::Graphics g (image);
            link.paintButton (g, highlighted, down);
        }
        int best = 0;
        for (int py = 0; py < image.getHeight(); ++py)
            for (int px = 0; px < image.getWidth(); ++px)
                if (const auto p = image.getPixelAt (px, py); p.getAlpha() == 0xFF)
                    best = juce::jmax (best, (int)p.getRed());
        return best;
    };

    EXPECT_EQ (brightest (false, false), 0xC8);
    EXPECT_EQ (brightest (true, false), 0xE6);
    EXPECT_EQ (brightest (false, true), 0xE6);
}

TEST (HVAboutWindow, SnapshotShowsTheLinesAndTheLogoOnThePanel)
{
    ScopedMachine machine ("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", "Linux");
    struct Editor : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF141312)); }
    } editor;
    editor.setSize (1134, 809);
    HVAboutWindow about ("https://example.com");
    about.productLabel.setText ("Tonedial - Vesper Vovi", juce::dontSendNotification);
    editor.addAndMakeVisible (about);
    about.setFloatBounds ({ 167.0f, 133.515f, 800.0f, 542.03f });

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_TRUE (testing_support::saveArtefact (image, "about-window.png"));

    EXPECT_TRUE (testing_support::pictureNotBlank (image, about.getBoundsInParent()));
    EXPECT_TRUE (testing_support::childrenShownInside (about));

    // The panel's own colour beside the logo, above the product name.
    const auto background = PopupColors::getInstance()->popupBackground;
    EXPECT_EQ (testing_support::averageColour (image, { 500, 160, 400, 100 }), background);

    // The logo in the panel's top-left corner, 0.69 × 0.38 of the editor's height wide and 1.088 of
    // that high, inside the panel's inset of 0.01 of the window's height.
    const auto side = 0.69f * 0.38f * 809.0f;
    const auto logo = juce::Rectangle<float> (167.0f, 133.515f, side, 1.088f * side)
                          .translated (0.01f * 542.03f, 0.01f * 542.03f)
                          .toNearestInt();
    EXPECT_TRUE (testing_support::areaLooksLike (
        image, logo, testing_support::assetOver (getHVCoreAsset ("SettingsLogo"), logo, background)));
}

TEST (HVAboutWindow, DefaultLinkIsTheBuildsMakerWebsite)
{
    const juce::String built (BUILT_MAKER_WEBSITE);
    EXPECT_EQ (getMakerWebsite(), built);

    HVAboutWindow about;
    EXPECT_EQ (about.linkButton.linkText, built);
    EXPECT_EQ (about.linkButton.isVisible(), built.isNotEmpty());
    EXPECT_EQ (about.getLinkAddress().isEmpty(), built.isEmpty());
}
