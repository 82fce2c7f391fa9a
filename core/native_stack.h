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

inline void check_native_stack() {
    uint8_t* here = static_cast<uint8_t*>(__builtin_frame_address(0));
    if (here < native_stack_floor) native_stack_exhausted();
}

// Every push of the lisp stack is checked against its limit.
[[noreturn]] void lisp_stack_exhausted();
inline void push_checked(Value v) {
    if (lisp_stack_top >= lisp_stack_limit) lisp_stack_exhausted();
    *lisp_stack_top++ = v;
}

}  // namespace tolvar
