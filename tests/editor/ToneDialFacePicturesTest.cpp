// Pictures of the product's face in both panel states at a host's default size and at a large one.
// They are kept as artefacts, and the host suite compares its screen captures of the built bundle with
// them (this test is that comparison's ctest fixture), so the sizes and states here follow the host
// test's sequence: 900 wide closed, open, then the size of a 1600 x 1140 request open, closed. On them:
// the open panel sits centred on the face. Apart: the pan knob shows its strip's frame on the face.
#include "ToneDialEditorFixture.h"
#include "kit/KnobFrames.h"

#include <vector>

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

    struct Margins
    {
        int left = 0;
        int right = 0;
    };

    /** How far the open panel's plate stays from the face's left and right edges. Along the rows just
        above the plate's lower edge (canvas rows 1480 to 1525, clear of controls), each column's mean
        brightness is compared with the halfway point between the bare face near the left edge and the
        plate's middle; the margins end at the first column from either side that reaches it. */
    Margins panelMargins (const juce::Image& image)
    {
        const int w = image.getWidth(), h = image.getHeight();
        const int top = 1480 * h / 1733, bottom = 1525 * h / 1733;
        std::vector<double> column ((size_t)w, 0.0);
        for (int x = 0; x < w; ++x)
        {
            for (int y = top; y < bottom; ++y)
            {
                const auto c = image.getPixelAt (x, y);
                column[(size_t)x] += (c.getRed() + c.getGreen() + c.getBlue()) / 3.0;
            }
            column[(size_t)x] /= (double)(bottom - top);
        }
        const auto mean = [&] (double from, double to)
        {
            double sum = 0.0;
            const int x0 = (int)(from * w), x1 = (int)(to * w);
            for (int x = x0; x < x1; ++x)
                sum += column[(size_t)x];
            return sum / (double)(x1 - x0);
        };
        const double halfway = 0.5 * (mean (0.01, 0.03) + mean (0.45, 0.55));

        Margins m;
        while (m.left < w && column[(size_t)m.left] < halfway)
            ++m.left;
        while (m.right < w && column[(size_t)(w - 1 - m.right)] < halfway)
            ++m.right;
        return m;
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

    // The open panel sits centred on the face: as much face shows left of it as right of it.
    for (const size_t open : { 1u, 2u })
    {
        const auto& p = pictures[open];
        const auto m = panelMargins (p.image);
        const auto width = p.image.getWidth();
        EXPECT_GT (m.left, width / 20) << p.name;
        EXPECT_NEAR (m.left, m.right, juce::jmax (4, width / 200))
            << p.name << ": " << m.left << " px of face left of the panel, " << m.right << " px right of it";
    }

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

TEST_F (ToneDialFacePictures, PanKnobShowsTheFrameOfItsValueFromItsStrip)
{
    auto& e = makeEditor (900);
    ASSERT_TRUE (e.panKnob.isVisible()) << "a mono input played in stereo shows the pan knob";
    const auto area = e.panKnob.getBounds();
    const auto knobArea = area.getWidth() * area.getHeight();

    // The face under the knob, without it.
    e.panKnob.setVisible (false);
    const auto bare = e.createComponentSnapshot (area);
    e.panKnob.setVisible (true);

    struct Case
    {
        float pan;
        int frame;
    };
    // "pan" runs from +100 (hard left) to -100 (hard right), the knob's travel from its first frame to
    // its last: hard right, centre, and 60 left (proportion 0.2 of 126 frames gives frame 25).
    const Case cases[] = { { -100.0f, 126 }, { 0.0f, 63 }, { 60.0f, 25 } };
    for (const auto& c : cases)
    {
        setParameter ("pan", c.pan);
        pumpMessages (50);
        const auto frame = hv::loadKnobFrame (c.frame, hv::PanKnob::framePrefix);
        ASSERT_TRUE (frame.isValid()) << "frame " << c.frame;

        auto expected = bare.createCopy();
        {
            juce::Graphics g (expected);
            g.drawImage (frame, e.panKnob.floatLocalBounds, juce::RectanglePlacement::yTop);
        }
        const auto shown = e.createComponentSnapshot (area);
        EXPECT_GT (pixelMismatches (shown, bare), knobArea / 4) << "pan " << c.pan << ": the knob hardly shows";
        EXPECT_LE (pixelMismatches (shown, expected), knobArea / 50) << "pan " << c.pan << ": not frame " << c.frame;
    }
}
