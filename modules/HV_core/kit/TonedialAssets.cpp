/*
 * Turns short asset keys into decoded images by way of two fixed tables and JUCE's global image
 * cache. A lookup finds the table entry, joins a key and a suffix into a cache key, and decodes
 * the embedded bytes only when the cache holds no image under that key's hash. SVG drawings take a
 * separate path, which bypasses the cache and parses the bytes anew on each call.
 */
#include "TonedialAssets.h"

#include "resources/CheckedResource.h"

#include <cstring>

namespace hv
{
    namespace
    {
        // The suffix is part of the cache key. "info" is in both tables, and the different
        // suffixes give each table its own cache slot for it.
        const char* const tonedialSuffix = "@tonedial_assets";
        const char* const hvCoreSuffix = "@halvane_hvcore_assets";

        // Chooses the cache slots an image is stored in: the asset key's, the resource name's, or
        // both.
        enum class How
        {
            direct,
            byResourceName,
            // Uncached refers to the asset key only; the image is still cached under its resource
            // name.
            byResourceNameUncached
        };

        struct AssetEntry
        {
            const char* key;
            const char* resource;
            How how;
        };

        // Keys must stay unique, since the first match wins. Resources may repeat:
        // background_LED_On and background_LED_Mid name the same one, but are decoded and cached
        // separately because their cache keys differ.
        const AssetEntry tonedialAssets[] = {
            { "Background", "background_jpg", How::direct },
            { "BypassButtonOn", "PowerSwitchOn_png", How::direct },
            { "BypassButtonOff", "PowerSwitchOff_png", How::direct },
            { "ChannelSwitchOn", "Model_SwitchDown_png", How::direct },
            { "ChannelSwitchOff", "Model_SwitchUp_png", How::direct },
            { "SettingsUp", "SettingsOff_png", How::direct },
            { "MainMenu", "MainMenu_Icon_png", How::direct },
            { "SettingsHover", "SettingsHover_png", How::direct },
            { "FaderHandle", "FaderHandle_png", How::direct },
            { "FaderHoverHandle", "FaderHandle_hover_png", How::direct },
            { "SettingsLogo", "Settings_Logo_png", How::direct },
            { "CAB_1", "CAB_1_menu_png", How::byResourceName },
            { "CAB_1_hover", "CAB_1_menu_hover_png", How::byResourceName },
            { "CAB_2", "CAB_2_menu_png", How::byResourceName },
            { "CAB_2_hover", "CAB_2_menu_hover_png", How::byResourceName },
            { "CAB_off", "CAB_off_menu_png", How::byResourceName },
            { "CAB_off_hover", "CAB_off_menu_hover_png", How::byResourceName },
            { "CAB_IR", "CAB_IR_menu_png", How::byResourceName },
            { "CAB_IR_hover", "CAB_IR_menu_hover_png", How::byResourceName },
            { "PedalLampOn", "PedalLampOn_png", How::byResourceNameUncached },
            { "PedalLampOff", "PedalLampOff_png", How::byResourceNameUncached },
            { "Pedal2LampOn", "Pedal2LampOn_png", How::direct },
            { "Pedal2LampOff", "Pedal2LampOff_png", How::direct },
            { "info", "info_png", How::direct },
            { "background_LED_On", "background_LED_On_jpg", How::direct },
            { "background_LED_Mid", "background_LED_On_jpg", How::direct },
            { "Switch1_Down", "Switch1_Down_png", How::direct },
            { "Switch1_Up", "Switch1_Up_png", How::direct },
            { "Switch2_Down", "Switch2_Down_png", How::direct },
            { "Switch2_Up", "Switch2_Up_png", How::direct },
        };

        const AssetEntry hvCoreAssets[] = {
            { "SettingsLogo", "Settings_Logo_png", How::direct },
            { "MainMenu", "MainMenu_Icon_png", How::direct },
            { "info", "info_png", How::direct },
        };

        // The match is exact and case-sensitive. N is deduced from the array, so the tables need
        // no end marker, and the returned pointer stays valid because the tables are static.
        template <size_t N>
        const AssetEntry* find (const AssetEntry (&table)[N], const char* key)
        {
            if (key == nullptr)
                return nullptr;
            for (const auto& entry : table)
                if (std::strcmp (entry.key, key) == 0)
                    return &entry;
            return nullptr;
        }

        // The image cache compares this number alone, so two strings with equal hashes would share
        // one image.
        juce::int64 cacheId (const juce::String& key)
        {
            return key.hashCode64();
        }

        // Bytes in a format JUCE can't read give the same null image as a missing resource, so
        // callers need only test isValid().
        juce::Image decodeResource (const juce::String& resourceName)
        {
            int size = 0;
            const auto* data = getCheckedBinaryResource (resourceName.toRawUTF8(), size);
            if (data == nullptr || size <= 0)
                return {};
            return juce::ImageFileFormat::loadFrom (data, (size_t)size);
        }
    } // namespace

    // juce::Image is a reference-counted handle: callers share their pixels with the cache, and
    // drawing into a returned image would change it for the others.
    juce::Image getCachedResourceImage (const juce::String& resourceName, const juce::String& cacheKey)
    {
        const auto id = cacheId (cacheKey);
        if (auto cached = juce::ImageCache::getFromHashCode (id); cached.isValid())
            return cached;

        auto image = decodeResource (resourceName);
        // A null image isn't stored, so a failed load is tried again on the next call.
        if (image.isValid())
            juce::ImageCache::addImageToCache (image, id);
        return image;
    }

    juce::Image getTonedialAssetByResourceName (const juce::String& resourceName)
    {
        // Asset keys share this suffix, but no key in the table equals a resource name, so the two
        // kinds of cache key stay distinct.
        return getCachedResourceImage (resourceName, resourceName + tonedialSuffix);
    }

    juce::Image getTonedialAsset (const char* key)
    {
        const auto* entry = find (tonedialAssets, key);
        if (entry == nullptr)
            return {};

        const auto cacheKey = juce::String (key) + tonedialSuffix;
        switch (entry->how)
        {
            case How::direct:
                return getCachedResourceImage (entry->resource, cacheKey);

            case How::byResourceName:
            {
                // "CAB_1" is sought as "CAB_1@tonedial_assets". On a miss the image comes by way
                // of "CAB_1_menu_png@tonedial_assets" and is then stored under the first key too,
                // so both slots hold the same pixels.
                const auto id = cacheId (cacheKey);
                if (auto cached = juce::ImageCache::getFromHashCode (id); cached.isValid())
                    return cached;
                auto image = getTonedialAssetByResourceName (entry->resource);
                if (image.isValid())
                    juce::ImageCache::addImageToCache (image, id);
                return image;
            }

            case How::byResourceNameUncached:
                return getTonedialAssetByResourceName (entry->resource);
        }
        return {};
    }

    juce::Image getHVCoreAsset (const char* key)
    {
        const auto* entry = find (hvCoreAssets, key);
        if (entry == nullptr)
            return {};
        return getCachedResourceImage (entry->resource, juce::String (key) + hvCoreSuffix);
    }

    // The caller owns the result, and two widgets naming the same resource get separate drawables.
    std::unique_ptr<juce::Drawable> loadEmbeddedDrawable (const juce::String& resourceName)
    {
        int size = 0;
        const auto* data = getCheckedBinaryResource (resourceName.toRawUTF8(), size);
        if (data == nullptr || size <= 0)
            return {};
        return juce::Drawable::createFromImageData (data, (size_t)size);
    }
} // namespace hv
