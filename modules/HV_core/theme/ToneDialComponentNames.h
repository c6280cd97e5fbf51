#pragma once

#include "MonoturnComponentNames.h"

namespace hv
{
    /** The product's texts: the one-knob face's entries, with the matched cab and the two effect
        pedals named for this amp, plus the entries of its own controls. Read-only once built; share
        the process-wide copy through getInstance().
    */
    class ToneDialComponentNames : public MonoturnComponentNames
    {
    public:
        static std::shared_ptr<ToneDialComponentNames> getInstance()
        {
            return SharedInstance<ToneDialComponentNames>::getInstance();
        }

        ToneDialComponentNames();

        ComponentText vibrelEffect;
        ComponentText delayEffect;
        ComponentText stereoPan;
        ComponentText advancedPanel;
        ComponentText vibrelAmount;
        ComponentText vibrelDepth;
        ComponentText delayTimeMs;
        ComponentText delayTimeNote;
        ComponentText delayFeedback;
        ComponentText delayLevel;
        ComponentText delaySync;
        ComponentText delayPingPong;
    };
} // namespace hv
