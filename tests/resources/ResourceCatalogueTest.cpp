// Lookups in the embedded catalogues.
#include "resources/BinaryData.h"
#include "resources/CheckedResource.h"
#include "resources/ModelData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // The catalogue's hash: h = 31 h + c over the name's bytes taken as signed chars, modulo 2^32.
    unsigned int resourceHash (const char* name)
    {
        unsigned int h = 0;
        for (auto* c = name; *c != 0; ++c)
            h = 31 * h + (unsigned int)(signed char)*c;
        return h;
    }
} // namespace

TEST (ResourceCatalogue, KnownNameGivesTheBytesAndATrailingZero)
{
    int size = -1;
    const char* data = BinaryData::getNamedResource ("Amp_Defaults_xml", size);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (data, BinaryData::Amp_Defaults_xml);
    EXPECT_EQ (size, BinaryData::Amp_Defaults_xmlSize);
    EXPECT_EQ (std::strncmp (data, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 38), 0);
    EXPECT_EQ (data[size], 0);
    EXPECT_EQ ((int)std::strlen (data), size);
}

TEST (ResourceCatalogue, UnknownEmptyAndNullNamesGiveNothing)
{
    const char* names[] = {
        "Amp_Defaults.xml", "", nullptr, "amp_defaults_xml", "Vesper_Vovi_json", "Amp_Defaults_xmlx"
    };

    for (auto* name : names)
    {
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
    }
}

TEST (ResourceCatalogue, OriginalFileNames)
{
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("Vesp_Vovi_Final_IR_Mix6_wav"),
                  "Vesp_Vovi_Final_IR_Mix6.wav");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("Vesper_Vovi_EQ_xml"), "Vesper_Vovi_EQ.xml");
    EXPECT_STREQ (ModelData::getNamedResourceOriginalFilename ("Vesper_Vovi_perf_json"), "Vesper_Vovi_perf.json");
    EXPECT_EQ (ModelData::getNamedResourceOriginalFilename ("Amp_Defaults_xml"), nullptr);
    EXPECT_EQ (ModelData::getNamedResourceOriginalFilename (nullptr), nullptr);
}

TEST (ResourceCatalogue, CataloguesDoNotAnswerForEachOther)
{
    int size = 1;
    EXPECT_EQ (ModelData::getNamedResource ("Amp_Defaults_xml", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (BinaryData::getNamedResource ("Vesper_Vovi_json", size), nullptr);
    EXPECT_EQ (size, 0);

    const char* model = ModelData::getNamedResource ("Vesper_Vovi_json", size);
    ASSERT_NE (model, nullptr);
    EXPECT_GT (size, 0);
    EXPECT_EQ (model[size], 0);
}

TEST (ResourceCatalogue, EmptyFileGivesAValidPointerAndSizeZero)
{
    int size = 99;
    const char* data = BinaryData::getNamedResource ("ReferenceImage_jpg", size);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (*data, 0);
}

TEST (ResourceCatalogue, NamesAndHashesAreDistinctAndFollowTheRule)
{
    std::set<std::string> names;
    std::set<unsigned int> hashes;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const std::string name = BinaryData::namedResourceList[i];
        const std::string file = BinaryData::originalFilenames[i];
        names.insert (name);
        hashes.insert (resourceHash (name.c_str()));

        // Blanks and dots become "_", anything else outside [A-Za-z0-9_] is dropped.
        std::string expected;
        for (char c : file)
            if (c == ' ' || c == '.')
                expected += '_';
            else if (std::isalnum ((unsigned char)c) || c == '_')
                expected += c;
        EXPECT_EQ (name, expected);

        int size = -1;
        EXPECT_NE (BinaryData::getNamedResource (name.c_str(), size), nullptr) << name;
    }

    EXPECT_EQ ((int)names.size(), BinaryData::namedResourceListSize);
    EXPECT_EQ ((int)hashes.size(), BinaryData::namedResourceListSize);
}

TEST (ResourceCatalogue, CheckedLookupRefusesNamesThatAreNotListed)
{
    int size = -1;
    EXPECT_EQ (hv::getCheckedBinaryResource ("Cab_Defaults_xml", size), BinaryData::Cab_Defaults_xml);
    EXPECT_EQ (size, BinaryData::Cab_Defaults_xmlSize);

    // Same hash as a listed name, different text: the hash lookup alone would accept it. With h the
    // hash, "Ab" and "BC" collide (65*31+98 == 66*31+67), so swap a two-letter tail.
    const std::string listed = "Cab_Defaults_xml";
    std::string twin = listed;
    twin[twin.size() - 2] = (char)(twin[twin.size() - 2] + 1);
    twin[twin.size() - 1] = (char)(twin[twin.size() - 1] - 31);
    ASSERT_EQ (resourceHash (twin.c_str()), resourceHash (listed.c_str()));

    EXPECT_NE (BinaryData::getNamedResource (twin.c_str(), size), nullptr);
    EXPECT_EQ (hv::getCheckedBinaryResource (twin.c_str(), size), nullptr);
    EXPECT_EQ (size, 0);

    for (auto* name : { "", "nothing_here", (const char*)nullptr })
    {
        EXPECT_EQ (hv::getCheckedBinaryResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}
