// The captions module: obj-caption over CaptionObject. The class has no
// methods of its own: its title is set with set-title.
#include "ui/controls/caption_object.h"

#include "core/eval.h"
#include "core/event_poll.h"
#include "core/rooted_value.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "graphics/text_box.h"
#include "graphics/window_class.h"
#include "library/classes.h"
#include "library/native_objects.h"
#include "library/native_properties.h"
#include "ui/controls/control_drawing.h"
#include "ui/events/painting.h"
#include "ui/modules.h"
#include "ui/window/visible_rects.h"
#include "ui/window/window_port.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

struct CaptionSymbols {
    Value fast_update, default_mouse_down, margin, margin_top, get_alignment, single_line;
} csym;

Value caption_factory() { return make_native_object<CaptionObject>(); }

}  // namespace

void CaptionObject::open() {
    fast_update = is_true_value(cpp_object_property(this, csym.fast_update));
    WindowObject::open();
}

void CaptionObject::set_title(Value new_title, int) {
    WindowObject::set_title(new_title, !fast_update);
    if (!fast_update || !window_alive(this) || !window_is_user_visible(this)) return;
    TreeWalk walk;
    EventsOff events_off;
    WindowFocus focus(this);
    draw_window(this, bounds, true, false);
}

void CaptionObject::paint() {
    RootedValue text(title_string(this));
    if (text == nil || !window_alive(this)) return;
    RECT box{short_in_context(language_object, csym.margin), short_in_context(language_object, csym.margin_top),
             bounds.right, bounds.bottom};
    int16_t alignment = short_or_zero(send_to_object(language_object, csym.get_alignment));
    bool single_line = is_true_value(value_in_object_context(language_object, csym.single_line));
    if (!window_alive(this)) return;
    draw_text_box(this, string_chars(text), string_length(text), box, alignment, single_line);
}

void CaptionObject::mouse_down(int16_t x, int16_t y) {
    send_to_object(language_object, csym.default_mouse_down, make_fixnum(x), make_fixnum(y));
}

void captions_module_init() {
    csym.fast_update = define_global("fast-update?", no_value);
    csym.default_mouse_down = define_global("default-mouse-down", no_value);
    csym.margin = define_global("margin", no_value);
    csym.margin_top = define_global("margin-top", no_value);
    csym.get_alignment = define_global("get-alignment", no_value);
    csym.single_line = define_global("single-line?", no_value);
    make_language_class("obj-caption", reinterpret_cast<Factory>(caption_factory), window_class());
}

}  // namespace tolvar
