#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace hv
{
    /** Decoded images of the product's assets, by asset key, shared through the framework's image
        cache. A key the lookup does not know, or a missing resource, gives a null image, which is not
        cached. */
    juce::Image getTonedialAsset (const char* key);

    /** The image of the embedded resource of that exact name, cached under the name. */
    juce::Image getTonedialAssetByResourceName (const juce::String& resourceName);

    /** The maker-wide images: "SettingsLogo", "MainMenu" and "info". */
    juce::Image getHVCoreAsset (const char* key);

    /** Decodes an embedded resource through the image cache under the 64-bit hash of cacheKey; null
        (and nothing cached) when the resource is missing or does not decode. */
    juce::Image getCachedResourceImage (const juce::String& resourceName, const juce::String& cacheKey);

    /** The drawable of an embedded SVG resource of that exact name, or null when there is none or its
        data is empty. Every SVG widget loads its drawings through this. */
    std::unique_ptr<juce::Drawable> loadEmbeddedDrawable (const juce::String& resourceName);
} // namespace hv
