#pragma once

#include <BinaryDataGenerated.h>

/** The asset catalogue. Constants and name lists come straight from the generated catalogue; the
    two lookups are guarded so that a null or empty name gives null instead of crashing. */
namespace BinaryData
{
    using namespace BinaryDataGenerated;

    /** The named resource's data and size, or null and size 0. Names are matched by hash only. */
    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

    /** The source file name of a resource, or null for an unknown, empty or null name. */
    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);
} // namespace BinaryData
