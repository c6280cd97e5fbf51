#pragma once

#include <ModelDataGenerated.h>

/** The amplifier-model catalogue, with the same guarded lookups as BinaryData. */
namespace ModelData
{
    using namespace ModelDataGenerated;

    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);
} // namespace ModelData
