// What the offscreens module gives other modules that take offscreens
// from language code or work on a view's 8-bit pixels.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/value.h"

namespace tolvar {

class OffscreenWorld;

// The offscreen of a pointer value of kind offscreen (null once disposed
// of); error 2 with the value for any other value.
OffscreenWorld* offscreen_argument(Value v);

// The 8-bit pixels of a window's offscreen, addressed from (0, 0) and
// bounded by the bitmap; no pixels (null bits) for any other offscreen.
struct BytePixels {
    uint8_t* bits = nullptr;
    int32_t width = 0, height = 0, row_bytes = 0;

    explicit BytePixels(const OffscreenWorld* o);
    RECT area() const { return RECT{0, 0, width, height}; }
    uint8_t* row(int32_t y) const { return bits + static_cast<size_t>(y) * row_bytes; }
};

}  // namespace tolvar
