#pragma once

#include "SVGToggleButton.h"

#include <functional>
#include <memory>

namespace hv
{
    /** The editor's menu button: the settings icon, with a red dot in its upper left corner while
        there is news for the user. Every press runs onMouseDown first; a press under ignoresCtrlPress
        (Ctrl on the Mac, Ctrl+Alt elsewhere) goes no further. */
    template <typename Colors>
    class MenuButton : public SVGToggleButton
    {
    public:
        MenuButton()
            : SVGToggleButton ("Menu", "SettingsOff_svg", "SettingsHover_svg")
        {
        }

        std::function<void()> onMouseDown = [] {};
        /** The owner sets it and repaints. */
        bool showNotificationDot = false;

        void mouseDown (const juce::MouseEvent& e) override
        {
            onMouseDown();
            if (ignoresCtrlPress (e))
                return;
            juce::Button::mouseDown (e);
        }

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override
        {
            SVGToggleButton::paintButton (g, highlighted, down);
            if (showNotificationDot)
            {
                g.setColour (colors->redF80D1B);
                g.fillEllipse (notificationDotArea());
            }
        }

        /** The dot: a circle of 0.18 of the drawn height, set in from the corner by 0.7 of its size. */
        juce::Rectangle<float> notificationDotArea() const
        {
            const auto d = 0.18f * floatBounds.getHeight();
            return { floatBounds.getX() + 0.7f * d, floatBounds.getY() + 0.7f * d, d, d };
        }

    private:
        std::shared_ptr<Colors> colors = Colors::getInstance();
    };
} // namespace hv
