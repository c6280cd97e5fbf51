#include "GuiStateListener.h"

GuiStateListener::GuiStateListener (juce::ValueTree treeToListenTo, const UpdateFunctions* functions, Delivery d)
    : tree (std::move (treeToListenTo))
    , updateFunctions (functions)
    , delivery (d)
    , alive (std::make_shared<GuiStateListener*> (this))
{
    tree.addListener (this);
}

GuiStateListener::~GuiStateListener()
{
    detach();
}

void GuiStateListener::detach()
{
    tree.removeListener (this);
    *alive = nullptr;
}

void GuiStateListener::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (delivery == Delivery::onMessageThread && !juce::MessageManager::existsAndIsCurrentThread())
    {
        std::weak_ptr<GuiStateListener*> weak = alive;
        juce::MessageManager::callAsync (
            [weak, property]
            {
                if (auto strong = weak.lock())
                    if (auto* self = *strong)
                        self->dispatch (property);
            });
        return;
    }

    dispatch (property);
}

void GuiStateListener::dispatch (const juce::Identifier& property)
{
    if (updateFunctions == nullptr)
        return;

    const auto entry = updateFunctions->find (property);
    if (entry == updateFunctions->end() || !entry->second)
        return;

    entry->second (tree.getProperty (property));
}
