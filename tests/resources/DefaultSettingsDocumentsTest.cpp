// The committed default-settings documents are exactly what the generator writes today, and each
// is a module state document the modules can read.
#include "DefaultSettingsDocuments.h"
#include "resources/BinaryData.h"

#include <gtest/gtest.h>

TEST (DefaultSettingsDocuments, CommittedFilesMatchTheGenerator)
{
    const auto folder = juce::File (TONEDIAL_SOURCE_DIR).getChildFile ("resources/defaults");

    for (auto& document : tools::makeDefaultSettingsDocuments())
    {
        juce::MemoryBlock committed;
        ASSERT_TRUE (folder.getChildFile (document.fileName).loadFileAsData (committed)) << document.fileName;
        EXPECT_EQ (committed.toString(), document.text)
            << document.fileName << " differs: run tools/defaults/make_default_settings again";
    }
}

TEST (DefaultSettingsDocuments, EmbeddedDocumentsHaveTheModuleFormat)
{
    struct Case
    {
        const char* resource;
        const char* rootTag;
        int attributes;
    };
    const Case cases[] = {
        { "Amp_Defaults_xml", "Amp", 3 },         { "Cab_Defaults_xml", "Cab", 1 },
        { "Zelta_Defaults_xml", "Zelta1", 3 },    { "Vibrel_Defaults_xml", "Doubler", 26 },
        { "Vesper_Vovi_EQ_xml", "SimpleEQ", 26 }, { "Delay_Defaults_xml", "DravinDelayDevParams", 0 },
    };

    for (auto& c : cases)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (c.resource, size);
        ASSERT_NE (data, nullptr) << c.resource;

        const juce::String text (juce::CharPointer_UTF8 (data), (size_t)size);
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n")) << c.resource;
        EXPECT_TRUE (text.endsWith ("\r\n")) << c.resource;

        auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr) << c.resource;
        EXPECT_EQ (xml->getTagName(), c.rootTag);
        EXPECT_EQ (xml->getNumAttributes(), c.attributes) << c.resource;
    }

    const auto documentText = [] (const char* name)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (name, size);
        return juce::String::fromUTF8 (data, size);
    };

    auto cab = juce::parseXML (documentText ("Cab_Defaults_xml"));
    ASSERT_NE (cab, nullptr);
    EXPECT_EQ (cab->getStringAttribute ("convolutionOut"), "5.0");

    auto delay = juce::parseXML (documentText ("Delay_Defaults_xml"));
    ASSERT_NE (delay, nullptr);
    EXPECT_EQ (delay->getNumChildElements(), 6);
    auto* width = delay->getChildByAttribute ("id", "Delay-Width");
    ASSERT_NE (width, nullptr);
    EXPECT_EQ (width->getStringAttribute ("value"), "0.7000000190734863");
}
