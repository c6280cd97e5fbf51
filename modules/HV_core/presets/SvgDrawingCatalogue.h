#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace hv
{
    /** Where SVG buttons find their drawings by resource name: the program's embedded resources,
        unless a catalogue is installed in their place. The preset bar's drawings belong to the
        hosting product, which installs its own; tests install one of their own the same way.
        Message thread only.
    */
    class SvgDrawingCatalogue
    {
    public:
        /** The bytes of a named drawing, or null when there is none. */
        using Lookup = std::function<const char*(const juce::String& resourceName, int& dataSizeInBytes)>;

        SvgDrawingCatalogue() = delete;

        /** The drawing of that name, or null when it is missing, empty or does not parse. */
        static std::unique_ptr<juce::Drawable> load (const juce::String& resourceName);

        /** Puts a catalogue in place of the current one for its lifetime. */
        class ScopedOverride
        {
        public:
            explicit ScopedOverride (Lookup lookup);
            ~ScopedOverride();

        private:
            Lookup previous;
            JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
        };
    };
} // namespace hv
