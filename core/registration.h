// Registration of the language's vocabulary by name. A primitive is a
// permanent PrimitiveCell {0x58000000 | descriptor, native function} bound to
// its symbol; a name keeps the first value registered under it.
#pragma once

#include <cstdint>

#include "core/value.h"

namespace tolvar {

// Descriptor bits (low 24 bits of word 0 of a PrimitiveCell).
constexpr uint32_t DESC_COUNT_MASK = 0x1FFFFF;  // fixed arguments, 0..8
constexpr uint32_t DESC_MARKED = 0x200000;       // no effect on the call
constexpr uint32_t DESC_REVERSE = 0x400000;      // with DESC_VARIADIC: rest in reverse order
constexpr uint32_t DESC_VARIADIC = 0x800000;     // rest arguments as a vector closed by end_marker

constexpr uint32_t PRIMITIVE_HEADER = PERMANENT_BIT | (H_RAW_WORD << TAG_SHIFT);  // 0x58000000

using NativeFunction = void*;

using Subr0 = Value (*)();
using Subr1 = Value (*)(Value);
using Subr2 = Value (*)(Value, Value);
using Subr3 = Value (*)(Value, Value, Value);
using Subr4 = Value (*)(Value, Value, Value, Value);
using Subr5 = Value (*)(Value, Value, Value, Value, Value);
using Subr6 = Value (*)(Value, Value, Value, Value, Value, Value);
using Subr7 = Value (*)(Value, Value, Value, Value, Value, Value, Value);
using Subr8 = Value (*)(Value, Value, Value, Value, Value, Value, Value, Value);
// Variadic primitives get their fixed arguments, then the rest vector.
using SubrRest0 = Value (*)(Value* rest);
using SubrRest1 = Value (*)(Value, Value* rest);
using SubrRest2 = Value (*)(Value, Value, Value* rest);
// Special primitives get their argument list unevaluated.
using SpecialFunction = Value (*)(Value forms);

[[gnu::always_inline]] inline uint32_t primitive_descriptor(Value primitive) { return payload_of(cell_of(primitive)->word0); }
[[gnu::always_inline]] inline NativeFunction primitive_function(Value primitive) {
    return reinterpret_cast<NativeFunction>(cell_of(primitive)->word1);
}

// A variadic primitive may have a two-integer entry: eval calls it in place
// of the primitive when a call gives exactly two argument forms whose values
// are both integers, with those two values, and answers what it answers,
// which must be what the primitive answers for them. No argument vector is
// built and no frame entered for it; it may allocate.
using IntegerPairEntry = Value (*)(Value a, Value b);
void set_integer_pair_entry(NativeFunction primitive, IntegerPairEntry entry);

// The entries by primitive, open addressing on the function's address;
// never more than half full, so that a probe ends at an empty slot.
struct IntegerPairSlot {
    NativeFunction primitive;
    IntegerPairEntry entry;
};
constexpr uint32_t INTEGER_PAIR_SLOTS = 32;
extern IntegerPairSlot integer_pair_slots[INTEGER_PAIR_SLOTS];

[[gnu::always_inline]] inline uint32_t integer_pair_home(NativeFunction primitive) {
    return (reinterpret_cast<uintptr_t>(primitive) >> 4) % INTEGER_PAIR_SLOTS;
}
[[gnu::always_inline]] inline IntegerPairEntry integer_pair_entry(NativeFunction primitive) {
    for (uint32_t i = integer_pair_home(primitive);; i = (i + 1) % INTEGER_PAIR_SLOTS) {
        const IntegerPairSlot& slot = integer_pair_slots[i];
        if (slot.primitive == primitive) return slot.entry;
        if (!slot.primitive) return nullptr;
    }
}

// The general form: makes the cell and defines the name with it (tag 12
// primitive, 13 special, or a special-form keyword tag). Answers the value
// made, which the name holds unless it was bound already.
Value register_primitive(const char* name, NativeFunction function, uint32_t descriptor, uint32_t tag);

Value register_subr0(const char* name, Subr0 f, uint32_t flags = 0);
Value register_subr1(const char* name, Subr1 f, uint32_t flags = 0);
Value register_subr2(const char* name, Subr2 f, uint32_t flags = 0);
Value register_subr3(const char* name, Subr3 f, uint32_t flags = 0);
Value register_subr4(const char* name, Subr4 f, uint32_t flags = 0);
Value register_subr5(const char* name, Subr5 f, uint32_t flags = 0);
Value register_subr6(const char* name, Subr6 f, uint32_t flags = 0);
Value register_subr7(const char* name, Subr7 f, uint32_t flags = 0);
Value register_subr8(const char* name, Subr8 f, uint32_t flags = 0);
Value register_subr_rest0(const char* name, SubrRest0 f, uint32_t flags = 0);
Value register_subr_rest1(const char* name, SubrRest1 f, uint32_t flags = 0);
Value register_subr_rest2(const char* name, SubrRest2 f, uint32_t flags = 0);
// The marked registrars: the same with the descriptor bit 0x200000.
inline Value register_subr_marked0(const char* n, Subr0 f) { return register_subr0(n, f, DESC_MARKED); }
inline Value register_subr_marked1(const char* n, Subr1 f) { return register_subr1(n, f, DESC_MARKED); }
inline Value register_subr_marked2(const char* n, Subr2 f) { return register_subr2(n, f, DESC_MARKED); }
inline Value register_subr_marked3(const char* n, Subr3 f) { return register_subr3(n, f, DESC_MARKED); }
inline Value register_subr_marked4(const char* n, Subr4 f) { return register_subr4(n, f, DESC_MARKED); }
inline Value register_subr_marked5(const char* n, Subr5 f) { return register_subr5(n, f, DESC_MARKED); }
inline Value register_subr_marked6(const char* n, Subr6 f) { return register_subr6(n, f, DESC_MARKED); }
inline Value register_subr_marked7(const char* n, Subr7 f) { return register_subr7(n, f, DESC_MARKED); }
inline Value register_subr_marked8(const char* n, Subr8 f) { return register_subr8(n, f, DESC_MARKED); }
Value register_special(const char* name, SpecialFunction f, uint32_t flags = 0);

// A fresh permanent PrimitiveCell value, not bound to any name.
Value make_primitive_cell(NativeFunction function, uint32_t descriptor, uint32_t tag);

// The true object and a truth value for a native condition.
extern Value t_object;
inline Value truth(bool condition) { return condition ? t_object : nil; }

}  // namespace tolvar
