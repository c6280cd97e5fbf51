/*
 * Turns a picture name into a decoded image. A request tries the framework's image cache first; on
 * a miss it searches a fixed table of embedded pictures, decodes the match and stores it for later
 * calls.
 */
#include "MetronomeImages.h"

#include "resources/BinaryData.h"

namespace hv
{
    namespace
    {
        struct MetronomePicture
        {
            const char* name;
            const char* data;
            int size;
        };

        // Two names may share the same data, but each is cached under its own key and so decoded
        // separately.
        const MetronomePicture metronomePictures[] = {
            { "metronome", BinaryData::metronome_button_off_png, BinaryData::metronome_button_off_pngSize },
            { "metronome_hover", BinaryData::metronome_button_on_png, BinaryData::metronome_button_on_pngSize },
            { "metronome_active_right",
              BinaryData::metronome_active_right_png,
              BinaryData::metronome_active_right_pngSize },
            // Beat on the left: the icon at rest, lit.
            { "metronome_active_left", BinaryData::metronome_button_on_png, BinaryData::metronome_button_on_pngSize },
            { "FaderHandle", BinaryData::FaderHandle_metronome_png, BinaryData::FaderHandle_metronome_pngSize },
            { "FaderHoverHandle",
              BinaryData::FaderHandle_metronome_hover_png,
              BinaryData::FaderHandle_metronome_hover_pngSize },
        };
    } // namespace

    juce::Image getMetronomeImage (const juce::String& name)
    {
        // The suffix keeps these keys apart from other users of the cache, which is shared by the
        // whole process.
        const auto hash = (name + "@hv_metronome_assets").hashCode64();

        // The cache drops pictures left unused for a while, so a known name can miss here and be
        // decoded again.
        if (auto cached = juce::ImageCache::getFromHashCode (hash); cached.isValid())
            return cached;

        juce::Image image;
        for (const auto& picture : metronomePictures)
            if (name == picture.name)
            {
                image = juce::ImageFileFormat::loadFrom (picture.data, (size_t)picture.size);
                break;
            }

        // The cache refuses null images, so an unknown name is looked up again next time.
        juce::ImageCache::addImageToCache (image, hash);
        return image;
    }
} // namespace hv
