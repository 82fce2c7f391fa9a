// Definitions: define, defslot and defstruct, the protect walk that makes
// the code of defined functions permanent, and dmc and ddc, which give the
// reader its macro and dispatch functions.
#include "core/definitions.h"
#include "core/current_object.h"
#include "core/errors.h"
#include "core/eval.h"
#include "core/form_compiler.h"
#include "core/library_services.h"
#include "core/modules.h"
#include "core/object_records.h"
#include "core/reader.h"
#include "core/registration.h"
#include "core/symbols.h"

namespace tolvar {

// Which value tags reference a cell the walk follows.
static bool walked_tag(uint32_t tag) {
    switch (tag) {
    case 0: case 2: case 5: case 8: case 53: case 54: case 55: case 56: case 57: case 60: return false;
    default: return !(tag >= 23 && tag <= 26) && !(tag >= 28 && tag <= 31);
    }
}

// Cells are made permanent before their contents are walked, so shared
// structure and cycles are walked once; lists are followed along the cdr.
void protect_value(Value v) {
    for (;;) {
        if (!walked_tag(tag_of(v)) || payload_of(v) == 0) return;
        Cell* c = cell_of(v);
        if (c->word0 & PERMANENT_BIT) return;
        uint32_t header = tag_of(c->word0);
        switch (header) {
        case H_RAW_WORD: case H_REAL: case H_STRING:
            c->word0 |= PERMANENT_BIT;
            return;
        case H_ARRAY: case 0x19: case H_HASH_TABLE: case H_VECTOR: case H_POINTER: case H_SLOT_BLOCK: case H_CLASS:
        case H_INSTANCE: case H_RAW_BLOCK:
            raise_error_message("bad type in protect fonction");
        default:
            break;
        }
        // A pair: its car is walked, then the walk goes on along the cdr.
        c->word0 |= PERMANENT_BIT;
        protect_value(c->word0 & ~WORD0_FLAGS);
        Value next = c->word1;
        if (tag_of(next) != T_LIST) {
            protect_value(next);
            return;
        }
        v = next;
    }
}

static Value s_define(Value forms) {
    Value head = form_first(forms);
    Value name = is_pair(head) ? car(head) : head;
    if (!is_symbol(name)) raise_error(ERR_TYPE, name);
    Value value;
    if (is_pair(head)) {
        Value lambda = cons(sym_lambda, cons(cdr(head), form_rest(forms)));
        value = eval(lambda);
        protect_value(value);
    } else if (!is_pair(form_rest(forms))) {
        value = no_value;
    } else if (is_pair(form_rest(form_rest(forms)))) {
        value = eval(car(form_rest(form_rest(forms))));
    } else {
        value = eval(car(form_rest(forms)));
    }
    library_services.define_name(name, value);
    return name;
}

static Value s_defslot(Value forms) {
    Value name = form_first(forms);
    if (!is_symbol(name) || !is_object(self)) raise_error(ERR_TYPE, name);
    library_services.define_slot_of_self(name, form_rest(forms));
    return name;
}

// (defstruct name fields): the field tree, unevaluated, under the name.
static Value s_defstruct(Value forms) {
    Value name = form_first(forms);
    if (!library_services.struct_definition_recorder) raise_error(ERR_NOT_AVAILABLE, name);
    library_services.struct_definition_recorder(name, form_first(form_rest(forms)));
    return name;
}

// The character code of dmc and ddc, read unevaluated; the reader's tables
// have an entry for each of the 256 codes only.
static uint8_t reader_table_code(Value forms) {
    Value code = form_first(forms);
    uint16_t c = value_to_ushort(code);
    if (c > 255) raise_error(ERR_TYPE, code);
    return static_cast<uint8_t>(c);
}

// The value of (lambda () body...).
static Value reader_function(Value forms) { return eval(cons(sym_lambda, cons(nil, form_rest(forms)))); }

static Value s_dmc(Value forms) {
    uint8_t c = reader_table_code(forms);
    reader_macro_table[c] = reader_function(forms);
    char_class_table[c] = CC_MACRO;
    return no_value;
}

static Value s_ddc(Value forms) {
    uint8_t c = reader_table_code(forms);
    reader_dispatch_table[c] = reader_function(forms);
    return no_value;
}

void definitions_module_init() {
    define_global("lambda", no_value);
    define_global("front-window-file", no_value);
    define_global("warn", no_value);
    define_global("update-classes", no_value);
    define_global("System?", no_value);
    register_special("define", s_define);
    register_special("defslot", s_defslot);
    register_special("defstruct", s_defstruct);
    register_special("dmc", s_dmc);
    register_special("ddc", s_ddc);
}

}  // namespace tolvar
