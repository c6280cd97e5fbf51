#pragma once

namespace hv
{
    /** A connection of our own to the X server named by DISPLAY, opened at the first call of get()
        and closed with the object: the framework's connection is not reachable from the product.
        The handle is Xlib's Display*, kept opaque so that Xlib's macros stay out of headers that
        include the framework. Message thread. */
    class XConnection
    {
    public:
        XConnection() = default;
        ~XConnection();
        XConnection (const XConnection&) = delete;
        XConnection& operator= (const XConnection&) = delete;

        /** The connection, or nullptr without a display. */
        void* get();

    private:
        void* display = nullptr;
    };
} // namespace hv
