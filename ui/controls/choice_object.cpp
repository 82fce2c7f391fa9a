// The choices module: obj-choice over ChoiceObject. It has no methods of
// its own: get-content, set-content, enable and disable are obj-window's
// and obj-persistence's.
#include "ui/controls/choice_object.h"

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
#include "library/types.h"
#include "ui/controls/control_drawing.h"
#include "ui/modules.h"
#include "ui/window/invalidation.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

Value choice_type = nil;  // obj-choice, the type of the siblings cleared
Value select_symbol = nil;

constexpr int32_t CIRCLE = 12;
constexpr int16_t TITLE_LEFT = 16;

Value choice_factory() { return make_native_object<ChoiceObject>(); }

RECT dot_of(const WindowObject* w) { return inflate_rect(choice_mark(w), -3, -3); }

}  // namespace

RECT choice_mark(const WindowObject* w) {
    int32_t t = (w->bounds.bottom - w->bounds.top - CIRCLE) / 2;
    if (t < 0) t = 0;
    return RECT{0, t, CIRCLE, t + CIRCLE};
}

void ChoiceObject::open() {
    WindowObject::open();
    selected = tracking = 0;
    enabled = 1;
}

void ChoiceObject::paint() {
    RootedValue title(title_string(this));
    if (!window_alive(this)) return;
    ForeColorKept kept(this);
    int16_t ascent = port_text_ascent();
    RECT circle = choice_mark(this);
    if (!enabled) RGBForeColor(rgb_light_gray);
    EraseOval(circle);
    FrameOval(circle);
    if (selected) PaintOval(dot_of(this));
    if (title != nil) {
        MoveTo(TITLE_LEFT, ascent);
        DrawString(string_chars(title));
    }
    if (tracking && inside) FrameOval(inflate_rect(circle, -1, -1));
}

// Black while the mouse is over the choice during tracking; else white,
// which erases it.
void ChoiceObject::draw_ring() {
    WindowFocus focus(this);
    ForeColorKept kept(this);
    RGBForeColor(inside && tracking ? rgb_black : rgb_white);
    FrameOval(inflate_rect(choice_mark(this), -1, -1));
}

void ChoiceObject::mouse_up(int16_t, int16_t) {
    if (!tracking) return;
    tracking = 0;
    draw_ring();
    if (!inside) return;
    set_content(sym_t);
    send_to_object(language_object, select_symbol, nil);
}

Value ChoiceObject::get_content() { return truth(selected != 0); }

void ChoiceObject::set_content(Value value) {
    if (value == nil) {
        if (!selected) return;
        selected = 0;
        InvalRect(this, dot_of(this), true);
        return;
    }
    if (selected) return;
    if (!parent) {
        selected = 1;
        InvalRect(this, dot_of(this), true);
        return;
    }
    for (WindowObject* c = parent->first_child; c; c = c->next_sibling) {
        if (c == this) {
            selected = 1;
            InvalRect(this, dot_of(this), true);
        } else if (type_match(c->language_object, choice_type)) {
            c->set_content(nil);
        }
    }
}

void choices_module_init() {
    choice_type = define_global("obj-choice", no_value);
    select_symbol = define_global("select", no_value);
    make_language_class("obj-choice", reinterpret_cast<Factory>(choice_factory), window_class());
}

}  // namespace tolvar
