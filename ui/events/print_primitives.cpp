// The print module: the methods do-page-setup, do-print and print-window
// of obj-window, the primitives get-print-rect, get-print-info,
// with-printer, next-print-page and scale-print-rect, the global
// Print-Error and the selectors it sends.
#include "core/current_object.h"
#include "core/eval.h"
#include "core/registration.h"
#include "graphics/geometry.h"
#include "graphics/window_class.h"
#include "library/classes.h"
#include "ui/events/print_hooks.h"
#include "ui/events/print_job.h"
#include "ui/events/window_printing.h"
#include "ui/modules.h"
#include "ui/window/window_object.h"
#include "ui/window/window_tree.h"

namespace tolvar {

namespace {

Value m_do_page_setup() { return truth(page_setup()); }

Value m_do_print() { return truth(window_of(self)->do_print()); }

// At (0, 0) for nil.
Value m_print_window(Value place, Value use_offscreen) {
    WindowObject* w = window_of(self);
    POINT p = place == nil ? POINT{0, 0} : point_from_value(place);
    return w->print_window(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), is_true_value(use_offscreen));
}

Value p_get_print_rect(Value key) { return rect_select(print_page_rect(), key); }

Value p_get_print_info() { return no_value; }

// The function applied on the printer's first page, with self's window as
// the port at the page's 0, 0; with a true flag, to the page range the
// print dialog left in its record.
Value p_with_printer(Value function, Value with_range) {
    WindowObject* w = window_of(self);
    TreeWalk walk;
    if (!start_print_job(w) || !next_print_page()) return nil;
    Value answer;
    {
        EndJobOnThrow job;
        PortOnDc port(w, printer_dc());
        if (is_true_value(with_range)) {
            POINT range = print_dialog_page_range();
            answer = apply_value(function, make_fixnum(range.x), make_fixnum(range.y));
        } else {
            answer = apply_value(function);
        }
    }
    return end_print_job() ? answer : nil;
}

Value p_next_print_page() { return truth(next_print_page()); }

Value p_scale_print_rect(Value size) {
    POINT s = point_from_value(size);
    scale_print_to(s.x, s.y);
    return no_value;
}

}  // namespace

void printing_module_init() {
    intern_print_symbols();
    intern_print_hook_symbols();
    Value c = window_class();
    register_method0(c, "do-page-setup", m_do_page_setup);
    register_method0(c, "do-print", m_do_print);
    register_method2(c, "print-window", m_print_window);
    register_subr1("get-print-rect", p_get_print_rect);
    register_subr0("get-print-info", p_get_print_info);
    register_subr2("with-printer", p_with_printer);
    register_subr0("next-print-page", p_next_print_page);
    register_subr1("scale-print-rect", p_scale_print_rect);
}

}  // namespace tolvar
