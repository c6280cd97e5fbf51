#pragma once

namespace hv
{
    /** Who holds the X keyboard focus, asked of the X server itself: a window's own focus events come
        late, or not at all before it has been shown. Message thread. */
    namespace DesktopKeyboard
    {
        /** Whether a window other than `ownWindow` (a top-level window's native handle) or one inside
            it has the keyboard: the program the user types in. Keys that follow the pointer (the
            server's way without a window manager) belong to the window under the pointer. False when
            nobody has them (none, the root) and without a display. */
        bool isHeldElsewhere (void* ownWindow);
    } // namespace DesktopKeyboard
} // namespace hv
