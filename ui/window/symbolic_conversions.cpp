#include "ui/window/symbolic_conversions.h"

#include "core/eval.h"
#include "graphics/geometry.h"
#include "ui/window/window_symbols.h"

namespace tolvar {

int16_t symbolic_type(Value v) { return static_cast<int16_t>(apply_value(wsym.symbolic_type, v) & 0xFFFF); }

POINT symbolic_position(Value v, int32_t width, int32_t height, int16_t type) {
    return point_from_value(
        apply_value(wsym.symbolic_position, v, make_fixnum(width), make_fixnum(height), make_fixnum(type)));
}

POINT symbolic_size(Value v) { return point_from_value(apply_value(wsym.symbolic_size, v)); }

RGBColor symbolic_color(Value v, Value reference) {
    if (reference != nil) set_symbol_value(reference, v);
    return value_to_rgb_color(apply_value(wsym.symbolic_color, v));
}

FontRecord symbolic_font(Value v) { return font_record_from_spec(apply_value(wsym.symbolic_font, v)); }

Value symbolic_alignment(Value v) { return apply_value(wsym.symbolic_alignment, v); }

}  // namespace tolvar
