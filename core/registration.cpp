#include "core/registration.h"

#include "core/memory.h"
#include "core/symbols.h"

namespace tolvar {

Value t_object = nil;

Value make_primitive_cell(NativeFunction function, uint32_t descriptor, uint32_t tag) {
    Value cell = cons(PRIMITIVE_HEADER | (descriptor & PAYLOAD_MASK), reinterpret_cast<uint32_t>(function));
    return make_value(tag, payload_of(cell));
}

Value register_primitive(const char* name, NativeFunction function, uint32_t descriptor, uint32_t tag) {
    Value primitive = make_primitive_cell(function, descriptor, tag);
    define_global(name, primitive);
    return primitive;
}

template <typename F>
static Value subr(const char* name, F f, uint32_t descriptor) {
    return register_primitive(name, reinterpret_cast<NativeFunction>(f), descriptor, T_PRIMITIVE);
}

Value register_subr0(const char* n, Subr0 f, uint32_t flags) { return subr(n, f, 0 | flags); }
Value register_subr1(const char* n, Subr1 f, uint32_t flags) { return subr(n, f, 1 | flags); }
Value register_subr2(const char* n, Subr2 f, uint32_t flags) { return subr(n, f, 2 | flags); }
Value register_subr3(const char* n, Subr3 f, uint32_t flags) { return subr(n, f, 3 | flags); }
Value register_subr4(const char* n, Subr4 f, uint32_t flags) { return subr(n, f, 4 | flags); }
Value register_subr5(const char* n, Subr5 f, uint32_t flags) { return subr(n, f, 5 | flags); }
Value register_subr6(const char* n, Subr6 f, uint32_t flags) { return subr(n, f, 6 | flags); }
Value register_subr7(const char* n, Subr7 f, uint32_t flags) { return subr(n, f, 7 | flags); }
Value register_subr8(const char* n, Subr8 f, uint32_t flags) { return subr(n, f, 8 | flags); }
Value register_subr_rest0(const char* n, SubrRest0 f, uint32_t flags) { return subr(n, f, DESC_VARIADIC | 0 | flags); }
Value register_subr_rest1(const char* n, SubrRest1 f, uint32_t flags) { return subr(n, f, DESC_VARIADIC | 1 | flags); }
Value register_subr_rest2(const char* n, SubrRest2 f, uint32_t flags) { return subr(n, f, DESC_VARIADIC | 2 | flags); }

IntegerPairSlot integer_pair_slots[INTEGER_PAIR_SLOTS];
static uint32_t integer_pair_count = 0;

void set_integer_pair_entry(NativeFunction primitive, IntegerPairEntry entry) {
    uint32_t i = integer_pair_home(primitive);
    for (; integer_pair_slots[i].primitive; i = (i + 1) % INTEGER_PAIR_SLOTS) {
        if (integer_pair_slots[i].primitive == primitive) {
            integer_pair_slots[i].entry = entry;
            return;
        }
    }
    // A primitive beyond the table's half keeps its ordinary call only.
    if (2 * (integer_pair_count + 1) > INTEGER_PAIR_SLOTS) return;
    ++integer_pair_count;
    integer_pair_slots[i] = {primitive, entry};
}

Value register_special(const char* name, SpecialFunction f, uint32_t flags) {
    return register_primitive(name, reinterpret_cast<NativeFunction>(f), flags, T_SPECIAL);
}

}  // namespace tolvar
