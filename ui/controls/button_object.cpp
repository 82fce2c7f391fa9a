#include "ui/controls/button_object.h"

#include <windows.h>

#include "core/eval.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "graphics/text_box.h"
#include "library/native_links.h"
#include "library/native_properties.h"
#include "ui/controls/control_drawing.h"
#include "ui/window/invalidation.h"
#include "ui/window/window_coordinates.h"
#include "ui/window/window_tree.h"

namespace tolvar {

ButtonSymbols bsym;

namespace {

constexpr int16_t FACE_INSET = 3;
constexpr int16_t CENTRED = 5;  // draw_text_box: centred both ways

void line(ButtonObject* b, int32_t h0, int32_t v0, int32_t h1, int32_t v1) {
    b->MoveTo(static_cast<int16_t>(h0), static_cast<int16_t>(v0));
    b->LineTo(static_cast<int16_t>(h1), static_cast<int16_t>(v1));
}

void draw_title(ButtonObject* b, Value title, const RECT& r) {
    if (title == nil) return;
    draw_text_box(b, string_chars(title), string_length(title), r, CENTRED, false);
}

}  // namespace

ButtonObject* button_of(Value language_object) {
    ObjectCore* native = object_to_cpp_object(language_object);
    if (!native->is_button()) raise_error(ERR_TYPE, language_object);
    return static_cast<ButtonObject*>(native);
}

void ButtonObject::open() {
    is_default = is_true_value(cpp_object_property(this, bsym.default_p));
    three_d = is_true_value(cpp_object_property(this, bsym.three_d_p));
    enabled = 1;
    WindowObject::open();
    compute_face();
}

void ButtonObject::compute_face() {
    view_rect = bounds;
    if (is_default && !three_d) {
        view_rect.left += FACE_INSET, view_rect.top += FACE_INSET;
        view_rect.right -= FACE_INSET, view_rect.bottom -= FACE_INSET;
    }
}

void ButtonObject::invalidate_in(WindowObject* other, const RECT& r) {
    InvalRect(this, bounds, true);
    if (other) InvalRect(other, r, true);
}

void ButtonObject::enable() {
    if (enabled) return;
    enabled = 1;
    InvalRect(this, bounds, true);
}

void ButtonObject::disable() {
    if (!enabled) return;
    enabled = 0;
    InvalRect(this, bounds, true);
}

// The frame rect remembered is the area the button covered, in the system
// window's coordinates.
void ButtonObject::set_title(Value new_title, int) {
    RECT covered = system_window ? map_rect_between_windows(this, system_window, frame_rect) : frame_rect;
    RootedValue previous(get_title());
    if (!window_alive(this)) return;
    title = new_title;
    compute_face();
    send_to_object(language_object, bsym.title_update, Value(previous));
    if (window_alive(this)) invalidate_in(system_window, covered);
}

void ButtonObject::set_default(bool on) {
    if (on == (is_default != 0)) return;
    RECT covered = system_window ? map_rect_between_windows(this, system_window, frame_rect) : frame_rect;
    is_default = on;
    compute_face();
    RootedValue current(get_title());
    if (!window_alive(this)) return;
    send_to_object(language_object, bsym.title_update, Value(current));
    if (window_alive(this)) invalidate_in(system_window, covered);
}

void ButtonObject::set_3d(bool on) {
    if (on == (three_d != 0)) return;
    RECT covered = window_rect_in_system_window(this);
    three_d = on;
    compute_face();
    invalidate_in(system_window, covered);
}

void ButtonObject::set_font(const FontRecord& record) {
    RECT covered = window_rect_in_parent(this);
    window_font = record;
    compute_face();
    invalidate_in(parent, covered);
}

void ButtonObject::size_update(int32_t old_width, int32_t old_height) {
    WindowObject::size_update(old_width, old_height);
    compute_face();
    InvalRect(this, bounds, true);
}

void ButtonObject::paint() {
    RootedValue title(title_string(this));
    if (!window_alive(this)) return;
    ForeColorKept kept(this);
    const RECT& face = view_rect;
    RGBForeColor(system_colour(COLOR_BTNFACE));
    PaintRoundRect(face, 4, 4);
    if (enabled) {
        RGBForeColor(system_colour(COLOR_BTNTEXT));
        draw_title(this, title, face);
    } else {
        RGBForeColor(rgb_white);
        draw_title(this, title, RECT{face.left + 2, face.top + 2, face.right, face.bottom});
        RGBForeColor(system_colour(COLOR_GRAYTEXT));
        draw_title(this, title, face);
    }
    draw_push_button(false, false, true, is_default);
}

void ButtonObject::draw_push_button(bool, bool, bool, bool with_outline) {
    ForeColorKept kept(this);
    RECT r = view_rect;
    RGBForeColor(rgb_black);
    if (with_outline) {
        FrameRect(r);
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom;
    line(this, R - 1, T, R - 1, B - 1);
    line(this, L, B - 1, R - 1, B - 1);
    RGBForeColor(system_colour(COLOR_BTNHIGHLIGHT));
    line(this, L, T, R - 2, T);
    line(this, L, T, L, B - 2);
    RGBForeColor(system_colour(COLOR_BTNSHADOW));
    line(this, R - 2, T + 1, R - 2, B - 2);
    line(this, L + 1, B - 2, R - 2, B - 2);
}

}  // namespace tolvar
