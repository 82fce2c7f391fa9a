#include "ui/window/window_object.h"

#include <new>
#include <unordered_map>

#include "core/collector.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/send.h"
#include "core/symbols.h"
#include "library/native_links.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {

WindowObject::WindowObject() : marked_in_(0) {}

namespace {

// The property of each native window that has one, kept beside it so that
// the window procedures read it without a call to Windows (whose property
// lookup is a round trip to the server under Wine).
std::unordered_map<HWND, WindowObject*>& attached_windows() {
    static std::unordered_map<HWND, WindowObject*> windows;
    return windows;
}

}  // namespace

void attach_window_object(HWND hwnd, WindowObject* window) {
    SetPropA(hwnd, WINDOW_PROPERTY, window);
    attached_windows()[hwnd] = window;
}

void detach_window_object(HWND hwnd) {
    RemovePropA(hwnd, WINDOW_PROPERTY);
    attached_windows().erase(hwnd);
}

void forget_native_window(HWND hwnd) { attached_windows().erase(hwnd); }

WindowObject* window_object_of_hwnd(HWND hwnd) {
    auto& windows = attached_windows();
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second;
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

void WindowObject::paint() { send_to_object(language_object, wsym.window_paint); }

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
