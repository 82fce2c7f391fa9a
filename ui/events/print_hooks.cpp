#include "ui/events/print_hooks.h"

#include "core/eval.h"
#include "core/symbols.h"
#include "graphics/current_port.h"
#include "graphics/geometry.h"
#include "library/classes.h"
#include "ui/events/print_job.h"
#include "ui/window/window_object.h"

namespace tolvar {

namespace {

struct HookSymbols {
    Value init_header = nil, print_header = nil, print_footer = nil, finalize_print = nil;
} hooks;

Value apply_hook(WindowObject* w, Value hook, Value argument) {
    if (w->font && current_port.dc) SelectObject(current_port.dc, w->font);
    return apply_value(value_in_object_context(w->language_object, hook), argument);
}

}  // namespace

void intern_print_hook_symbols() {
    hooks.init_header = define_global("init-header", no_value);
    hooks.print_header = define_global("print-header", no_value);
    hooks.print_footer = define_global("print-footer", no_value);
    hooks.finalize_print = define_global("finalize-print", no_value);
}

PrintHooks::PrintHooks(WindowObject* printing) : printing_(printing) {}

RECT PrintHooks::init_header(const RECT& page) {
    return rect_from_value(apply_hook(printing_, hooks.init_header, rect_to_value(page)));
}

bool PrintHooks::start_page(PrintBand& band) {
    if (!first_ && !next_print_page()) return false;
    first_ = false;
    Value heights = apply_hook(printing_, hooks.print_header, make_fixnum(page_));
    if (is_pair(heights) && is_fixnum(car(heights)) && is_fixnum(cdr(heights))) {
        band = PrintBand{fixnum_payload(car(heights)), fixnum_payload(cdr(heights))};
    } else {
        band = PrintBand{0, 0};
    }
    return true;
}

void PrintHooks::end_page() {
    apply_hook(printing_, hooks.print_footer, make_fixnum(page_));
    ++page_;
}

void PrintHooks::finish() { apply_hook(printing_, hooks.finalize_print, make_fixnum(page_)); }

}  // namespace tolvar
