#include "ui/window/window_destroy.h"

#include <vector>

#include "core/current_object.h"
#include "core/eval.h"
#include "core/symbols.h"
#include "library/classes.h"
#include "library/native_links.h"
#include "ui/window/activation.h"
#include "ui/window/keyboard_focus.h"
#include "ui/window/mouse_state.h"
#include "ui/window/offscreen_chain.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

Value destroy_symbol = nil;

// The native windows whose WM_DESTROY is being answered: they go, and
// their child windows with them.
std::vector<HWND> natively_destroyed;

bool native_window_going(HWND hwnd) {
    for (HWND h : natively_destroyed) {
        if (h == hwnd || IsChild(h, hwnd)) return true;
    }
    return false;
}

class NativeDestruction {
public:
    explicit NativeDestruction(HWND hwnd) { natively_destroyed.push_back(hwnd); }
    ~NativeDestruction() { natively_destroyed.pop_back(); }
    NativeDestruction(const NativeDestruction&) = delete;
    NativeDestruction& operator=(const NativeDestruction&) = delete;
};

// The globals and the modal window that name w, cleared without a word to
// anyone: the messages were sent while w could still answer them.
void forget_window(WindowObject* w) {
    for (WindowObject** global : {&focus_window, &mouse.capture_window, &mouse.dragged_window, &mouse.window_under,
                                  &mouse.click_window, &blotter_window, &root_window}) {
        if (*global == w) *global = nullptr;
    }
    forget_opened_root(w);
    for (WindowObject* holder : {blotter_window, w->parent}) {
        if (holder && holder->modal_window == w) {
            holder->modal_window = nullptr;
            enable_mdi_children(nullptr);
        }
    }
}

void destroy_children(WindowObject* w) {
    // Taken afresh each time: each child unlinks itself, and its destroy
    // may change the list.
    while (WindowObject* c = w->first_child) {
        send_to_object_protected(c->language_object, destroy_symbol);
        if (!window_alive(w)) return;
        if (w->first_child != c) continue;
        // The image's destroy did not reach obj-window's.
        if (window_alive(c)) c->destroy();
        if (w->first_child == c) window_unlink(c);
    }
}

}  // namespace

void WindowObject::destroy() {
    TreeWalk walk;
    if (!window_alive(this)) return;
    window_set_offscreen(this, 0);
    if (focus_window == this) set_focus_window(nullptr);
    if (!window_alive(this)) return;
    if (mouse.dragged_window == this) release_drag();
    if (mouse.capture_window == this) release_mouse();
    destroy_children(this);
    if (!window_alive(this)) return;
    HWND native = hwnd;
    if (native) detach_window_object(native);
    release_graphic_resources();
    window_unlink(this);
    forget_window(this);
    bool root = !parent;
    system_window = parent = first_child = next_sibling = nullptr;
    hwnd = nullptr;
    // Destroyed by the image: its native window would stay on the screen,
    // unpainted and taking clicks. The root's is the MDI client.
    if (native && !root && IsWindow(native) && !native_window_going(native)) ShowWindow(native, SW_HIDE);
    Value object = language_object;
    if (object_opened(object) && object_to_cpp_object(object) == this) bind_cpp_object(object, nil);
    free_destroyed_window(this);
}

void answer_native_destruction(HWND hwnd, WindowObject* w) {
    NativeDestruction going(hwnd);
    send_to_object_protected(w->language_object, destroy_symbol);
    if (window_object_of_hwnd(hwnd) == w) w->destroy();
}

static Value m_destroy() {
    window_of(self)->destroy();
    return no_value;
}

void register_window_destroy_methods(Value window_class) {
    destroy_symbol = define_global("destroy", no_value);
    register_method0(window_class, "destroy", m_destroy);
}

}  // namespace tolvar
