// The check boxes module: obj-checkbox over CheckboxObject. It has no
// methods of its own: get-content, set-content, enable and disable are
// obj-window's and obj-persistence's.
#include "ui/controls/checkbox_object.h"

#include "core/eval.h"
#include "core/registration.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "graphics/fonts.h"
#include "graphics/geometry.h"
#include "graphics/window_class.h"
#include "library/classes.h"
#include "library/native_objects.h"
#include "ui/controls/control_drawing.h"
#include "ui/modules.h"
#include "ui/window/invalidation.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

Value margin_symbol = nil;
Value select_symbol = nil;

constexpr int32_t BOX = 13;
constexpr int16_t TITLE_LEFT = 12;

Value checkbox_factory() { return make_native_object<CheckboxObject>(); }

}  // namespace

RECT checkbox_mark(const WindowObject* w) {
    int32_t t = (w->bounds.bottom - w->bounds.top - BOX) / 2;
    if (t < 0) t = 0;
    return RECT{0, t, BOX, t + BOX};
}

void CheckboxObject::open() {
    WindowObject::open();
    state = tracking = 0;
    enabled = 1;
}

void CheckboxObject::paint() {
    RootedValue title(title_string(this));
    if (!window_alive(this)) return;
    int16_t margin = short_in_context(language_object, margin_symbol);
    ForeColorKept kept(this);
    RECT box = checkbox_mark(this);
    if (!enabled) RGBForeColor(rgb_light_gray);
    EraseRect(box);
    FrameRect(box);
    if (state) {
        MoveTo(static_cast<int16_t>(box.left), static_cast<int16_t>(box.top));
        LineTo(static_cast<int16_t>(box.right - 1), static_cast<int16_t>(box.bottom - 1));
        MoveTo(static_cast<int16_t>(box.left), static_cast<int16_t>(box.bottom - 1));
        LineTo(static_cast<int16_t>(box.right - 1), static_cast<int16_t>(box.top));
    }
    if (title != nil) {
        MoveTo(static_cast<int16_t>(TITLE_LEFT + margin), port_text_ascent());
        DrawString(string_chars(title));
    }
    if (tracking && inside) FrameRect(inflate_rect(box, -1, -1));
}

// Leaving the box, the ring is drawn white: whole over an empty box, else
// its four sides without their corners, so that the cross's ends stay.
void CheckboxObject::draw_ring() {
    WindowFocus focus(this);
    ForeColorKept kept(this);
    RECT r = inflate_rect(checkbox_mark(this), -1, -1);
    if (inside) {
        RGBForeColor(rgb_black);
        FrameRect(r);
        return;
    }
    RGBForeColor(rgb_white);
    if (!state) {
        FrameRect(r);
        return;
    }
    auto side = [this](int32_t h0, int32_t v0, int32_t h1, int32_t v1) {
        MoveTo(static_cast<int16_t>(h0), static_cast<int16_t>(v0));
        LineTo(static_cast<int16_t>(h1), static_cast<int16_t>(v1));
    };
    side(r.left + 1, r.top, r.right - 2, r.top);
    side(r.left + 1, r.bottom - 1, r.right - 2, r.bottom - 1);
    side(r.left, r.top + 1, r.left, r.bottom - 2);
    side(r.right - 1, r.top + 1, r.right - 1, r.bottom - 2);
}

void CheckboxObject::mouse_up(int16_t, int16_t) {
    if (!tracking) return;
    tracking = 0;
    if (!inside) return;
    state = !state;
    InvalRect(this, inflate_rect(checkbox_mark(this), -1, -1), true);
    send_to_object(language_object, select_symbol, nil);
}

Value CheckboxObject::get_content() { return truth(state != 0); }

void CheckboxObject::set_content(Value value) {
    uint8_t now = is_true_value(value) ? 1 : 0;
    if (now == state) return;
    state = now;
    InvalRect(this, inflate_rect(checkbox_mark(this), -1, -1), true);
}

void checkboxes_module_init() {
    margin_symbol = define_global("margin", no_value);
    select_symbol = define_global("select", no_value);
    make_language_class("obj-checkbox", reinterpret_cast<Factory>(checkbox_factory), window_class());
}

}  // namespace tolvar
