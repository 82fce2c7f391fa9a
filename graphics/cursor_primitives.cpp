// The cursors module: set-cursor through the image's symbolic-cursor, and
// the show count, arrow and watch primitives.
#include "core/errors.h"
#include "core/eval.h"
#include "core/registration.h"
#include "core/symbols.h"
#include "graphics/cursors.h"
#include "graphics/modules.h"

namespace tolvar {

static Value symbolic_cursor = nil;

// The image's symbolic-cursor turns the argument (a symbol, a number) into
// a cursor number; any answer but an integer is refused.
static Value p_set_cursor(Value cursor) {
    Value number = apply_value(symbolic_cursor, cursor);
    if (!is_fixnum(number)) raise_error(ERR_TYPE, number);
    set_cursor_by_id(static_cast<int16_t>(fixnum_payload(number)));
    return no_value;
}

static Value p_show_cursor() {
    show_cursor_once();
    return no_value;
}

static Value p_hide_cursor() {
    hide_cursor_once();
    return no_value;
}

static Value p_show_arrow() {
    show_arrow_cursor();
    return no_value;
}

static Value p_show_watch() {
    show_watch_cursor();
    return no_value;
}

void cursors_module_init() {
    reset_cursor_state();
    symbolic_cursor = define_global("symbolic-cursor", no_value);
    register_subr1("set-cursor", p_set_cursor);
    register_subr0("show-cursor", p_show_cursor);
    register_subr0("hide-cursor", p_hide_cursor);
    register_subr0("show-arrow", p_show_arrow);
    register_subr0("show-watch", p_show_watch);
}

}  // namespace tolvar
