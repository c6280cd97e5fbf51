// The file chooser the cabinet menu opens is the framework's own: its rows, fields and buttons take
// their typefaces from the default look. With the editor open, a name the system's default font
// lacks (here Japanese) is drawn from an installed font that has it, not as boxes.
#include "CabinetFixture.h"

#include "theme/FallbackTypeface.h"

using namespace testing_support;

namespace
{
    const juce::String japaneseName = juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe3\x81\xae\xe9\x83\xa8"
                                                              "\xe5\xb1\x8b.wav"); // 日本の部屋.wav
    // The same number of characters that no font has: the missing-glyph box each.
    const juce::String boxesName = juce::String::repeatedString (juce::String::charToString (0x10FFFF), 5) + ".wav";

    /** One row of the chooser's list as the default look draws it. */
    juce::Image fileRow (const juce::File& file, const juce::String& name, juce::FileListComponent& list)
    {
        constexpr int width = 500, height = 24;
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics g (image);
        juce::LookAndFeel::getDefaultLookAndFeel().drawFileBrowserRow (
            g, width, height, file, name, nullptr, "1 KB", "today", false, false, 0, list);
        return image;
    }

    juce::FileListComponent* fileListOf (juce::Component& browser)
    {
        for (auto* child : browser.getChildren())
            if (auto* list = dynamic_cast<juce::FileListComponent*> (child))
                return list;
        return nullptr;
    }
} // namespace

TEST_F (CabinetFixture, TheFileChooserDrawsNamesTheDefaultFontLacksWithAFontThatHasThem)
{
    const auto japanese = addWav (folder, japaneseName);

    // A window that showed text before the editor opened (the standalone's) has fetched the
    // framework's default typeface already.
    ASSERT_NE (juce::Font (14.0f).getTypefacePtr(), nullptr);

    auto& e = openEditor();
    e.setSize (1000, 713);

    // Set up as the framework's own chooser sets up its browser.
    juce::WildcardFileFilter filter ("*.wav;*.WAV;*.Wav", {}, {});
    juce::FileBrowserComponent browser (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, folder, &filter, nullptr);
    browser.setSize (700, 450);
    auto* list = fileListOf (browser);
    ASSERT_NE (list, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([list] { return list->getModel()->getNumRows() == 4; }));
    EXPECT_TRUE (
        saveArtefact (browser.createComponentSnapshot (browser.getLocalBounds()), "custom_ir_chooser_japanese.png"));

    // The row shows glyphs: drawn as boxes it would be the row of a name of boxes.
    const auto row = fileRow (japanese, japaneseName, *list);
    const auto boxes = fileRow (japanese, boxesName, *list);
    EXPECT_GT (pixelMismatches (row, boxes), 50);
    EXPECT_GT (pixelMismatches (row, fileRow (japanese, "", *list)), 50) << "the name is not drawn";
    saveArtefact (row, "custom_ir_chooser_japanese_row.png");
    saveArtefact (boxes, "custom_ir_chooser_boxes_row.png");

    // Every character of the name comes from a typeface that has it.
    auto* typeface = dynamic_cast<hv::FallbackTypeface*> (juce::Font (16.0f).getTypefacePtr().get());
    ASSERT_NE (typeface, nullptr) << "the default font has no fallback";
    for (const auto c : { japaneseName[0], japaneseName[1], japaneseName[2], japaneseName[3], japaneseName[4] })
        EXPECT_TRUE (hv::FallbackTypeface::hasGlyph (*typeface->typefaceFor (c), c))
            << juce::String::toHexString ((int)c);
}
