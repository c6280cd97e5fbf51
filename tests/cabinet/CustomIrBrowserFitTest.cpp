// "Load IR..." where no native dialog is installed: the framework's own browser opens inside the
// editor. At every size of the face, from the smallest up, it lies whole inside the editor, its
// path, list, name field and buttons in view, and a choice or a cancel made with the pointer works.
#include "CabinetFixture.h"

#include "support/MouseEvents.h"

#include <functional>

using namespace testing_support;

namespace
{
    /** The part of a component that can be seen: its bounds clipped by each of its parents, in the
        component's own coordinates. */
    juce::Rectangle<int> visibleArea (juce::Component& c)
    {
        auto area = c.getLocalBounds();
        juce::Component* from = &c;
        for (auto* parent = c.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        {
            area = parent->getLocalArea (from, area).getIntersection (parent->getLocalBounds());
            from = parent;
        }
        return from == &c ? area : c.getLocalArea (from, area);
    }

    template <typename Type>
    Type* findDescendant (juce::Component& root, const std::function<bool (Type&)>& matches = {})
    {
        for (auto* child : root.getChildren())
        {
            if (auto* typed = dynamic_cast<Type*> (child))
                if (!matches || matches (*typed))
                    return typed;
            if (auto* found = findDescendant<Type> (*child, matches))
                return found;
        }
        return nullptr;
    }

    juce::TextButton* buttonNamed (juce::Component& root, const juce::String& text)
    {
        return findDescendant<juce::TextButton> (root, [&] (juce::TextButton& b) { return b.getButtonText() == text; });
    }

    /** The product's editor at a width on the Xvfb desktop, in front. */
    void showOnDesktop (juce::Component& editor, int width)
    {
        editor.setSize (width, (int)(0.713f * (float)width));
        editor.setTopLeftPosition (40, 40);
        editor.addToDesktop (0);
        editor.setVisible (true);
        ASSERT_TRUE (pumpMessagesUntil ([&editor] { return editor.isShowing(); }, 2000));
        editor.getPeer()->grabFocus();
    }
} // namespace

TEST_F (CabinetFixture, TheFrameworksOwnBrowserFitsTheEditorAtEverySizeAndItsButtonsWork)
{
    ignoreXErrors();
    ASSERT_TRUE (processor->setCustomIRPath (pathOf ("b.wav")));

    struct Case
    {
        const char* name;
        int openAt;   // editor width when "Load IR..." is chosen
        int resizeTo; // editor width while it is open; 0 for none
        bool choose;  // "Open" with c.wav typed, else "Cancel"
    };
    const Case cases[] = {
        { "smallest face, chosen", 500, 0, true },
        { "1600 wide, cancelled", 1600, 0, false },
        { "1600 wide, then the host makes the face its smallest", 1600, 500, true },
        { "smallest face, then 1600 wide", 500, 1600, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (processor->setCustomIRPath (pathOf ("b.wav")));
        ToneDialEditor e (*processor);
        PendingTimersEnvironment::editorOpened();
        e.useNativeCustomIrChooser = false;
        showOnDesktop (e, c.openAt);
        ASSERT_EQ (e.getWidth(), c.openAt);

        e.cabIrDropDownMenu.loadIrButton.triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&e] { return e.findCustomIrBrowser() != nullptr; }));
        if (c.resizeTo > 0)
        {
            e.setSize (c.resizeTo, (int)(0.713f * (float)c.resizeTo));
            ASSERT_EQ (e.getWidth(), c.resizeTo);
        }
        auto* browser = e.findCustomIrBrowser();
        ASSERT_NE (browser, nullptr);

        // Whole inside the editor, at the framework's size where there is room for it.
        const auto bounds = browser->getBounds();
        EXPECT_TRUE (e.getLocalBounds().contains (bounds)) << bounds.toString() << " in " << e.getWidth();
        EXPECT_EQ (visibleArea (*browser).toString(), browser->getLocalBounds().toString());
        EXPECT_GE (bounds.getWidth(), juce::jmin (600, e.getWidth() - 24));
        EXPECT_GE (bounds.getHeight(), juce::jmin (500, e.getHeight() - 24));
        if (e.getWidth() >= 1000)
            EXPECT_EQ (bounds.getWidth(), 600);
        EXPECT_TRUE (browser->isVisible());
        EXPECT_TRUE (browser->isCurrentlyModal());

        // The title's band, the path, the list, the name field and the buttons each in view, where
        // the framework lays them out.
        auto* files = findDescendant<juce::FileBrowserComponent> (*browser);
        ASSERT_NE (files, nullptr);
        EXPECT_GE (browser->getLocalArea (files, files->getLocalBounds()).getY(), 14) << "no room for the title";
        EXPECT_EQ (files->getRoot(), folder);
        auto* open = buttonNamed (*browser, "Open");
        auto* cancel = buttonNamed (*browser, "Cancel");
        auto* path = findDescendant<juce::ComboBox> (*files);
        auto* list = findDescendant<juce::ListBox> (*files);
        auto* name = findDescendant<juce::TextEditor> (*files);
        const std::pair<const char*, juce::Component*> parts[] = {
            { "Open", open }, { "Cancel", cancel }, { "path", path }, { "list", list }, { "file name", name }
        };
        for (auto [partName, part] : parts)
        {
            SCOPED_TRACE (partName);
            ASSERT_NE (part, nullptr);
            EXPECT_TRUE (part->isShowing());
            EXPECT_EQ (visibleArea (*part).toString(), part->getLocalBounds().toString()) << "cut off";
            EXPECT_GE (part->getHeight(), 16);
        }
        EXPECT_GE (list->getHeight(), 3 * list->getRowHeight()) << "three files at least in view";
        ASSERT_TRUE (pumpMessagesUntil ([list] { return list->getModel()->getNumRows() == 3; }));

        saveArtefact (e.createComponentSnapshot (e.getLocalBounds()),
                      "custom_ir_browser_" + juce::String ((int)(&c - cases)) + "_" + juce::String (e.getWidth())
                          + ".png");

        // The pointer, through the window, as the user uses it.
        const auto clickOn = [&e] (juce::Component& target)
        { clickThroughPeer (e, e.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat()); };
        if (c.choose)
        {
            files->setFileName ("c.wav");
            clickOn (*open);
        }
        else
        {
            clickOn (*cancel);
        }
        ASSERT_TRUE (pumpMessagesUntil ([&e] { return e.findCustomIrBrowser() == nullptr; }));
        EXPECT_EQ (processor->getCustomIrPath(), pathOf (c.choose ? "c.wav" : "b.wav"));
    }
}
