// A first printer: numbers, strings, symbols and lists.
#include "core/printer.h"

#include "core/memory.h"
#include "core/symbols.h"
#include "core/streams.h"
#include "library/number_text.h"
#include "library/reals.h"

namespace tolvar {

static void print_text(const char* text) {
    while (*text) output_char(static_cast<uint8_t>(*text++));
}

void print_value(Value v, PrintForm form) {
    char buffer[40];
    switch (tag_of(v)) {
    case T_INTEGER: case T_ADDRESS: integer_to_text(fixnum_payload(v), buffer); print_text(buffer); return;
    case T_LONG: integer_to_text(cell_data_int(v), buffer); print_text(buffer); return;
    case T_ULONG: unsigned_to_text(cell_data_word(v), buffer); print_text(buffer); return;
    case T_REAL: real_to_text(real_value(v), buffer); print_text(buffer); return;
    case T_SYMBOL: print_text(symbol_name(v)); return;
    case T_STRING:
        if (form == PRINT_DATA) output_char('"');
        print_text(reinterpret_cast<const char*>(cell_data_bytes(v)));
        if (form == PRINT_DATA) output_char('"');
        return;
    case T_LIST:
        if (v == nil) {
            print_text("()");
            return;
        }
        output_char('(');
        for (;;) {
            print_value(car(v), form);
            v = cdr(v);
            if (!is_pair(v)) break;
            output_char(' ');
        }
        if (v != nil) {
            print_text(" . ");
            print_value(v, form);
        }
        output_char(')');
        return;
    default: print_text("#<value>"); return;
    }
}

}  // namespace tolvar
