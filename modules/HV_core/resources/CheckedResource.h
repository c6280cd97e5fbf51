#pragma once

namespace hv
{
    /** Looks a composed name up among the catalogue's listed names first, so that a name which
        merely shares a hash with a resource is refused. Null and size 0 when it is not listed.
        Compares strings along the whole list: not for the audio thread. */
    const char* getCheckedBinaryResource (const char* resourceName, int& dataSizeInBytes);
} // namespace hv
