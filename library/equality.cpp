// eq?, eqv?, equal? and the small truth and type predicates.
#include "library/equality.h"

#include <cstring>

#include "core/library_services.h"
#include "core/reals.h"
#include "core/registration.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/unification.h"
#include "library/modules.h"

namespace tolvar {

// Element count of a vector or array body (its first u16).
static uint16_t body_count(Value v) {
    uint16_t n;
    std::memcpy(&n, cell_data_bytes(v), 2);
    return n;
}

static const Value* vector_elements(Value v) { return reinterpret_cast<const Value*>(cell_data_bytes(v) + 2); }

static bool strings_equal(Value a, Value b) {
    if (is_symbol(b)) b = symbol_record(b)->name;
    return is_string(b) && std::strcmp(string_chars(a), string_chars(b)) == 0;
}

static bool atoms_equal(Value a, Value b) {
    switch (tag_of(a)) {
    case T_INTEGER:
        return tag_of(b) == T_REAL && fixnum_payload(a) == real_value(b);
    case T_REAL:
        if (tag_of(b) == T_REAL) return real_value(a) == real_value(b);
        return tag_of(b) == T_INTEGER && real_value(a) == fixnum_payload(b);
    case T_LONG:
    case T_ULONG:
    case T_POINTER:
    case T_VARIABLE:
        // Longs, unsigned-longs and pointers compare their 32-bit word;
        // variables the second word of their cells.
        return tag_of(b) == tag_of(a) && cell_data_word(a) == cell_data_word(b);
    case T_VECTOR: {
        if (tag_of(b) != T_VECTOR) return false;
        uint16_t n = body_count(a);
        if (body_count(b) != n) return false;
        return std::memcmp(vector_elements(a), vector_elements(b), 4u * n) == 0;
    }
    case T_SYMBOL:
        if (is_symbol(b)) return false;
        return strings_equal(symbol_record(a)->name, b);
    case T_STRING: return strings_equal(a, b);
    default: return false;
    }
}

bool values_equal(Value a, Value b) {
    // Lists are followed along their cdrs without native recursion.
    for (;;) {
        if (a == b) return true;
        if (!is_pair(a)) return atoms_equal(a, b);
        if (!is_pair(b)) return false;
        if (!values_equal(car(b), car(a))) return false;
        a = cdr(a);
        b = cdr(b);
    }
}

static Value p_eq(Value a, Value b) { return truth(a == b); }
static Value p_neq(Value a, Value b) { return truth(a != b); }
static Value p_eqv(Value a, Value b) { return truth(values_eqv(a, b)); }
static Value p_equal(Value a, Value b) { return truth(values_equal(a, b)); }
static Value p_true() { return t_object; }
static Value p_false() { return nil; }
static Value p_boolean(Value v) { return truth(v == nil || v == t_object); }
static Value p_not(Value v) { return truth(v == nil); }
static Value p_symbol(Value v) { return truth(is_symbol(v)); }
static Value p_function(Value v) { return truth(tag_of(v) == T_FUNCTION); }
static Value p_special(Value v) { return truth(tag_of(v) == T_SPECIAL); }

static Value p_procedure(Value v) {
    switch (tag_of(v)) {
    case T_FUNCTION: case T_PRIMITIVE: case T_SPECIAL: case T_PREDICATE:
    case T_LEXICAL: case T_GAMMA: case T_CLOSED:
        return t_object;
    default: return nil;
    }
}

void equality_module_init() {
    // Unification compares atoms as equal? does.
    library_services.prolog_atoms_equal = values_equal;
    register_subr2("eq?", p_eq);
    register_subr2("neq?", p_neq);
    register_subr2("eqv?", p_eqv);
    register_subr2("equal?", p_equal);
    register_subr0("true", p_true);
    register_subr0("false", p_false);
    register_subr1("boolean?", p_boolean);
    register_subr1("not", p_not);
    register_subr1("null?", p_not);
    register_subr1("symbol?", p_symbol);
    register_subr1("function?", p_function);
    register_subr1("special?", p_special);
    register_subr1("procedure?", p_procedure);
}

}  // namespace tolvar
