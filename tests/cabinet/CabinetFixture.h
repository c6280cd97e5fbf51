#pragma once

// The product editor base over a real processor, with the file dialog replaced by a record, and
// helpers that read the cabinet list's rows.

#include "editor/ToneDialEditor.h"
#include "editor/ToneDialEditorBase.h"
#include "processor/ToneDialProcessor.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace testing_support
{
    using EditorBase = ToneDialEditorBaseType;

    inline EditorBase::Config productConfig()
    {
        return ToneDialEditor::productConfig();
    }

    /** The product base with the dialog replaced by a record of where it would open. */
    struct CabinetEditor : EditorBase
    {
        explicit CabinetEditor (ToneDialProcessor& p, EditorBase::Config editorConfig = productConfig())
            : EditorBase (p, editorConfig, std::make_unique<hv::BypassButton<hv::TonedialColors>>(), nullptr)
        {
            launchCustomIrChooser = [this] (const juce::File& start) { dialogStarts.push_back (start); };
        }

        std::vector<juce::File> dialogStarts;
    };

    inline juce::File freshFolder (const juce::String& name)
    {
        auto folder = scratchFile (name);
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    inline juce::File
    addWav (const juce::File& folder, const juce::String& name, int samples = 256, double rate = 48000.0)
    {
        return writeWavFile (folder.getChildFile (name), 1, samples, rate);
    }

    /** A file named like a response that holds text, which no reader opens. */
    inline juce::File addTextWav (const juce::File& folder, const juce::String& name)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText ("no audio in here");
        return file;
    }

    /** A response that holds nothing but silence. */
    inline juce::File addSilentWav (const juce::File& folder, const juce::String& name, int channels = 1)
    {
        juce::AudioBuffer<float> silence (channels, 480);
        silence.clear();
        return writeWavFile (folder.getChildFile (name), silence, 48000.0);
    }

    /** One row of the list's root menu as the user sees it. */
    struct Row
    {
        int id;
        juce::String text;
        bool isHeading, hasSubMenu;
    };

    inline std::vector<Row> rowsOf (juce::ComboBox& box)
    {
        std::vector<Row> rows;
        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();
            rows.push_back ({ item.itemID, item.text, item.isSectionHeader, item.subMenu != nullptr });
        }
        return rows;
    }

    inline juce::StringArray subMenuTexts (juce::ComboBox& box, juce::Array<int>& ids)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
            if (const auto* sub = it.getItem().subMenu.get())
                for (juce::PopupMenu::MenuItemIterator inner (*sub); inner.next();)
                {
                    texts.add (inner.getItem().text);
                    ids.add (inner.getItem().itemID);
                }
        return texts;
    }

    /** Lets the timers that editors arm shortly before the run ends fire before the process ends (the
        store-news check runs half a second after an editor opens), so nothing they hold is left. */
    struct PendingTimersEnvironment : ::testing::Environment
    {
        /** When the last editor opened; 0 when none did. */
        static inline double lastEditorOpened = 0.0;

        static void editorOpened() { lastEditorOpened = juce::Time::getMillisecondCounterHiRes(); }

        void TearDown() override
        {
            if (lastEditorOpened <= 0.0)
                return;
            // A check that fell due while the last test kept the loop busy still needs the loop to run.
            const auto left = 1500.0 - (juce::Time::getMillisecondCounterHiRes() - lastEditorOpened);
            pumpMessages (juce::jmax (300, (int)left));
        }
    };

    inline ::testing::Environment* const pendingTimers =
        ::testing::AddGlobalTestEnvironment (new PendingTimersEnvironment);

    /** A processor with a folder of three responses, a.wav, b.wav and c.wav, one of them loaded. */
    struct CabinetFixture : ::testing::Test
    {
        void SetUp() override
        {
            folder = freshFolder ("Room IRs");
            for (const auto* name : { "a.wav", "b.wav", "c.wav" })
                addWav (folder, name);
            processor = std::make_unique<ToneDialProcessor>();
        }

        void TearDown() override
        {
            editor.reset();
            processor.reset();
        }

        juce::String pathOf (const juce::String& name) const { return folder.getChildFile (name).getFullPathName(); }

        CabinetEditor& openEditor (EditorBase::Config config = productConfig())
        {
            editor.reset();
            editor = std::make_unique<CabinetEditor> (*processor, config);
            PendingTimersEnvironment::editorOpened();
            return *editor;
        }

        juce::File folder;
        std::unique_ptr<ToneDialProcessor> processor;
        std::unique_ptr<CabinetEditor> editor;
    };
} // namespace testing_support
