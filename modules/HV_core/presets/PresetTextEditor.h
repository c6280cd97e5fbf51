#pragma once

#include "PresetManagerColors.h"
#include "kit/FloatPrecisionTextEditor.h"

#include <memory>

namespace hv
{
    /** The one-line field for preset names: centred, no indents, at most maxLength characters, in
        the preset colours. With maskInput every character shows as a bullet (U+2022).
    */
    class PresetTextEditor : public FloatPrecisionTextEditor
    {
    public:
        static constexpr int maxLength = 35;

        explicit PresetTextEditor (bool maskInput);

        std::shared_ptr<HV_Core::PresetManager::Colors> presetColours = HV_Core::PresetManager::Colors::getInstance();
    };
} // namespace hv
