#pragma once

#include <cstdint>

namespace hv::imaging
{
    /** Byte pixels to and from the rescaler's lines (four floats per pixel) at gamma 1, where a
        sample is byte / 255 (computed as byte * (1 / 255)) and a result s becomes the byte
        (255 j + 2048) >> 12 of its 4096-step index j = (int) (4096 s + 0.5).

        ARGB pixels (alpha in the fourth byte, colours premultiplied) are un-premultiplied on the way
        in with the framework's rule (min (c * 255 / alpha, 255) in integers, 0 at alpha 0) and
        premultiplied again on the way out ((c * alpha + 127) >> 8, unchanged at alpha 255). RGB
        pixels are three bytes; they are read into three floats per pixel (the rescaler's packed
        input) and written from four (the fourth of no meaning).
    */
    namespace sse
    {
        void readRgb (const std::uint8_t* src, int width, float* line) noexcept;
        void readArgb (const std::uint8_t* src, int width, float* line) noexcept;
        void writeRgb (const float* line, int width, std::uint8_t* dst) noexcept;
        void writeArgb (const float* line, int width, std::uint8_t* dst) noexcept;
    } // namespace sse

    namespace avx2
    {
        void readRgb (const std::uint8_t* src, int width, float* line) noexcept;
        void readArgb (const std::uint8_t* src, int width, float* line) noexcept;
        void writeRgb (const float* line, int width, std::uint8_t* dst) noexcept;
        void writeArgb (const float* line, int width, std::uint8_t* dst) noexcept;
    } // namespace avx2

    /** 255 / alpha for alpha 1...255, 0 for alpha 0: with it, floor (c * r + 0.001) is exactly the
        integer c * 255 / alpha (the float error stays far below the gap to the next integer). */
    extern const float* const unpremultiplyFactors;
} // namespace hv::imaging
