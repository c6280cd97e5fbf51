/*
 * Turns a resource name into a drawing, asking the installed lookup if there is one and the
 * embedded resources otherwise. A name the installed lookup lacks gives null, without trying the
 * embedded resources.
 */
#include "SvgDrawingCatalogue.h"

#include "kit/TonedialAssets.h"

#include <utility>

namespace hv
{
    namespace
    {
        SvgDrawingCatalogue::Lookup& installed()
        {
            static SvgDrawingCatalogue::Lookup lookup;
            return lookup;
        }
    } // namespace

    std::unique_ptr<juce::Drawable> SvgDrawingCatalogue::load (const juce::String& resourceName)
    {
        if (resourceName.isEmpty())
            return {};

        if (auto& lookup = installed())
        {
            int size = 0;
            const auto* data = lookup (resourceName, size);
            if (data == nullptr || size <= 0)
                return {};
            return juce::Drawable::createFromImageData (data, (size_t)size);
        }

        return loadEmbeddedDrawable (resourceName);
    }

    SvgDrawingCatalogue::ScopedOverride::ScopedOverride (Lookup lookup)
        : previous (std::exchange (installed(), std::move (lookup)))
    {
    }

    SvgDrawingCatalogue::ScopedOverride::~ScopedOverride()
    {
        // Overrides nest, so they must end in reverse order of creation for the right lookup to
        // return.
        installed() = std::move (previous);
    }
} // namespace hv
