// Opening a window: its creation slots read in order, its place in the
// tree by the kind its parent gives it, its native window made and the
// object attached to it. The kinds: a window without parent is a root
// (its native window is the MDI client), under the root a blotter (an MDI
// child of "TolvarFrameClass"), under the blotter a system window (an MDI
// child placed so that its client area has exactly the asked size at the
// asked point) and anywhere else a view (a child window of its parent's).
#include <string>

#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/host.h"
#include "core/rooted_value.h"
#include "core/send.h"
#include "core/strings.h"
#include "graphics/geometry.h"
#include "graphics/private_messages.h"
#include "library/native_links.h"
#include "library/native_properties.h"
#include "ui/events/frame_window.h"
#include "ui/window/symbolic_conversions.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_symbols.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

// The creation slots as open reads them, before they are stored.
struct CreationSlots {
    POINT size{0, 0};
    int16_t type = 0;
    POINT position{0, 0};
    RGBColor color{65535, 65535, 65535};
    RGBColor fore_color{0, 0, 0};
    FontRecord font{};
    bool floating = false, close_box = false, frame = false, erase = false, opaque = false, scroll = false,
         hide_on_close = false, can_double_click = false;
};

bool slot_true(WindowObject* w, Value name) { return is_true_value(cpp_object_property(w, name)); }

std::string resolved_title(WindowObject* w) {
    Value title = w->get_title();
    return is_string(title) ? std::string(string_chars(title)) : std::string();
}

HWND mdi_create(const char* window_class, const std::string& title, const POINT& at, int32_t width,
                int32_t height, uint32_t style) {
    HWND client = static_cast<HWND>(mdi_client_window);
    if (!client) return nullptr;
    MDICREATESTRUCTA create{window_class, title.c_str(), static_cast<HINSTANCE>(app_instance), at.x, at.y,
                            width, height, style, 0};
    return reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
}

// Moves a system window so that its client area is width x height with its
// top-left corner at the point (in the frame's client coordinates, which
// are the MDI client's while it fills the frame's client area).
void place_client_area(HWND hwnd, POINT at, int32_t width, int32_t height) {
    HWND frame = static_cast<HWND>(frame_window);
    RECT client;
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    MapWindowPoints(hwnd, frame, &origin, 1);
    RECT outer;
    GetWindowRect(hwnd, &outer);
    MapWindowPoints(HWND_DESKTOP, frame, reinterpret_cast<POINT*>(&outer), 2);
    int32_t extra_w = (outer.right - outer.left) - (client.right - client.left);
    int32_t extra_h = (outer.bottom - outer.top) - (client.bottom - client.top);
    MoveWindow(hwnd, outer.left + at.x - origin.x, outer.top + at.y - origin.y, width + extra_w, height + extra_h,
               TRUE);
}

// Everything open changed, given back when the native window cannot be
// made: the window is out of the tree as before.
struct TreeBefore {
    WindowObject* root = root_window;
    WindowObject* blotter = blotter_window;
    bool black_client = black_client_until_first_window;
};

[[noreturn]] void undo_open(WindowObject* w, const TreeBefore& before) {
    window_unlink(w);
    forget_opened_root(w);
    w->parent = w->next_sibling = w->system_window = nullptr;
    w->hwnd = nullptr;
    root_window = before.root;
    blotter_window = before.blotter;
    black_client_until_first_window = before.black_client;
    raise_error(ERR_MEMORY, nil);
}

}  // namespace

bool window_in_tree(const WindowObject* w) { return w->hwnd || w->parent || w == root_window || window_is_opened_root(w); }

void window_open(WindowObject* w) {
    // Linked twice, a window would come behind itself.
    if (window_in_tree(w)) raise_error(ERR_TYPE, w->language_object != nil ? w->language_object : self);
    w->PersistenceObject::open();
    Value parent_value = symbol_value(wsym.parent);
    // A class without the slot sees the symbol's global no value.
    WindowObject* parent = parent_value == nil || parent_value == no_value ? nullptr : window_of(parent_value);
    bool under_blotter = parent && parent == blotter_window;

    CreationSlots s;
    RootedValue title(cpp_object_property(w, wsym.title));
    RootedValue effect(cpp_object_property(w, wsym.effect));
    s.size = symbolic_size(cpp_object_property(w, wsym.size));
    s.type = symbolic_type(cpp_object_property(w, wsym.type));
    s.position = symbolic_position(cpp_object_property(w, wsym.position), s.size.x, s.size.y,
                                   under_blotter ? s.type : 2);
    s.color = symbolic_color(cpp_object_property(w, wsym.color), wsym.color_ref);
    s.fore_color = symbolic_color(cpp_object_property(w, wsym.color_fore), wsym.color_fore_ref);
    s.font = symbolic_font(cpp_object_property(w, wsym.font));
    s.floating = slot_true(w, wsym.floating);
    s.close_box = slot_true(w, wsym.close_box);
    s.frame = slot_true(w, wsym.frame);
    s.erase = slot_true(w, wsym.erase);
    s.opaque = slot_true(w, wsym.opaque);
    s.scroll = slot_true(w, wsym.scroll);
    s.hide_on_close = slot_true(w, wsym.hide_on_close);
    Value mode = cpp_object_property(w, wsym.transfer_mode);
    if (is_true_value(mode)) w->transfer_mode = static_cast<uint32_t>(value_to_long(mode));
    w->offscreen_level = 1;
    s.can_double_click = slot_true(w, wsym.can_double_click);

    TreeBefore before;
    w->parent = parent;
    if (!parent) {
        w->next_sibling = nullptr;
        root_window = w;
        keep_opened_root(w);
        w->system_window = w;
        w->floating = 0;
        w->zoom_factor = 1;
    } else {
        window_link_front(w, parent);
        if (parent == root_window) {
            blotter_window = w;
            w->system_window = root_window;
            w->floating = 0;
            w->zoom_factor = 1;
        } else if (parent == blotter_window) {
            s.erase = true;
            w->system_window = w;
            w->floating = s.floating;
            // A class that gives no zoom (nil, no value) means none.
            Value zoom = cpp_object_property(w, wsym.zoom_factor);
            w->zoom_factor = is_fixnum(zoom) ? static_cast<int16_t>(zoom & 0xFFFF) : 1;
        } else {
            w->floating = 0;
            w->system_window = parent->system_window;
            w->zoom_factor = parent->zoom_factor;
            if (w->zoom_factor != 1) {
                s.position.x *= w->zoom_factor;
                s.position.y *= w->zoom_factor;
            }
        }
    }
    if (w->zoom_factor != 1) {
        s.size.x *= w->zoom_factor;
        s.size.y *= w->zoom_factor;
    }

    w->first_child = nullptr;
    w->hide_on_close = s.hide_on_close;
    w->frame = s.frame;
    w->erase = s.erase;
    w->scrolls = s.scroll;
    w->window_font = s.font;
    w->color = s.color;
    w->window_fore_color = s.fore_color;
    w->title = title;
    w->effect = effect;
    w->can_double_click = s.can_double_click;
    w->bounds = rect_from_size(s.size.x, s.size.y);
    w->previous_rect = w->view_rect = w->bounds;
    w->opaque = s.opaque;
    w->transparent = is_true_value(symbol_value(wsym.transparent));
    w->close_flag = is_true_value(symbol_value(wsym.closed_zone));
    w->full_copy_pending = 0;
    w->freshly_rendered = 1;
    w->scroll_h = 0;
    w->scroll_v = 0;
    w->offscreen_owner = nullptr;
    w->visible = 0;
    w->was_visible = 1;
    w->drawing = 1;
    w->own_offscreen = nullptr;
    w->last_offscreen = nullptr;
    Value virtual_rect = cpp_object_property(w, wsym.virtual_rect);
    w->virtual_rect = is_true_value(virtual_rect) ? rect_from_value(virtual_rect) : w->bounds;

    w->drawing_offscreen = nullptr;
    if (!parent) {
        w->hwnd = static_cast<HWND>(mdi_client_window);
    } else if (parent == root_window) {
        std::string text = resolved_title(w);
        w->visible = black_client_until_first_window;
        black_client_until_first_window = false;
        w->hwnd = mdi_create(BLOTTER_CLASS_NAME, text, s.position, s.size.x, s.size.y, WS_CHILD);
        if (!w->hwnd) undo_open(w, before);
    } else if (parent == blotter_window) {
        POINT at = map_point_between_windows(blotter_window, root_window, s.position);
        int16_t type = w->floating && s.type == 0 ? 4 : s.type;
        std::string text = resolved_title(w);
        w->hwnd = mdi_create(w->class_name(), text, at, s.size.x, s.size.y,
                             w->style(type, s.size.x, s.size.y, s.close_box));
        if (!w->hwnd) undo_open(w, before);
        place_client_area(w->hwnd, at, s.size.x, s.size.y);
        PostMessageA(blotter_window->hwnd, WM_ACTIVATE_TREE, 0, 0);
    } else {
        std::string text = resolved_title(w);
        w->hwnd = parent->hwnd ? CreateWindowExA(0, w->class_name(), text.c_str(), w->style(7, s.size.x, s.size.y, false),
                                                 s.position.x, s.position.y, s.size.x, s.size.y, parent->hwnd, nullptr,
                                                 static_cast<HINSTANCE>(app_instance), nullptr)
                               : nullptr;
        if (!w->hwnd) undo_open(w, before);
        SetWindowPos(w->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
        if (parent->offscreen_owner) w->replace_offscreen(parent->offscreen_owner, nullptr);
    }
    w->frame_rect = w->bounds;
    if (w->hwnd) attach_window_object(w->hwnd, w);
}

// What the window procedures defer while the window is made is thrown
// once it is open.
void WindowObject::open() {
    windows_call([&] { window_open(this); });
}

}  // namespace tolvar
