// The printing primitives. Each selects its stream inside an OutputFrame,
// prints, flushes the listener line and lets the frame give the previous
// output channel back.
#include "core/frames.h"
#include "core/modules.h"
#include "core/printer.h"
#include "core/registration.h"
#include "core/streams.h"
#include "core/symbols.h"

namespace tolvar {

constexpr uint8_t NEWLINE = 13;

static Value print_to(Value stream, Value v, PrintForm form, bool newline, uint32_t mode) {
    OutputFrame frame;
    select_output_stream(stream);
    frame.link();
    {
        EscapeScope escape(mode);
        print_value(v, form);
    }
    if (newline) output_char(NEWLINE);
    flush_output_buffer();
    return v;
}

static Value p_princ(Value v, Value stream) { return print_to(stream, v, PRINT_HUMAN, true, ESCAPE_NONE); }
static Value p_prin(Value v, Value stream) { return print_to(stream, v, PRINT_HUMAN, false, ESCAPE_NONE); }
static Value p_fprinc(Value stream, Value v) { return print_to(stream, v, PRINT_HUMAN, true, ESCAPE_SYMBOL); }
static Value p_fprin(Value stream, Value v) { return print_to(stream, v, PRINT_HUMAN, false, ESCAPE_SYMBOL); }
static Value p_write(Value v, Value stream) { return print_to(stream, v, PRINT_DATA, false, ESCAPE_NONE); }
static Value p_display(Value v, Value stream) { return print_to(stream, v, PRINT_DISPLAY, true, ESCAPE_NONE); }
static Value p_displ(Value v, Value stream) { return print_to(stream, v, PRINT_DISPLAY, false, ESCAPE_NONE); }

static Value p_new_line(Value stream) {
    OutputFrame frame;
    select_output_stream(stream);
    frame.link();
    output_char(NEWLINE);
    flush_output_buffer();
    return no_value;
}

void printer_module_init() {
    define_global("predicate", no_value);
    define_global("write-proc", no_value);
    sym_print_self = define_global("print-self", no_value);
    define_global("terminal-out", nil);
    register_subr2("princ", p_princ);
    register_subr2("prin", p_prin);
    register_subr2("fprinc", p_fprinc);
    register_subr2("fprin", p_fprin);
    register_subr1("new-line", p_new_line);
    register_subr2("write", p_write);
    register_subr2("display", p_display);
    register_subr2("displ", p_displ);
}

}  // namespace tolvar
