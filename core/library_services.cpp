// The library's table with what each entry answers until the library
// fills it: only what core alone can do.
#include "core/library_services.h"

#include "core/errors.h"
#include "core/eval.h"
#include "core/printer.h"
#include "core/symbols.h"

namespace tolvar {

namespace {

bool global_bound(Value symbol) { return symbol_global_value(symbol) != no_value; }
bool global_lookup(Value symbol, Value* value) { return (*value = symbol_global_value(symbol)) != no_value; }

void set_name_value(Value name, Value value) { set_symbol_value(name, value); }
[[noreturn]] void refuse_slot(Value name, Value) { raise_error(ERR_TYPE, name); }

void print_any_instance(Value) { print_c_string("#<instance>"); }
void print_any_class(Value) { print_c_string("#<class>"); }

bool words_equal(Value a, Value b) { return a == b; }
void no_selector_bookkeeping(Value) {}

[[noreturn]] Value not_installed(Value v) { raise_error(ERR_NOT_AVAILABLE, v); }
bool type_match_not_installed(Value v, Value) { not_installed(v); }
Value set_reference_not_installed(Value slot, Value) { not_installed(slot); }

}  // namespace

LibraryServices library_services = {
    .object_symbol_bound = global_bound,
    .object_symbol_value = symbol_global_value,
    .object_symbol_lookup = global_lookup,
    .set_object_symbol_value = set_symbol_global_value,
    .define_name = set_name_value,
    .define_slot_of_self = refuse_slot,
    .struct_definition_recorder = nullptr,
    .mark_native_object = nullptr,
    .release_native_object = nullptr,
    .free_native_object = nullptr,
    .print_instance = print_any_instance,
    .print_class = print_any_class,
    .prolog_atoms_equal = words_equal,
    .prolog_clause_selector = no_selector_bookkeeping,
    .type_match = type_match_not_installed,
    .get_reference = not_installed,
    .set_reference = set_reference_not_installed,
    .reset_link = not_installed,
    .linked = not_installed,
};

}  // namespace tolvar
