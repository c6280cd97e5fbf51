/*
 * Turns pictures and component trees into pass or fail results that say what was wrong. The
 * picture checks read pixels within a rectangle; the layout checks compare component bounds after
 * converting them into the panel's coordinates. childrenShownInside and visibleDescendantsInside
 * gather components and leave the judging to shownInside, while areaLooksLike compares tile means
 * from averageColour, typically against an image that assetOver can render. The layout and tile
 * checks collect their faults into one message rather than stopping at the first, so a single run
 * shows the whole extent of a break.
 */
#include "PictureChecks.h"

#include <functional>
#include <set>

namespace testing_support
{
    namespace
    {
        // Falls back to the component ID when there is no name. The typeid is taken through a
        // reference to a polymorphic class, so it gives the dynamic type, in whatever spelling the
        // compiler uses for type names.
        juce::String describe (const juce::Component& c)
        {
            const auto name = c.getName().isNotEmpty() ? c.getName() : c.getComponentID();
            return "\"" + name + "\" (" + typeid (c).name() + ")";
        }

        // Alpha is kept in the text, so two colours that differ in opacity alone still read
        // differently in a failure.
        juce::String describe (juce::Colour c)
        {
            return "#" + c.toDisplayString (true);
        }
    } // namespace

    ::testing::AssertionResult
    pictureNotBlank (const juce::Image& picture, juce::Rectangle<int> area, int minimumColours)
    {
        if (!picture.isValid())
            return ::testing::AssertionFailure() << "no picture";
        // An empty area stands for the whole picture, so the case of an area that misses the
        // picture has to be told apart afterwards, by the intersection being empty.
        const auto inside = area.isEmpty() ? picture.getBounds() : area.getIntersection (picture.getBounds());
        if (inside.isEmpty())
            return ::testing::AssertionFailure() << area.toString() << " lies outside the picture";
        area = inside;

        // Keyed by the packed ARGB value, so the same red, green and blue at another alpha counts
        // as another colour.
        std::set<juce::uint32> colours;
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                colours.insert (pixels.getPixelColour (x, y).getARGB());
                // Stops as soon as enough colours are seen, which keeps both the scan and the set
                // small. A failure can therefore list at most minimumColours - 1 colours: 15 when
                // 16 are asked for.
                if ((int)colours.size() >= minimumColours)
                    return ::testing::AssertionSuccess();
            }

        auto failure = ::testing::AssertionFailure();
        failure << "only " << colours.size() << " colour(s) in " << area.toString() << ", at least " << minimumColours
                << " expected:";
        for (auto argb : colours)
            failure << " " << describe (juce::Colour (argb));
        return failure;
    }

    ::testing::AssertionResult shownInside (const juce::Component& panel,
                                            juce::Rectangle<int> area,
                                            const std::vector<const juce::Component*>& controls)
    {
        // Faults add up over the controls, and one control can add two: a hidden control that also
        // reaches outside the area is reported for both.
        juce::StringArray faults;
        for (const auto* control : controls)
        {
            if (control == nullptr)
            {
                // Nothing more can be asked of a null control, but the ones after it are still
                // checked.
                faults.add ("a control is missing");
                continue;
            }
            // isParentOf accepts any depth of nesting, not just direct children. A control
            // elsewhere has no meaningful place in the panel's coordinates, so the remaining
            // checks are skipped for it.
            if (control != &panel && !panel.isParentOf (control))
            {
                faults.add (describe (*control) + " is not in the panel");
                continue;
            }

            // Climbs from the control towards the panel and names the nearest hidden component.
            // The panel's own visible flag is not looked at, so a panel that was never shown on
            // screen can still be checked.
            for (auto* c = control; c != nullptr && c != &panel; c = c->getParentComponent())
                if (!c->isVisible())
                {
                    faults.add (describe (*control) + " is hidden" + (c == control ? "" : " by " + describe (*c)));
                    break;
                }

            // A component's bounds are relative to its parent, so they are converted from the
            // parent's space into the panel's. A control at x 5 in an untransformed group at x 20
            // of the panel is judged at x 25. The panel itself is taken at its local origin,
            // wherever its own parent puts it.
            const auto bounds = control == &panel
                                    ? panel.getLocalBounds()
                                    : panel.getLocalArea (control->getParentComponent(), control->getBounds());
            if (bounds.isEmpty())
                faults.add (describe (*control) + " is empty");
            else if (!area.contains (bounds))
                faults.add (describe (*control) + " at " + bounds.toString() + " reaches outside " + area.toString());
        }

        if (faults.isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << faults.joinIntoString ("; ");
    }

    ::testing::AssertionResult childrenShownInside (const juce::Component& panel)
    {
        // Without this a panel that lost its children would pass, since shownInside finds no fault
        // in an empty list.
        if (panel.getNumChildComponents() == 0)
            return ::testing::AssertionFailure() << describe (panel) << " has no controls";

        std::vector<const juce::Component*> children;
        for (auto* child : panel.getChildren())
            children.push_back (child);
        // Hidden and empty children are passed on too and count as faults here, unlike in
        // visibleDescendantsInside.
        return shownInside (panel, panel.getLocalBounds(), children);
    }

    ::testing::AssertionResult visibleDescendantsInside (const juce::Component& panel)
    {
        std::vector<const juce::Component*> shown;
        // A std::function rather than auto, because the lambda has to call itself by name.
        // Skipping a hidden child skips its whole subtree, so nothing below it is judged.
        std::function<void (const juce::Component&)> collect = [&] (const juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
                if (child->isVisible())
                {
                    // An empty child shows nothing, so nothing of it can be cut off.
                    if (!child->getBounds().isEmpty())
                        shown.push_back (child);
                    // Done for an empty child as well: its own children may have a size, and those
                    // are still collected.
                    collect (*child);
                }
        };
        collect (panel);

        // Guards against a pass on an empty list, as when each child is hidden.
        if (shown.empty())
            return ::testing::AssertionFailure() << describe (panel) << " shows no controls";
        return shownInside (panel, panel.getLocalBounds(), shown);
    }

    // Adds up each channel on its own, without weighting colour by alpha, and divides by the pixel
    // count. An area wholly outside the picture gives the default, transparent colour instead of
    // dividing by zero.
    juce::Colour averageColour (const juce::Image& picture, juce::Rectangle<int> area)
    {
        area = area.isEmpty() ? picture.getBounds() : area.getIntersection (picture.getBounds());
        if (area.isEmpty())
            return {};

        double sums[4] = {};
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = pixels.getPixelColour (x, y);
                sums[0] += p.getAlpha();
                sums[1] += p.getRed();
                sums[2] += p.getGreen();
                sums[3] += p.getBlue();
            }

        const auto n = (double)area.getWidth() * (double)area.getHeight();
        // Rounds to the nearest step: reds of 10, 10 and 12 sum to 32, and 32 / 3 gives 11.
        const auto mean = [n] (double sum) { return (juce::uint8)juce::roundToInt (sum / n); };
        // The sums are kept alpha first, but this constructor takes red, green, blue and then
        // alpha.
        return juce::Colour (mean (sums[1]), mean (sums[2]), mean (sums[3]), mean (sums[0]));
    }

    // Counts a pixel when all four channels, alpha included, lie within the tolerance. An area
    // outside the picture leaves nothing to loop over and counts 0.
    int pixelsOfColour (const juce::Image& picture, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
    {
        area = area.isEmpty() ? picture.getBounds() : area.getIntersection (picture.getBounds());
        // The bytes are promoted to int before the subtraction, so 3 - 5 is -2 rather than a
        // wrapped value, and the limit itself still matches: at tolerance 2 that pair is near.
        const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs (a - b) <= tolerance; };

        int count = 0;
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = pixels.getPixelColour (x, y);
                if (near (p.getAlpha(), colour.getAlpha()) && near (p.getRed(), colour.getRed())
                    && near (p.getGreen(), colour.getGreen()) && near (p.getBlue(), colour.getBlue()))
                    ++count;
            }
        return count;
    }

    // Just the width and height of size are used; its position is ignored and the image starts at
    // 0, 0. The background goes down first so that transparent parts of the asset blend with it as
    // they would in a widget.
    juce::Image assetOver (const juce::Drawable& asset, juce::Rectangle<int> size, juce::Colour background)
    {
        juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (background);
        asset.drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
        return image;
    }

    // The bitmap counterpart, with the same stretching, which does not keep the asset's
    // proportions.
    juce::Image assetOver (const juce::Image& asset, juce::Rectangle<int> size, juce::Colour background)
    {
        juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (background);
        g.drawImage (asset, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        return image;
    }

    ::testing::AssertionResult areaLooksLike (
        const juce::Image& picture, juce::Rectangle<int> area, const juce::Image& expected, int cells, int tolerance)
    {
        // Required in full, because averageColour would quietly clip a tile that hangs over the
        // edge and compare a different region.
        if (!picture.getBounds().contains (area))
            return ::testing::AssertionFailure() << area.toString() << " is not inside the picture";
        if (expected.getWidth() != area.getWidth() || expected.getHeight() != area.getHeight())
            return ::testing::AssertionFailure() << "the expected image is " << expected.getWidth() << " x "
                                                 << expected.getHeight() << ", the area " << area.toString();
        // At least one pixel per cell each way keeps every tile non-empty. An empty tile would
        // make averageColour take the whole picture.
        if (area.getWidth() < cells || area.getHeight() < cells)
            return ::testing::AssertionFailure() << area.toString() << " is too small for " << cells << " tiles";

        juce::StringArray faults;
        for (int row = 0; row < cells; ++row)
            for (int column = 0; column < cells; ++column)
            {
                // Multiplying before dividing spreads the remainder, so tiles meet without gaps
                // and the last ends at the area's edge. A width of 10 in 4 cells has its edges at
                // 0, 2, 5, 7 and 10.
                const auto x0 = column * area.getWidth() / cells, x1 = (column + 1) * area.getWidth() / cells;
                const auto y0 = row * area.getHeight() / cells, y1 = (row + 1) * area.getHeight() / cells;
                const juce::Rectangle<int> tile { x0, y0, x1 - x0, y1 - y0 };

                // Tiles are laid out from 0, 0, which suits the expected image; in the picture
                // they must be moved to where the area begins.
                const auto got = averageColour (picture, tile + area.getPosition());
                const auto want = averageColour (expected, tile);
                const auto far = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs (a - b) > tolerance; };
                if (far (got.getAlpha(), want.getAlpha()) || far (got.getRed(), want.getRed())
                    || far (got.getGreen(), want.getGreen()) || far (got.getBlue(), want.getBlue()))
                    faults.add ("tile " + juce::String (column) + "," + juce::String (row) + " is " + describe (got)
                                + ", expected " + describe (want));
            }

        if (faults.isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << area.toString() << ": " << faults.joinIntoString ("; ");
    }
} // namespace testing_support
