// The cabinet list box's hover hooks, driven with the real pointer.
#include "kit/GlacineMicSelectorCombobox.h"
#include "theme/TonedialColors.h"

#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace hv;

namespace
{
    using ListBox = GlacineMicSelectorCombobox<TonedialColors>;
} // namespace

TEST (CabinetListBox, HoverEndsOnlyWhenThePointerLeavesBoxAndChildren)
{
    // Whether the pointer is over a child comes from the desktop's mouse source, so move the mouse
    // through a window's peer.
    testing_support::ignoreXErrors();
    juce::Component window;
    window.setBounds (3000, 2000, 400, 100);
    ListBox box ("IRs");
    window.addAndMakeVisible (box);
    box.setBounds (50, 30, 200, 40);
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    auto starts = 0, ends = 0;
    box.onHoverStart = [&] { ++starts; };
    box.onHoverEnd = [&] { ++ends; };

    auto* label = box.getChildComponent (0);
    ASSERT_NE (label, nullptr);
    ASSERT_TRUE (label->getWidth() > 0 && label->getRight() < box.getWidth());

    const auto moveTo = [peer, &window] (juce::Point<float> p)
    {
        // "Is the pointer over" asks the X server where the pointer is: move the real pointer too.
        juce::Desktop::setMousePosition (window.localPointToGlobal (p).roundToInt());
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                p,
                                {},
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };
    const auto overBoxOnly = juce::Point<float> ((float)(box.getRight() - 5), 50.0f);
    const auto overLabel = (box.getPosition() + label->getBounds().getCentre()).toFloat();

    struct Step
    {
        const char* where;
        juce::Point<float> pointer;
        bool started;
        int ends;
    };
    const Step steps[] = {
        { "onto the box", overBoxOnly, true, 0 },
        { "onto its label", overLabel, true, 0 },
        { "back onto the box", overBoxOnly, true, 0 },
        { "off the box", { 10.0f, 10.0f }, true, 1 },
        { "onto the label from outside", overLabel, true, 1 },
        { "off again", { 390.0f, 90.0f }, true, 2 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.where);
        moveTo (s.pointer);
        EXPECT_EQ (starts > 0, s.started);
        EXPECT_EQ (ends, s.ends);
    }

    // A press ends the hover at once (the list opens over the box), before the box's own handling.
    const auto endsBefore = ends;
    box.setEnabled (false); // so the press opens no list
    box.mouseDown (
        testing_support::mouseEvent (box, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, { 5.0f, 5.0f }));
    EXPECT_EQ (ends, endsBefore + 1);

    moveTo ({ -10.0f, -10.0f });
    window.removeFromDesktop();
}
