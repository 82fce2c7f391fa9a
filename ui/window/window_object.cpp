#include "ui/window/window_object.h"

#include <new>

#include "core/collector.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/send.h"
#include "core/symbols.h"
#include "library/native_links.h"
#include "ui/window/window_tree.h"

namespace tolvar {

WindowObject::WindowObject() : marked_in_(0) {}

void attach_window_object(HWND hwnd, WindowObject* window) { SetPropA(hwnd, WINDOW_PROPERTY, window); }

WindowObject* window_object_of_hwnd(HWND hwnd) {
    return static_cast<WindowObject*>(GetPropA(hwnd, WINDOW_PROPERTY));
}

void WindowObject::mark() {
    if (marked_in_ == collection_count) return;
    marked_in_ = collection_count;
    GraphicObject::mark();
    gc_mark(title);
    gc_mark(effect);
    gc_mark(click_zone);
    for (WindowObject* c = first_child; c; c = c->next_sibling) c->mark();
}

bool WindowObject::is_held() const { return hwnd || parent || this == root_window; }

void WindowObject::release() {
    release_graphic_resources();
    GraphicObject::release();
}

uint32_t WindowObject::get_transfer_mode() {
    if (transfer_mode != SRCCOPY) return transfer_mode;
    bool covers = (erase && click_zone == nil) || opaque;
    return covers || (parent && parent == blotter_window) ? SRCCOPY : 36;
}

uint32_t WindowObject::style(int16_t type, int32_t, int32_t, bool close_box) {
    uint32_t sysmenu = close_box ? WS_SYSMENU : 0;
    switch (type) {
    case 0: return WS_CHILD | WS_CAPTION | WS_THICKFRAME | sysmenu;
    case 1: return WS_CHILD | WS_DLGFRAME;
    case 2:
    case 3: return WS_CHILD | WS_BORDER;
    case 7: return WS_CHILD;
    default: return WS_CHILD | WS_CAPTION | sysmenu;
    }
}

void WindowObject::begin_repaint() {
    for (WindowObject* c = first_child; c; c = c->next_sibling) c->begin_repaint();
}

void WindowObject::end_repaint() {
    for (WindowObject* c = first_child; c; c = c->next_sibling) c->end_repaint();
}

void WindowObject::paint() { send_to_object(language_object, define_global("window-paint", no_value)); }

void WindowObject::load_from_pathname(Value pathname) {
    if (pathname != nil) raise_error(ERR_TYPE, pathname);
}

void WindowObject::show_native(bool shown) {
    if (hwnd) windows_call([&] { ShowWindow(hwnd, shown ? SW_SHOW : SW_HIDE); });
}

WindowObject* window_of(Value language_object) {
    ObjectCore* object = object_to_cpp_object(language_object);
    if (!object->is_window()) raise_error(ERR_TYPE, language_object);
    return static_cast<WindowObject*>(object);
}

Value window_language_object(const WindowObject* window) { return window ? window->language_object : nil; }

}  // namespace tolvar
