#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>

/** Calls the function registered for a changed GuiState property with the property's current value.

    The processor's table runs synchronously on whichever thread wrote the property. Editors that
    touch components ask for delivery on the message thread: a change made on another thread is
    then posted there, and dropped if the listener is gone by the time it arrives. */
class GuiStateListener : private juce::ValueTree::Listener
{
public:
    using UpdateFunctions = std::map<juce::Identifier, std::function<void (const juce::var&)>>;

    enum class Delivery
    {
        onWritingThread,
        onMessageThread
    };

    GuiStateListener (juce::ValueTree treeToListenTo,
                      const UpdateFunctions* functions,
                      Delivery delivery = Delivery::onWritingThread);
    ~GuiStateListener() override;

    /** Stops listening; later changes reach no function. */
    void detach();

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void dispatch (const juce::Identifier& property);

    juce::ValueTree tree;
    const UpdateFunctions* updateFunctions;
    Delivery delivery;
    std::shared_ptr<GuiStateListener*> alive;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuiStateListener)
};
