// The error reporter, catch, throw and unwind-protect.
#include "core/errors.h"

#include <cstdio>
#include <string>

#include "core/current_object.h"
#include "core/eval.h"
#include "core/event_poll.h"
#include "core/format_arguments.h"
#include "core/frames.h"
#include "core/modules.h"
#include "core/registration.h"
#include "core/seams.h"
#include "core/streams.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/value_text.h"

namespace tolvar {

ErrorRecord last_error{0, 0, nil};
uint32_t error_count = 0;
char error_report[1024];

static Value sym_error_handler = nil;
static Value sym_error_trap = nil;

// Set while a report turns values into text.
static bool error_printing = false;
// Reports nested inside error-trap methods; beyond the limit the handler
// is skipped and the alert shown.
static int handler_depth = 0;
constexpr int MAX_HANDLER_DEPTH = 3;

bool catch_exists(Value tag) {
    for (Frame* f = frame_chain_head; f && f->prev; f = f->prev) {
        if (f->matches_tag(tag)) return true;
    }
    return false;
}

void throw_to_tag(Value tag, Value value) {
    if (!catch_exists(tag)) raise_error(ERR_NO_CATCH, tag);
    throw thrower{tag, value};
}

void throw_cancel() { throw_to_tag(sym_cancel, nil); }

// The text of a value as the `string` primitive gives it.
static std::string report_text(Value v) { return string_chars(value_to_string(v)); }

static void prepare_report() {
    seam::release_current_port();
    flush_output_buffer();
}

// The report goes to the image's Error-Handler, or to the internal-error
// alert; then the error unwinds to the top level, or the program quits
// when nothing catches it there.
[[noreturn]] static void deliver_report(Value category, int32_t code, Value culprit, const char* text) {
    Value handler = is_symbol(sym_error_handler) ? symbol_value(sym_error_handler) : nil;
    if (handler != no_value && handler != nil && handler_depth < MAX_HANDLER_DEPTH) {
        struct Depth {
            Depth() { ++handler_depth; }
            ~Depth() { --handler_depth; }
        } depth;
        send_to_object(handler, sym_error_trap, category, make_fixnum(code), culprit == end_marker ? nil : culprit,
                       self, nil, nil);
    } else {
        seam::internal_error_alert("%s", text);
    }
    if (catch_exists(sym_toplevel)) throw thrower{sym_toplevel, nil};
    seam::quit();
    throw thrower{sym_toplevel, nil};
}

void signal_error(int32_t category, int32_t code, Value culprit) {
    prepare_report();
    if (tag_of(culprit) == T_ADDRESS) culprit = nil;
    if (error_printing) throw ErrorPrinting{};
    last_error = {category, code, culprit};
    ++error_count;
    seam::end_mouse_press();
    {
        // No message may be dispatched while the texts are built.
        EventsOff off;
        error_printing = true;
        try {
            // The two context words are always nil.
            std::string c = report_text(culprit), s = report_text(self), context = report_text(nil);
            std::snprintf(error_report, sizeof error_report, "Error: %ld, %s, %s, %s, %s", static_cast<long>(code),
                          c.c_str(), s.c_str(), context.c_str(), context.c_str());
        } catch (...) {
            std::snprintf(error_report, sizeof error_report, "Unprintable error");
        }
        error_printing = false;
    }
    Value category_value = category ? make_fixnum(category) : nil;
    deliver_report(category_value, code, culprit, error_report);
}

void raise_error(int32_t code, Value culprit) { signal_error(LANGUAGE_ERROR, code, culprit); }
void raise_database_error(int32_t code, Value culprit) { signal_error(DATABASE_ERROR, code, culprit); }

void raise_error_message(const char* format, ...) {
    prepare_report();
    char message[128];
    FORMAT_ARGUMENTS_INTO(message, format);
    Value text = make_string_from_c(message);
    if (error_printing) throw ErrorPrinting{};
    last_error = {0, 0, text};
    ++error_count;
    std::snprintf(error_report, sizeof error_report, "Error: %s", message);
    deliver_report(nil, 0, text, error_report);
}

// catch: the tag is evaluated before the frame is linked, so an error
// there is not caught by it.
static Value s_catch(Value forms) {
    CatchFrame frame;
    frame.tag = eval(is_pair(forms) ? car(forms) : nil);
    frame.saved_events_off_depth = events_off_depth;
    frame.link();
    try {
        return eval_sequence(is_pair(forms) ? cdr(forms) : nil);
    } catch (const thrower& t) {
        if (t.tag != frame.tag) throw;
        events_off_depth = frame.saved_events_off_depth;
        return t.value;
    }
}

static void run_cleanup_forms(uint32_t forms) { eval_each(forms); }

static Value s_unwind_protect(Value forms) {
    CleanupFrame frame;
    frame.cleanup_function = run_cleanup_forms;
    frame.cleanup_argument = is_pair(forms) ? cdr(forms) : nil;
    frame.link();
    Value result = eval(is_pair(forms) ? car(forms) : nil);
    frame.run();
    return result;
}

static Value p_catched(Value tag) { return truth(catch_exists(tag)); }

static Value p_throw(Value tag, Value value) { throw_to_tag(tag, value); }

static Value p_toplevel() { throw_to_tag(sym_toplevel, nil); }

static Value p_error_subr(Value value) { raise_error(ERR_USER, value); }

void errors_module_init() {
    intern_keyword(":message");
    sym_toplevel = define_global("toplevel", no_value);
    sym_cancel = define_global("cancel", no_value);
    define_global("break", no_value);
    sym_error_trap = define_global("error-trap", no_value);
    sym_error_handler = define_global("Error-Handler", nil);
    register_special("catch", s_catch);
    register_special("unwind-protect", s_unwind_protect);
    register_subr1("catched?", p_catched);
    register_subr2("throw", p_throw);
    register_subr0("toplevel", p_toplevel);
    register_subr1("error-subr", p_error_subr, DESC_MARKED);
}

}  // namespace tolvar
