#include "ui/controls/control_drawing.h"

#include <windows.h>

#include "core/strings.h"
#include "library/classes.h"
#include "ui/window/window_object.h"

namespace tolvar {

RGBColor system_colour(int index) { return colorref_to_rgb_color(GetSysColor(index)); }

Value title_string(WindowObject* w) {
    Value title = w->get_title();
    return is_string(title) ? title : nil;
}

int16_t short_or_zero(Value v) {
    if (is_fixnum(v)) return static_cast<int16_t>(fixnum_payload(v));
    if (tag_of(v) == T_LONG || tag_of(v) == T_ULONG) return static_cast<int16_t>(cell_data_word(v));
    return 0;
}

int16_t short_in_context(Value object, Value name) { return short_or_zero(value_in_object_context(object, name)); }

}  // namespace tolvar
