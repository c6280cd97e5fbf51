// Properties of the face's pictures beyond their sizes: the greyed ping-pong cut sits seamlessly in
// the panel, the panel's plate sits centred on the face, the pictures of one control agree, and the
// decoded catalogue fits the memory budget.
#include "resources/BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
    // A missing or empty resource gives an invalid image rather than a failure, so callers check
    // isValid themselves.
    juce::Image decodeResource (const char* name)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (name, size);
        if (data == nullptr || size <= 0)
            return {};
        return juce::ImageFileFormat::loadFrom (data, (size_t)size);
    }

    // Mean absolute difference of red, green and blue on the 0 to 255 scale, with alpha left out.
    // (10, 20, 30) against (13, 20, 24) gives (3 + 0 + 6) / 3 = 3.
    double channelDifference (juce::Colour a, juce::Colour b)
    {
        return (std::abs ((int)a.getRed() - (int)b.getRed()) + std::abs ((int)a.getGreen() - (int)b.getGreen())
                + std::abs ((int)a.getBlue() - (int)b.getBlue()))
               / 3.0;
    }

    // Walks the bounds of the first image only, so the answer means equality just for pictures of
    // the same size.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // Counts pixel data alone, without any padding at the end of rows. Formats other than RGB and
    // SingleChannel count as four bytes.
    std::int64_t bytesPerPixel (const juce::Image& image)
    {
        if (image.getFormat() == juce::Image::RGB)
            return 3;
        return image.getFormat() == juce::Image::SingleChannel ? 1 : 4;
    }
} // namespace

TEST (FaceArt, PingPongDisabledBlendsIntoThePanelAtItsPlace)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto panel = decodeResource ("delaypanel_jpg");
    const auto disabled = decodeResource ("PingPongDisabled_jpg");
    ASSERT_TRUE (panel.isValid());
    ASSERT_TRUE (disabled.isValid());

    // Where the editor shows it: canvas (1873, 1209) on a panel placed at (246, 684).
    constexpr int panelX = 1627, panelY = 525, border = 8;
    // The offset is the canvas position less the panel's: 1873 - 246 = 1627 and 1209 - 684 = 525.
    // With a cut of 421 x 265 the far corner is at (2048, 790), inside the 2184 x 874 panel, so
    // each pixel read below exists.
    ASSERT_LE (panelX + disabled.getWidth(), panel.getWidth());
    ASSERT_LE (panelY + disabled.getHeight(), panel.getHeight());

    // Border and interior are averaged apart because they must meet opposite demands. At 421 x 265
    // the 8 px frame holds 10720 pixels and the interior 100845, so a single mean would be ruled
    // by the interior.
    double edgeSum = 0.0, innerSum = 0.0;
    int edgeCount = 0, innerCount = 0;
    for (int y = 0; y < disabled.getHeight(); ++y)
        for (int x = 0; x < disabled.getWidth(); ++x)
        {
            const double d = channelDifference (disabled.getPixelAt (x, y), panel.getPixelAt (panelX + x, panelY + y));
            const bool onEdge =
                x < border || y < border || x >= disabled.getWidth() - border || y >= disabled.getHeight() - border;
            (onEdge ? edgeSum : innerSum) += d;
            ++(onEdge ? edgeCount : innerCount);
        }

    // The frame has to match the panel closely, while the interior has to differ from it; a plain
    // copy of the panel would pass the first check and fail the second.
    EXPECT_LE (edgeSum / edgeCount, 4.0) << "the cut's border shows a seam against the panel";
    EXPECT_GT (innerSum / innerCount, 2.0) << "the cut shows nothing different from the bare panel";
}

TEST (FaceArt, PanelPictureHoldsACentredPlateOnTheBareFace)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto panel = decodeResource ("delaypanel_jpg"), background = decodeResource ("background_jpg");
    ASSERT_TRUE (panel.isValid() && background.isValid());

    // The picture fills the canvas rectangle (246, 684, 2184, 874), which runs to the face's right
    // edge; the plate keeps the 246 px margin on the right as well, so it ends 2430 - 2 x 246 px in.
    constexpr int panelX = 246, panelY = 684, plateWidth = 2430 - 2 * panelX, shadowReach = 24;
    // 2430 - 246 = 2184, so the last column read from the background is 2429. A wider picture
    // would be compared with pixels beyond the face.
    ASSERT_EQ (panel.getWidth(), 2430 - panelX);

    // Takes columns from x0 up to but not including x1, over the full height of the picture.
    auto meanDifference = [&] (int x0, int x1)
    {
        double sum = 0.0;
        for (int y = 0; y < panel.getHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                sum += channelDifference (panel.getPixelAt (x, y), background.getPixelAt (panelX + x, panelY + y));
        return sum / ((double)(x1 - x0) * panel.getHeight());
    };
    // Beside the plate the face goes on as the background draws it (grain, shading, vignette), without a
    // seam where the picture ends; on the plate it does not.
    EXPECT_LE (meanDifference (plateWidth + shadowReach, panel.getWidth()), 2.5);
    // plateWidth is 2430 - 492 = 1938. The check above covers columns from 1962 on, past the reach
    // of the shadow; this one covers 8 to 1929, leaving out 8 px at either edge of the plate.
    EXPECT_GE (meanDifference (8, plateWidth - 8), 5.0);
    // The last strip, columns 1898 to 1929, is under 2 % of the plate, so a plate that ended early
    // would hardly move the mean above. It is therefore measured by itself.
    EXPECT_GE (meanDifference (plateWidth - 40, plateWidth - 8), 5.0) << "the plate stops short of its place";
}

TEST (FaceArt, PicturesOfOneControlShareTheirSizeAndDifferInState)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const std::vector<std::vector<const char*>> controls = {
        { "PowerSwitchOn_png", "PowerSwitchOff_png", "PowerSwitchOnOff_png", "PowerSwitchOffOn_png" },
        { "Switch1_Up_png", "Switch1_Down_png" },
        { "Switch2_Up_png", "Switch2_Down_png" },
        { "SyncOn_png", "SyncOff_png" },
        { "PingPongOn_png", "PingPongOff_png" },
        { "Background_change_png",
          "Background_change_hover_png",
          "Background_change2_png",
          "Background_change2_hover_png" },
        { "PedalLampOn_png", "PedalLampOff_png" },
        { "Pedal2LampOn_png", "Pedal2LampOff_png" },
        { "TimeLampOn_png", "TimeLampOff_png" },
        { "SpeedLampOn_png", "SpeedLampOff_png" },
        { "FaderHandle_png", "FaderHandle_hover_png" },
        { "Model_SwitchUp_png", "Model_SwitchDown_png" },
    };

    for (const auto& names : controls)
    {
        std::vector<juce::Image> images;
        for (auto* name : names)
        {
            images.push_back (decodeResource (name));
            ASSERT_TRUE (images.back().isValid()) << name;
        }
        // Each picture is measured against the first for size and format, but against all earlier
        // ones for content. Four pictures make 1 + 2 + 3 = 6 comparisons, so no two states may
        // look alike.
        for (size_t i = 1; i < images.size(); ++i)
        {
            SCOPED_TRACE (juce::String (names[0]) + " / " + names[i]);
            EXPECT_EQ (images[i].getBounds(), images[0].getBounds());
            EXPECT_EQ (images[i].getFormat(), images[0].getFormat());
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE (samePixels (images[i], images[j])) << names[j] << " is the same picture";
        }
    }
}

TEST (FaceArt, DecodedCatalogueFitsTheBudgetAtTheReferenceWidth)
{
    juce::ScopedJuceInitialiser_GUI gui;

    // The pictures the editor resamples, with the factor on its scale (the power switch's copies are
    // made 0.5 % larger), and the size of their copies at an editor 1000 px wide.
    struct Resampled
    {
        const char* name;
        double factor;
    };
    const Resampled resampled[] = {
        { "PowerSwitchOn_png", 1.005 },
        { "PowerSwitchOff_png", 1.005 },
        { "PowerSwitchOffOn_png", 1.005 },
        { "PowerSwitchOnOff_png", 1.005 },
        { "background_jpg", 1.0 },
        { "Switch1_Up_png", 1.0 },
        { "Switch1_Down_png", 1.0 },
        { "Switch2_Up_png", 1.0 },
        { "Switch2_Down_png", 1.0 },
        { "delaypanel_jpg", 1.0 },
        { "Background_change2_png", 1.0 },
        { "Background_change2_hover_png", 1.0 },
        { "Background_change_png", 1.0 },
        { "Background_change_hover_png", 1.0 },
        { "PingPongOn_png", 1.0 },
        { "PingPongOff_png", 1.0 },
        { "SyncOn_png", 1.0 },
        { "SyncOff_png", 1.0 },
        { "PingPongDisabled_jpg", 1.0 },
    };
    constexpr double editorWidth = 1000.0, canvasWidth = 2430.0, budget = 120.0e6;

    std::int64_t decoded = 0;
    // Walks the whole embedded catalogue rather than the art table, so a newly embedded picture
    // counts towards the budget without an edit here.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);
        // Resource names carry the file extension after an underscore, so the suffix keeps SVGs
        // and fonts away from the image decoder.
        if (!(name.endsWith ("_png") || name.endsWith ("_jpg") || name.endsWith ("_jpeg")))
            continue;
        const auto image = decodeResource (BinaryData::namedResourceList[i]);
        // Zero-length entries such as Lamp_0000_png come back invalid and add nothing. The cast
        // widens the product to 64 bits before it is multiplied out.
        if (image.isValid())
            decoded += (std::int64_t)image.getWidth() * image.getHeight() * bytesPerPixel (image);
    }

    std::int64_t copies = 0;
    for (const auto& r : resampled)
    {
        const auto image = decodeResource (r.name);
        ASSERT_TRUE (image.isValid()) << r.name;
        // For the power switch the scale is 1000 / 2430 x 1.005, about 0.4136. Its 328 x 436
        // picture becomes 135 x 180 after truncation, or 97200 bytes at four bytes a pixel.
        const double s = editorWidth / canvasWidth * r.factor;
        copies +=
            (std::int64_t) (image.getWidth() * s) * (std::int64_t) (image.getHeight() * s) * bytesPerPixel (image);
    }

    // Originals and scaled copies are added together, as if all were held at once. The budget and
    // the message both use decimal megabytes.
    EXPECT_LE ((double)(decoded + copies), budget)
        << "decoded pictures " << decoded / 1.0e6 << " MB + copies at 1000 px " << copies / 1.0e6 << " MB";
}
