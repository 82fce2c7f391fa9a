// Bounds of the native stack: interpreted recursion is refused before it
// can overrun the stack the program was linked with.
#pragma once

#include <cstdint>

#include "core/memory.h"

namespace tolvar {

// The lowest address evaluation may reach: the stack's own reservation plus
// a margin for error reports.
extern uint8_t* native_stack_floor;

// Reads the reservation of the current thread's stack and sets the floor.
void note_native_stack_bounds();

[[noreturn]] void native_stack_exhausted();

// here: the address of any local of the caller (the caller's frame need not
// keep a frame pointer for it).
inline void check_native_stack(const void* here) {
    if (static_cast<const uint8_t*>(here) < native_stack_floor) native_stack_exhausted();
}
inline void check_native_stack() {
    int here;
    check_native_stack(&here);
}

// Every push of the lisp stack is checked against its limit.
[[noreturn]] void lisp_stack_exhausted();
inline void push_checked(Value v) {
    if (lisp_stack_top >= lisp_stack_limit) lisp_stack_exhausted();
    *lisp_stack_top++ = v;
}

// Room for n more words, checked once for a run of pushes.
inline void reserve_lisp_stack(uint32_t n) {
    if (lisp_stack_top + n > lisp_stack_limit) lisp_stack_exhausted();
}

// The unset locals of a call: n words of no value.
inline void push_locals(uint32_t n) {
    reserve_lisp_stack(n);
    Value* top = lisp_stack_top;
    for (; n > 0; --n) *top++ = no_value;
    lisp_stack_top = top;
}

}  // namespace tolvar
