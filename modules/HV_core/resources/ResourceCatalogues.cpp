#include "BinaryData.h"
#include "CheckedResource.h"
#include "ModelData.h"

#include <cstring>

namespace
{
    bool isEmptyName (const char* name) noexcept
    {
        return name == nullptr || *name == 0;
    }
} // namespace

const char* BinaryData::getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
{
    dataSizeInBytes = 0;
    if (isEmptyName (resourceNameUTF8))
        return nullptr;
    return BinaryDataGenerated::getNamedResource (resourceNameUTF8, dataSizeInBytes);
}

const char* BinaryData::getNamedResourceOriginalFilename (const char* resourceNameUTF8)
{
    if (isEmptyName (resourceNameUTF8))
        return nullptr;
    return BinaryDataGenerated::getNamedResourceOriginalFilename (resourceNameUTF8);
}

const char* ModelData::getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
{
    dataSizeInBytes = 0;
    if (isEmptyName (resourceNameUTF8))
        return nullptr;
    return ModelDataGenerated::getNamedResource (resourceNameUTF8, dataSizeInBytes);
}

const char* ModelData::getNamedResourceOriginalFilename (const char* resourceNameUTF8)
{
    if (isEmptyName (resourceNameUTF8))
        return nullptr;
    return ModelDataGenerated::getNamedResourceOriginalFilename (resourceNameUTF8);
}

const char* hv::getCheckedBinaryResource (const char* resourceName, int& dataSizeInBytes)
{
    dataSizeInBytes = 0;
    if (isEmptyName (resourceName))
        return nullptr;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (std::strcmp (BinaryData::namedResourceList[i], resourceName) == 0)
            return BinaryData::getNamedResource (BinaryData::namedResourceList[i], dataSizeInBytes);

    return nullptr;
}
