#pragma once

#include "CabIrMenuTextButton.h"
#include "CustomIrDropdownItem.h"
#include "FloatPrecisionPositioner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <memory>

namespace hv
{
    /** Puts a component the list's owner keeps into a row of a list box's popup menu.

        A click on the row does not pick it: the wrapped component decides. The custom file row picks
        its item when its toggle is pressed, which closes the list and reports the row's identifier to
        the box. The row's size follows the box's reference width and cabinet count; the wrapper reads
        both only while a safe pointer says the box is alive, so a wrapper that outlives the box (held
        by a closing list or a copy of the menu) asks for a 0 by 0 row instead of calling into it.

        The content belongs to the list's owner and outlives every wrapper; a wrapper only borrows it
        as its child.
    */
    template <typename Colors>
    class PresetButtonComponentWrapper : public juce::PopupMenu::CustomComponent
    {
    public:
        /** What the wrapped component is: it decides the row's height and background. */
        enum class ContentKind
        {
            panel,     ///< the cabinet panel, or anything not named below: the full height
            entry,     ///< one menu entry button: one entry row
            customRow, ///< the custom file row
        };

        /** referenceWidth and cabCount must be members of the box: they are called only while the
            box is alive. */
        PresetButtonComponentWrapper (juce::Component& contentToWrap,
                                      juce::ComboBox* owningBox,
                                      bool shouldLimitWidth,
                                      float ratioOfWidth,
                                      const std::function<int()>& referenceWidth,
                                      const std::function<int()>& cabCount)
            : juce::PopupMenu::CustomComponent (false)
            , getReferenceWidth (&referenceWidth)
            , getCabCount (&cabCount)
            , widthRatio (ratioOfWidth)
            , limitWidth (shouldLimitWidth)
            , content (contentToWrap)
            , comboBox (owningBox)
            , kind (kindOf (contentToWrap))
        {
            addAndMakeVisible (content);
            setWantsKeyboardFocus (true);

            if (auto* row = dynamic_cast<CustomIrDropdownItem<Colors>*> (&content))
            {
                // The row outlives this wrapper: it may be pressed after the menu that held the
                // wrapper has gone, and then there is no item to pick.
                row->onToggleMouseDown = [safeThis = juce::Component::SafePointer<PresetButtonComponentWrapper> (this)]
                {
                    if (safeThis != nullptr && safeThis->getParentComponent() != nullptr)
                        safeThis->triggerMenuItem();
                };
            }
        }

        void paint (juce::Graphics& g) override
        {
            if (kind == ContentKind::entry)
                g.fillAll (colors->slate27282B);
        }

        void resized() override
        {
            auto* child = getChildComponent (0);
            if (child == nullptr)
                return;

            auto area = getLocalBounds();
            if (limitWidth)
                area.setWidth (juce::jmin (area.getWidth(), (int)std::floor ((float)area.getWidth() * widthRatio)));

            if (auto* placed = dynamic_cast<FloatPrecisionPositioner*> (child))
            {
                const auto centre = area.getCentre().toFloat();
                placed->setFloatBounds (area.toFloat().withCentre (centre));
            }
            else
            {
                child->setBounds (area);
            }
        }

        void getIdealSize (int& idealWidth, int& idealHeight) override
        {
            if (comboBox == nullptr)
            {
                idealWidth = 0;
                idealHeight = 0;
                return;
            }

            const auto size = idealSizeFor (kind, (*getReferenceWidth)(), (*getCabCount)());
            idealWidth = size.x;
            idealHeight = size.y;
        }

        /** The popup width rule shared with the list's look-and-feel: most of the reference when that
            is narrow, otherwise the preferred width but never below the minimum. */
        static float clampPopupSize (float reference, float margin, float preferred, float minimum) noexcept
        {
            const auto narrow = (1.0f - margin) * reference;
            return narrow < minimum ? narrow : juce::jmax (preferred, minimum);
        }

        /** A row's ideal size for a reference width and a cabinet count. */
        static juce::Point<int> idealSizeFor (ContentKind contentKind, int referenceWidth, int cabCount) noexcept
        {
            const auto reference = (float)referenceWidth;
            const auto width = (int)clampPopupSize (reference, 0.1f, 0.37f * reference, 300.0f);

            // The panel holds one row per cabinet and one for loading a file; an entry row is
            // 0.10666666 of the width high (16:150).
            const auto rowCount = cabCount + 1;
            const auto rows = (float)width * 0.10666666f * (float)rowCount;

            auto height = 0;
            switch (contentKind)
            {
                case ContentKind::entry:
                    height = rowCount > 0 ? (int)std::floor (rows / (float)rowCount) : 0;
                    break;
                case ContentKind::customRow:
                    height = (int)(rows * (cabCount == 2 ? 0.25f : 0.375f));
                    break;
                case ContentKind::panel:
                    height = (int)rows;
                    break;
            }

            return { width, juce::jmax (0, height) };
        }

        static ContentKind kindOf (juce::Component& c) noexcept
        {
            if (dynamic_cast<CabIrMenuTextButton<Colors>*> (&c) != nullptr)
                return ContentKind::entry;
            if (dynamic_cast<CustomIrDropdownItem<Colors>*> (&c) != nullptr)
                return ContentKind::customRow;
            return ContentKind::panel;
        }

        std::shared_ptr<Colors> colors = Colors::getInstance();
        const std::function<int()>* getReferenceWidth;
        const std::function<int()>* getCabCount;
        float widthRatio;
        bool limitWidth;
        juce::Component& content;
        juce::Component::SafePointer<juce::ComboBox> comboBox;
        const ContentKind kind;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetButtonComponentWrapper)
    };
} // namespace hv
