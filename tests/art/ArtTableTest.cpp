// Every asset the code names: present in the catalogue and decodable at its size or aspect.
#include "ArtTable.h"
#include "resources/BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
    using art::ArtKind;

    // The loader chooses a decoder from the bytes, not from the resource name, and returns an
    // invalid image when none fits.
    juce::Image decode (const char* data, int size)
    {
        return juce::ImageFileFormat::loadFrom (data, (size_t)size);
    }

    // Compares the two ratios relative to each other, so the tolerance is 0.5 % for wide and
    // narrow shapes alike. A 44 x 41 picture against 1.0732 : 1 gives about 0.99997 and passes.
    void expectAspect (double w, double h, const art::ArtEntry& e)
    {
        ASSERT_GT (h, 0.0) << e.resource;
        const double want = e.width / e.height;
        EXPECT_NEAR ((w / h) / want, 1.0, 0.005) << e.resource << ": " << w << " x " << h;
    }

    // A failed ASSERT leaves only this function, so the loop in the test still goes on to the next
    // entry.
    void checkEntry (const art::ArtEntry& e)
    {
        SCOPED_TRACE (e.resource);
        // Starts at -1 so that an empty asset passes only when the lookup itself has written a
        // zero.
        int size = -1;
        const char* data = BinaryData::getNamedResource (e.resource, size);
        ASSERT_NE (data, nullptr) << e.resource << " is not in the catalogue";

        switch (e.kind)
        {
            case ArtKind::empty:
                EXPECT_EQ (size, 0);
                break;

            case ArtKind::jpeg:
            case ArtKind::png:
            {
                const auto image = decode (data, size);
                ASSERT_TRUE (image.isValid()) << e.resource;
                EXPECT_EQ (image.getWidth(), (int)e.width);
                EXPECT_EQ (image.getHeight(), (int)e.height);
                // Either format would decode above, so the leading bytes settle which it is: a PNG
                // has the letters PNG in bytes 1 to 3, a JPEG begins with 0xFF.
                if (e.kind == ArtKind::png)
                    EXPECT_EQ (juce::String (data + 1, 3), "PNG");
                else
                    EXPECT_EQ ((unsigned char)data[0], 0xFF);
                break;
            }

            case ArtKind::pngAspect:
            {
                const auto image = decode (data, size);
                ASSERT_TRUE (image.isValid()) << e.resource;
                expectAspect (image.getWidth(), image.getHeight(), e);
                break;
            }

            case ArtKind::svg:
            {
                auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
                ASSERT_NE (xml, nullptr);
                EXPECT_TRUE (xml->hasTagName ("svg"));
                auto drawable = juce::Drawable::createFromSVG (*xml);
                ASSERT_NE (drawable, nullptr);
                // A viewBox of "0 0 44 41" gives four tokens, with width and height at 2 and 3. A
                // comma followed by a space leaves an empty token between them, and the count then
                // fails.
                const auto viewBox = juce::StringArray::fromTokens (xml->getStringAttribute ("viewBox"), " ,", "");
                ASSERT_EQ (viewBox.size(), 4);
                expectAspect (viewBox[2].getDoubleValue(), viewBox[3].getDoubleValue(), e);
                // An SVG can parse well and still draw nothing, which the empty bounds reveal.
                EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());
                break;
            }

            case ArtKind::font:
            {
                auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t)size);
                ASSERT_NE (typeface, nullptr);
                EXPECT_TRUE (typeface->getName().isNotEmpty());
                break;
            }
        }
    }
} // namespace

TEST (ArtTable, EveryNamedAssetDecodesAtItsSizeOrAspect)
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::set<std::string> seen;
    for (const auto& e : art::artTable())
    {
        // The set holds std::string, so names are compared by their text and not by pointer.
        EXPECT_TRUE (seen.insert (e.resource).second) << e.resource << " is listed twice";
        checkEntry (e);
    }
}
