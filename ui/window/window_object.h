// WindowObject: the native part of every window, view and control. It adds
// to the drawing state of a GraphicObject the links of the window tree, the
// window's rectangles, its appearance, its chain of offscreens, its native
// window and a row of flags, and it declares the window operations of the
// table of virtual operations that the whole native object chain shares.
// Every message that reaches a window and every method of obj-window ends
// in one of them; the controls override a few.
//
// The port's bounds are the window rect: the client area in the window's
// own coordinates, always (0, 0, width, height).
//
// Ownership: the language object owns the WindowObject through its cpp
// object pointer value; the object owns its offscreen chain and its
// background brush, not its children (each belongs to its own language
// object) and not its native window (Windows destroys it).
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/eval.h"
#include "core/value.h"
#include "graphics/colours.h"
#include "graphics/fonts.h"
#include "graphics/graphic_object.h"

namespace tolvar {

class OffscreenWorld;

// Where a view's native window lies, as last read from Windows: the origin
// of its client area in its system window's client coordinates, and its
// outer rectangle (frame and scroll bars included) in its own client
// coordinates. Good while the serial is that of the last move of a native
// window of the tree (window_coordinates.h).
struct NativePlace {
    uint32_t serial = 0;  // 0: never read
    POINT in_system{0, 0};
    RECT outer{0, 0, 0, 0};
};

class WindowObject : public GraphicObject {
public:
    // The tree links and the values start empty, can_double_click set;
    // everything else is set when the window opens.
    WindowObject();

    // Marks the object's values and its whole subtree; the children are
    // walked in a loop, so the depth of the native recursion is the depth
    // of the tree, and each window is marked once a collection.
    void mark() override;
    // Gives back the background brush, then the storage.
    void release() override;
    // While it is in the tree or has a native window.
    bool is_held() const override;
    bool is_window() const override { return true; }
    // window_open (window_open.cpp): links the window into the tree by the
    // kind its parent gives it and makes its native window.
    void open() override;
    Value get_title_ref() override { return title; }
    // Showing, hiding and the close request (show_hide.cpp).
    void show() override;
    void hide() override;
    // Error "Can not imbricate close" while the window or one below it
    // answers a close; else WM_CLOSE sent to the native window.
    void close() override;
    // The old title resolved, the new one stored, title-update sent with
    // the old; a system window's caption follows, another window's view
    // rect is invalidated when update is set (window_appearance.cpp).
    void set_title(Value new_title, int update) override;
    // The transfer mode, except that the default copy reads as transparent
    // (36) for a view that is not opaque.
    uint32_t get_transfer_mode() override;

    // The window operations, in table order. Activation and the mouse are
    // in activation.cpp, capture and dragging in mouse_capture.cpp,
    // position and size in position_size.cpp, showing, hiding and closing
    // in show_hide.cpp, destruction in window_destroy.cpp, the look in
    // window_appearance.cpp, the offscreen chain in offscreen_chain.cpp,
    // painting in ui/events/painting.cpp, printing in
    // ui/events/window_printing.cpp, scrolling in ui/events/scrolling.cpp.
    //
    // A system window paints itself and its views; any other does nothing.
    virtual void handle_paint();
    // A job of one page in which print-window is sent to the window.
    virtual bool do_print();
    // The window's content at (x, y) of the page of the open job; answers
    // y + the height of its frame rect. Tables and texts paginate theirs.
    virtual Value print_window(int16_t x, int16_t y, bool use_offscreen);
    // Scrolls by (dx, dy): the positions, start-scroll, the pixels moved
    // or the view repainted, the children that scroll, end-scroll, and
    // with copy an immediate paint (ui/events/scrolling.cpp).
    virtual void pixel_scroll(int32_t dx, int32_t dy, bool copy);
    // Through the table, so that an override of pixel_scroll applies.
    virtual void scroll(int32_t dx, int32_t dy, bool copy) { pixel_scroll(dx, dy, copy); }
    virtual void start_scroll() {}
    virtual void end_scroll() {}
    virtual int16_t line_width() { return 20; }
    virtual int16_t line_height() { return 10; }
    virtual int32_t page_width() { return (view_rect.right - view_rect.left) * 7 / 10; }
    virtual int32_t page_height() { return view_rect.bottom - view_rect.top; }
    virtual const char* class_name() { return "TolvarWndClass"; }
    virtual uint32_t style(int16_t type, int32_t width, int32_t height, bool close_box);
    // closing set, the window hidden; true unless it only hides on close.
    virtual bool appeal();
    virtual void destroy();
    // A view of the front system window activated, then each child.
    virtual void after_show();
    virtual void after_hide();
    virtual void activate();
    virtual void deactivate();
    virtual void activate_focus() {}
    virtual void deactivate_focus() {}
    virtual void draw_push_button(bool pressed, bool thick, bool thick_top_left, bool is_default);
    virtual void begin_repaint();
    virtual void end_repaint();
    // Sends window-paint to the language object.
    virtual void paint();
    virtual void after_paint() {}
    virtual void paint_native() {}
    virtual void mouse_down(int16_t x, int16_t y);
    virtual void mouse_up(int16_t, int16_t) {}
    virtual void mouse_move(int16_t, int16_t) {}
    virtual void mouse_drag(int16_t, int16_t) {}
    virtual void mouse_select(int16_t, int16_t) {}
    virtual void key_down(int16_t) {}
    virtual void forward_to_focus();
    virtual void cut() {}
    virtual void copy() {}
    virtual void paste() {}
    virtual void clear() {}
    virtual void select_all() {}
    virtual void idle() {}
    virtual void capture_mouse();
    virtual void release_mouse();
    virtual void start_drag(int16_t x, int16_t y, bool reposition);
    virtual void release_drag();
    virtual POINT get_position();
    virtual void layout_hook() {}
    virtual void set_position(int32_t x, int32_t y);
    virtual void position_update(int32_t, int32_t) {}
    virtual void view_rect_update() {}
    virtual POINT get_size() { return POINT{bounds.right - bounds.left, bounds.bottom - bounds.top}; }
    virtual void set_size(int32_t width, int32_t height);
    // Stores the font and invalidates the window.
    virtual void set_font(const FontRecord& record);
    virtual void set_click_zone(Value zone) { click_zone = zone; }
    // An owned offscreen chain made again at the new size.
    virtual void size_update(int32_t old_width, int32_t old_height);
    virtual void title_update(Value) {}
    virtual Value get_content() { return nil; }
    virtual void set_content(Value) {}
    // Over the subtree of windows drawing into old_owner's chain: they draw
    // into new_owner's, their offscreens computed again.
    virtual void replace_offscreen(WindowObject* new_owner, WindowObject* old_owner);
    virtual void set_view_rect(const RECT& r);
    virtual void set_virtual_rect(const RECT& r);
    // A new region of the system rect; the caller owns it.
    virtual HRGN get_region();
    virtual Value get_selection() { return nil; }
    virtual void set_selection(Value) {}
    // Error 2 with the value unless it is nil.
    virtual void load_from_pathname(Value pathname);
    virtual void show_native(bool shown);

    Value title = nil;                    // a string, or what resolve-string turns into one
    WindowObject* parent = nullptr;       // null for the root
    WindowObject* system_window = nullptr;  // the top-level window it belongs to
    WindowObject* first_child = nullptr;  // the front child
    WindowObject* next_sibling = nullptr;  // the sibling just behind
    WindowObject* modal_window = nullptr;  // on the blotter: the modal system window
    RECT previous_rect{0, 0, 0, 0};       // the window rect at the last size-update
    RECT view_rect{0, 0, 0, 0};
    RECT virtual_rect{0, 0, 0, 0};
    RECT frame_rect{0, 0, 0, 0};
    Value effect = nil;                   // the show and hide transition effect
    Value click_zone = nil;               // nil, a rect (an oval), two points (a segment) or points (a polygon)
    int32_t scroll_v = 0;
    FontRecord window_font{};
    RGBColor color{65535, 65535, 65535};  // the background the painting erases in
    RGBColor window_fore_color{0, 0, 0};  // the foreground the painting draws in
    WindowObject* offscreen_owner = nullptr;  // whose offscreen chain it draws into; itself when it owns one
    OffscreenWorld* own_offscreen = nullptr;
    OffscreenWorld* last_offscreen = nullptr;  // of the owner's chain: the one copied to the screen
    OffscreenWorld* drawing_offscreen = nullptr;
    POINT origin_offset{0, 0};            // added to the drawing origin while rendered elsewhere
    HWND hwnd = nullptr;
    mutable NativePlace native_place;     // read through window_native_place
    int16_t offscreen_level = 0;
    int16_t scroll_h = 0;
    int16_t zoom_factor = 1;
    uint8_t can_double_click = 1;
    uint8_t floating = 0;
    uint8_t active = 0;
    uint8_t hide_on_close = 0;
    uint8_t frame = 0;
    uint8_t erase = 0;                    // with no click zone: opaque for clipping and copy
    uint8_t scrolls = 0;                  // moves with the parent's scrolling, clipped by its view rect
    uint8_t edit = 0;
    uint8_t visible = 0;
    uint8_t was_visible = 0;
    uint8_t opaque = 0;
    uint8_t transparent = 0;              // changes invalidate nothing unless in edit mode
    uint8_t full_copy_pending = 0;
    uint8_t freshly_rendered = 0;
    uint8_t drawing = 0;
    uint8_t closing = 0;

private:
    uint32_t marked_in_;  // the collection that marked it last
};

// The WindowObject of a language object; error 2 with the value when it is
// not opened or its native part is no window.
WindowObject* window_of(Value language_object);
// nil for null.
Value window_language_object(const WindowObject* window);
// A protected send to the window's language object: a throw out of the
// method becomes the deferred throw and the send answers no value. What
// the window procedure and the painting send with it may destroy any
// window: the caller finds its windows again afterwards.
template <typename... A>
Value tell(WindowObject* w, Value selector, A... arguments) {
    return send_to_object_protected(w->language_object, selector, arguments...);
}

// The window property that links a native window to its object, set and
// removed through these, which keep a copy that the lookup reads.
constexpr const char* WINDOW_PROPERTY = "TolvarObjectHI";
void attach_window_object(HWND hwnd, WindowObject* window);
void detach_window_object(HWND hwnd);
// A native window destroyed (WM_NCDESTROY): its handle may name another.
void forget_native_window(HWND hwnd);
// Null for a native window without attached object.
WindowObject* window_object_of_hwnd(HWND hwnd);

// The factory of obj-window: a new WindowObject as a cpp object pointer
// value; error 9 with nil when it cannot be allocated.
Value window_factory();

}  // namespace tolvar
