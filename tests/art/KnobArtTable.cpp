#include "ArtTable.h"
#include "KnobStrips.h"

#include <deque>
#include <string>

namespace art
{
    void addKnobArt (std::vector<ArtEntry>& t)
    {
        // The table keeps C strings, so the built names live as long as the program.
        static const std::deque<std::string> names = []
        {
            std::deque<std::string> n;
            for (const auto& strip : knobStrips)
                for (int frame = 0; frame < knobFrameCount; ++frame)
                    n.push_back (knobFrameResource (strip.prefix, frame));
            return n;
        }();

        size_t i = 0;
        for (const auto& strip : knobStrips)
            for (int frame = 0; frame < knobFrameCount; ++frame)
                t.push_back ({ names[i++].c_str(), ArtKind::png, (double)strip.width, (double)strip.height });
    }
} // namespace art
