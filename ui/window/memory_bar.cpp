#include "ui/window/memory_bar.h"

#include "graphics/current_port.h"
#include "library/native_links.h"
#include "library/native_objects.h"
#include "ui/window/window_object.h"
#include "ui/window/window_port.h"

namespace tolvar {

namespace {

// The window being painted, between begin_memory_bar and end_memory_bar.
WindowObject* bar_window = nullptr;
PortRecord saved_port;

RGBColor colour_of(const uint16_t* rgb) { return RGBColor{rgb[0], rgb[1], rgb[2]}; }

}  // namespace

void check_memory_window(uint32_t object) { window_of(object); }

int32_t begin_memory_bar(uint32_t object) {
    if (!object_opened(object)) return -1;
    ObjectCore* native = object_to_cpp_object(object);
    if (!native->is_window()) return -1;
    auto* window = static_cast<WindowObject*>(native);
    if (!window->visible) return -1;
    focus_port(window, saved_port, nullptr);
    bar_window = window;
    return window->bounds.right - window->bounds.left;
}

void paint_memory_strip(int32_t left, int32_t top, int32_t right, int32_t bottom, const uint16_t* rgb) {
    bar_window->RGBForeColor(colour_of(rgb));
    bar_window->PaintRect(RECT{left, top, right, bottom});
}

void end_memory_bar(const uint16_t* rgb) {
    bar_window->RGBForeColor(colour_of(rgb));
    restore_port(bar_window, saved_port);
    bar_window = nullptr;
}

}  // namespace tolvar
