// The built bundle's view in a host window that a window manager resizes freely, as Ardour holds it:
// the view is attached through the raw VST3 interfaces and told each new size with onSize alone, no
// checkSizeConstraint first. Whatever the size, the whole face must show inside the window.
#include "HostFrame.h"
#include "RawVst3Plugin.h"
#include "ScreenCapture.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <pluginterfaces/gui/iplugview.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
    using namespace Steinberg;
    using host::raw::HostFrame;
    using host::raw::queryAs;
    using host::raw::RawModule;
    using host::raw::RawPlugin;
    using host::raw::TestHostApplication;

    constexpr float aspect = 0.713f; // face height over width

    const juce::File artefactFolder { TONEDIAL_ARTEFACT_DIR };

    /** The host's top-level window, magenta wherever nothing of the plug-in covers it. */
    class HostWindow : public juce::Component
    {
    public:
        HostWindow (juce::Rectangle<int> bounds)
        {
            setOpaque (true);
            setBounds (bounds);
            addToDesktop (0);
            setVisible (true);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::magenta); }
    };

    /** The largest face of the size rule (height (int)(0.713 × width)) inside a window, centred. */
    juce::Rectangle<int> fittedFace (int width, int height)
    {
        auto w = width;
        while ((int)(aspect * (float)w) > height)
            --w;
        const auto h = (int)(aspect * (float)w);
        return { (width - w) / 2, (height - h) / 2, w, h };
    }

    /** A picture reduced to a grid of average colours, to compare a face with one of another size. */
    std::vector<juce::Colour> coarse (const juce::Image& image, juce::Rectangle<int> area)
    {
        constexpr int columns = 32, rows = 23;
        std::vector<juce::Colour> cells;
        for (int row = 0; row < rows; ++row)
        {
            for (int column = 0; column < columns; ++column)
            {
                const auto cell = juce::Rectangle<int> (area.getX() + column * area.getWidth() / columns,
                                                        area.getY() + row * area.getHeight() / rows,
                                                        area.getWidth() / columns,
                                                        area.getHeight() / rows);
                double r = 0, g = 0, b = 0;
                for (int y = cell.getY(); y < cell.getBottom(); ++y)
                    for (int x = cell.getX(); x < cell.getRight(); ++x)
                    {
                        const auto p = image.getPixelAt (x, y);
                        r += p.getRed();
                        g += p.getGreen();
                        b += p.getBlue();
                    }
                const auto n = (double)(cell.getWidth() * cell.getHeight());
                cells.push_back (juce::Colour ((juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n)));
            }
        }
        return cells;
    }

    /** The mean difference of two coarse pictures, per channel, 0 to 255. */
    double meanDifference (const std::vector<juce::Colour>& a, const std::vector<juce::Colour>& b)
    {
        double sum = 0;
        for (size_t i = 0; i < a.size(); ++i)
            sum += std::abs (a[i].getRed() - b[i].getRed()) + std::abs (a[i].getGreen() - b[i].getGreen())
                   + std::abs (a[i].getBlue() - b[i].getBlue());
        return sum / (3.0 * (double)a.size());
    }

    void save (const juce::Image& image, const juce::String& name)
    {
        artefactFolder.createDirectory();
        const auto file = artefactFolder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out))
            << file.getFullPathName();
    }
} // namespace

TEST (Vst3HostWindow, AWindowResizedFromOutsideShowsTheWholeFaceCentredInItsBackground)
{
    RawModule module;
    ASSERT_NE (module.factory, nullptr) << host::bundlePath();
    TestHostApplication hostContext ("Ardour");
    RawPlugin plugin (*module.factory, hostContext);
    ASSERT_TRUE (plugin.isValid());

    auto* view = plugin.controller->createView (Vst::ViewType::kEditor);
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);

    HostFrame frame;
    view->setFrame (&frame);
    ViewRect natural;
    ASSERT_EQ (view->getSize (&natural), kResultTrue);
    ASSERT_EQ (natural.getWidth(), 900);

    host::ignoreXErrors();
    {
        HostWindow window ({ 100, 80, natural.getWidth(), natural.getHeight() });
        frame.pump (200);
        ASSERT_EQ (view->attached (window.getWindowHandle(), kPlatformTypeX11EmbedWindowID), kResultTrue);
        frame.pump (1500);

        // Captures until two in a row agree (a busy machine paints late); the last one either way.
        const auto capture = [&]
        {
            juce::Image previous, picture;
            const auto end = juce::Time::getMillisecondCounter() + 20000;
            do
            {
                previous = picture;
                frame.pump (300);
                picture = host::captureScreenArea (window.getScreenBounds());
            } while (
                juce::Time::getMillisecondCounter() < end
                && !(previous.isValid() && picture.isValid()
                     && meanDifference (coarse (previous, previous.getBounds()), coarse (picture, picture.getBounds()))
                            < 0.5));
            return picture;
        };

        const auto reference = capture();
        ASSERT_TRUE (reference.isValid());
        save (reference, "host_window_900x641.png");
        const auto wholeFace = coarse (reference, reference.getBounds());

        std::optional<juce::Colour> background;
        const juce::Point<int> sizes[] = { { 1200, 675 }, { 1050, 825 }, { 1000, 900 }, { 509, 362 }, { 1600, 1141 } };
        for (const auto size : sizes)
        {
            const auto name = juce::String (size.x) + "x" + juce::String (size.y);
            SCOPED_TRACE (name.toStdString());

            // The window manager sets the size; the host passes it on as it is.
            window.setSize (size.x, size.y);
            frame.pump (100);
            ViewRect rect (0, 0, size.x, size.y);
            ASSERT_EQ (view->onSize (&rect), kResultTrue);

            const auto picture = capture();
            ASSERT_TRUE (picture.isValid());
            ASSERT_EQ (picture.getWidth(), size.x);
            save (picture, "host_window_" + name + ".png");

            const auto face = fittedFace (size.x, size.y);
            // A face in place differs from the reference by under 1 at these sizes; a cut or shifted
            // one by over 10.
            EXPECT_LT (meanDifference (coarse (picture, face), wholeFace), 4.0)
                << "the face area does not hold the whole face";

            // Around the face, one colour close to the face's dark ground, the same at every size:
            // neither the host's window nor the face's cut-off parts.
            int outsideTheFace = 0, offBackground = 0;
            for (int y = 0; y < picture.getHeight(); ++y)
                for (int x = 0; x < picture.getWidth(); ++x)
                    if (!face.contains (x, y))
                    {
                        const auto pixel = picture.getPixelAt (x, y);
                        if (outsideTheFace++ == 0 && !background.has_value())
                            background = pixel;
                        if (pixel.getARGB() != background->getARGB())
                            ++offBackground;
                    }
            EXPECT_EQ (offBackground, 0) << "of " << outsideTheFace << " pixels around the face";
            if (background.has_value())
                EXPECT_LT (meanDifference ({ *background }, { reference.getPixelAt (0, 0) }), 24.0)
                    << background->toDisplayString (false);

            // Off the aspect, the host is asked to take the face's size.
            const auto fittedSize = juce::Point<int> (face.getWidth(), face.getHeight());
            if (fittedSize != size)
            {
                const auto end = juce::Time::getMillisecondCounter() + 10000;
                while (frame.requested != fittedSize && juce::Time::getMillisecondCounter() < end)
                    frame.pump (50);
                EXPECT_EQ (frame.requested.toString(), fittedSize.toString());
            }
        }

        view->removed();
        frame.pump (200);
    }
    view->setFrame (nullptr);
    view->release();
}
