// OffscreenWorld: a memory DC with a bitmap that views draw into instead of
// the screen. Its GraphicObject part holds the memory DC (own_dc) and the
// offscreen's rectangle (bounds).
#pragma once

#include <windows.h>

#include "graphics/graphic_object.h"

namespace tolvar {

class OffscreenWorld : public GraphicObject {
public:
    GraphicObject* owner = nullptr;     // the window whose content it holds, or null
    OffscreenWorld* nested = nullptr;   // the next level of the chain, or null
    OffscreenWorld* mask = nullptr;     // the one-bit mask, or null
    void* bits = nullptr;               // the pixels of a DIB section made with a colour table
    void* bitmap_info = nullptr;        // its BITMAPINFO block
    HBITMAP bitmap = nullptr;           // the bitmap selected into the memory DC
};

}  // namespace tolvar
