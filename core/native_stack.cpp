#include "core/native_stack.h"

#include <windows.h>

#include "core/errors.h"

namespace tolvar {

uint8_t* native_stack_floor = nullptr;

// Room left below the floor for the error report and the unwinding.
constexpr uint32_t REPORT_MARGIN = 512 * 1024;

// The floor is the stack the program was linked with, less the margin; the
// native stack bytes of the memory profile are only reported.
void note_native_stack_bounds() {
    MEMORY_BASIC_INFORMATION info{};
    int here = 0;
    uint8_t* floor = nullptr;
    if (VirtualQuery(&here, &info, sizeof info)) floor = static_cast<uint8_t*>(info.AllocationBase) + REPORT_MARGIN;
    native_stack_floor = floor;
}

void native_stack_exhausted() {
    // The report itself runs below the floor, inside the margin.
    uint8_t* floor = native_stack_floor;
    native_stack_floor = nullptr;
    struct Restore {
        uint8_t* floor;
        ~Restore() { native_stack_floor = floor; }
    } restore{floor};
    raise_error(ERR_MEMORY, nil);
}

void lisp_stack_exhausted() {
    // The report runs with the guard words below the zone's end opened; the
    // frames being unwound then drop everything pushed above them.
    Value* limit = lisp_stack_limit;
    lisp_stack_limit = limit + 400;
    struct Restore {
        Value* limit;
        ~Restore() { lisp_stack_limit = limit; }
    } restore{limit};
    raise_error(ERR_MEMORY, nil);
}

}  // namespace tolvar
