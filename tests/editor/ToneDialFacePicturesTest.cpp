// Pictures of the product's face in both panel states at a host's default size and at a large one.
// They are kept as artefacts, and the host suite compares its screen captures of the built bundle with
// them (this test is that comparison's ctest fixture), so the sizes and states here follow the host
// test's sequence: 900 wide closed, open, then the size of a 1600 x 1140 request open, closed.
#include "ToneDialEditorFixture.h"

using namespace testing_support;

namespace
{
    using ToneDialFacePictures = ToneDialEditorFixture;

    int distinctColours (const juce::Image& image)
    {
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3)
                colours.insert (image.getPixelAt (x, y).getARGB());
        return (int)colours.size();
    }

    /** The panel's canvas rectangle at an editor size, in whole pixels. */
    juce::Rectangle<int> panelArea (int width, int height)
    {
        return { 246 * width / 2430, 684 * height / 1733, 2184 * width / 2430, 874 * height / 1733 };
    }
} // namespace

TEST_F (ToneDialFacePictures, InProcessPicturesOfBothPanelStatesAtTwoSizes)
{
    processor->prepareToPlay (48000.0, 512);
    auto& e = makeEditor (900);

    struct Picture
    {
        juce::String name;
        juce::Image image;
    };
    std::vector<Picture> pictures;
    const auto take = [&] (const juce::String& name)
    {
        pumpMessages (300);
        auto image = e.createComponentSnapshot (e.getLocalBounds());
        EXPECT_TRUE (saveArtefact (image, "inprocess_" + name + ".png")) << name;
        pictures.push_back ({ name, image });
    };

    take ("face_900_closed");
    setPanelOpen (true);
    take ("face_900_open");
    // Where a host's request for 1600 x 1140 settles: the constrainer's aspect (1 / 0.713) fits the
    // width to the height, 1598.9, which the plug-in wrapper rounds up.
    e.setSize (1599, 1140);
    ASSERT_EQ (e.getWidth(), 1599);
    ASSERT_EQ (e.getHeight(), 1140);
    take ("face_1600_open");
    setPanelOpen (false);
    take ("face_1600_closed");

    for (const auto& p : pictures)
        EXPECT_GT (distinctColours (p.image), 1000) << p.name;

    for (auto [closed, open] : { std::pair { 0, 1 }, std::pair { 3, 2 } })
    {
        const auto& a = pictures[(size_t)closed].image;
        const auto& b = pictures[(size_t)open].image;
        const auto area = panelArea (a.getWidth(), a.getHeight());
        EXPECT_GT (pixelMismatches (a, b, area), area.getWidth() * area.getHeight() / 3)
            << pictures[(size_t)closed].name;
        // The faders and meters below the panel stay as they are.
        const juce::Rectangle<int> levelRow (
            0, area.getBottom() + 2, a.getWidth() / 3, a.getHeight() - area.getBottom() - 2);
        EXPECT_EQ (pixelMismatches (a, b, levelRow), 0) << pictures[(size_t)closed].name;
    }
}
