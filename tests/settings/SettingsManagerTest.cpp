#include "settings/SettingsManager.h"
#include "identifiers/CoreIdentifiers.h"
#include "settings/ProductPaths.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    /** Each test starts with no manager and no settings folder. */
    class SettingsManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { clean(); }
        void TearDown() override { clean(); }

        static void clean()
        {
            hv::SettingsManager::resetForTests();
            hv::ProductPaths::getSettingsFolder().deleteRecursively();
        }

        static juce::MemoryBlock bytesOf (const juce::File& file)
        {
            juce::MemoryBlock block;
            file.loadFileAsData (block);
            return block;
        }

        static juce::String textOf (const juce::File& file) { return bytesOf (file).toString(); }
    };

    TEST_F (SettingsManagerTest, FirstUseWritesTheEmptyDocument)
    {
        EXPECT_FALSE (hv::SettingsManager::getInstance()->getBool (hv::ids::recOggFormat));
        EXPECT_FALSE (hv::SettingsManager::getInstance()->hasKey (hv::ids::lastStoreVersionChecked));

        const auto file = hv::ProductPaths::getSettingsFile();
        EXPECT_EQ (file.getFullPathName(),
                   juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                       .getChildFile (".config/Halvane Digital/Tonedial - Vesper Vovi/Settings.xml")
                       .getFullPathName());
        EXPECT_EQ (textOf (file), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TonedialVesperVovi/>\r\n");
    }
} // namespace
